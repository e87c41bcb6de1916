// The harvest and apply walks over real widget trees: which components are recorded under
// which keys and class names, menus with unnamed items, labels of "BoxForm", picture labels,
// palette nodes by their catalogue entry, and the fonts a language sets.
#include "admin/lang_files.h"
#include "admin/ui/lang_walk.h"
#include "comm/ui/com_form.h"
#include "controls/simple_controls.h"
#include "core/ui/tree_form.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes a QLabel under parent with the given object name, which is the key the walks look up;
// Latin-1 conversion is enough for the plain ASCII names and texts used here.
QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Appends a named action to menu; actions added straight through addAction without this helper
// keep an empty object name, which is how the unnamed item is built.
QAction* item(QMenu* menu, const char* name, const char* text)
{
    QAction* a = menu->addAction(QString::fromLatin1(text));
    a->setObjectName(QLatin1String(name));
    return a;
}

// A window with a menu bar (File > New, Open, an unnamed item, Save, Exit), a popup menu, labels
// in a panel, two buttons with the same text, a tool button, a picture label and a palette.
struct sample_window {
    // Owns the whole tree, so each child created with a parent below is deleted with the window
    // when the struct goes out of scope.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>(nullptr, Qt::Window);
    QMenuBar* bar;
    QMenu* file;
    QAction *new_item, *open_item, *unnamed, *save_item, *exit_item;
    QMenu* popup;
    QLabel *title, *note, *picture;
    QPushButton *ok1, *ok2;
    QTreeWidget* tree;
    QTreeWidgetItem *group, *node;

    // The window's object name is the form name the harvest records under and the apply section is
    // read from; tests pass "BoxForm", "Language_Main" or "ImageForm" to reach their special
    // cases.
    explicit sample_window(const char* name = "SampleForm")
    {
        window->setObjectName(QLatin1String(name));
        bar = new QMenuBar(window.get());
        bar->setObjectName("MainMenu1");
        file = bar->addMenu("File");
        file->setObjectName("File1");
        new_item = item(file, "New1", "&New");
        open_item = item(file, "Open1", "&Open");
        // Has no object name, so it has no key; the apply test checks that the walk keeps going
        // past it to New1 and Open1.
        unnamed = file->addAction("Unnamed");
        file->addSeparator();
        save_item = item(file, "Save1", "&Save");
        exit_item = item(file, "Exit1", "E&xit");
        popup = new QMenu(window.get());
        popup->setObjectName("PopupMenu1");
        item(popup, "Copy1", "Copy");
        auto* panel = new QWidget(window.get());
        auto* layout = new QVBoxLayout(panel);
        title = label(panel, "RzLabel1", "Title");
        note = label(panel, "Label1", "Note");
        // An empty text plus a pixmap: this label is never harvested, and applying "Image1=Bild"
        // must leave its picture in place.
        picture = label(panel, "Image1", "");
        picture->setPixmap(QPixmap(4, 4));
        layout->addWidget(title);
        layout->addWidget(note);
        ok1 = new QPushButton("OK", window.get());
        ok1->setObjectName("RzBitBtn1");
        ok2 = new QPushButton("OK", window.get());
        ok2->setObjectName("Button2");
        auto* tool = new QToolButton(window.get());
        tool->setObjectName("RzToolButton1");
        tool->setText("Tool");
        tree = new QTreeWidget(window.get());
        tree->setObjectName("DSP_RTView");
        // The group has no catalogue role set, so it is neither recorded nor renamed; only the
        // child node, marked through kCatalogueNameRole, is keyed by its catalogue entry "Notch".
        group = new QTreeWidgetItem(tree, QStringList("Filters"));
        node = new QTreeWidgetItem(group, QStringList("Notch"));
        node->setData(0, kCatalogueNameRole, QStringLiteral("Notch"));
    }
};

// Lists the table's keys in stored order, so a comparison also checks where each item was
// inserted.
QList<QByteArray> keys(const lang_table_s& t)
{
    QList<QByteArray> k;
    for (const lang_item_s& i : t.items)
        k << i.key;
    return k;
}

// Builds an IniFile from literal text, letting each test feed a language file without touching the
// disk.
IniFile ini(const char* text)
{
    return IniFile::parse(QByteArray(text));
}

} // namespace

TEST(LangWalk, HarvestRecordsMenusLabelsButtonsAndPaletteNodes)
{
    sample_window s;
    lang_table_s t;
    // Left out of the expected list are the menu bar itself, the unnamed action, the picture label
    // Image1, the tool button and the Filters group, which gives 11 keys.
    lang_harvest_window(t, s.window.get(), 0);
    // The walk goes from the last component to the first and every item goes to the front.
    EXPECT_EQ(keys(t), (QList<QByteArray>{"New1", "Open1", "Save1", "Exit1", "File1", "Copy1", "RzLabel1", "Label1",
                                          "RzBitBtn1", "Button2", "Notch"}));
    // RzLabel1 and Label1 are both QLabel, and RzBitBtn1 and Button2 are both QPushButton, yet
    // each pair expects different class names, so the recorded class name follows the object name;
    // menu items take the class of the menu they sit in.
    struct {
        const char* key;
        const char* text;
        const char* class_name;
    } const expected[] = {
        {"File1", "File", "TMainMenu"},    {"Exit1", "E&xit", "TMainMenu"}, {"Copy1", "Copy", "TPopupMenu"},
        {"RzLabel1", "Title", "TRzLabel"}, {"Label1", "Note", "TLabel"},    {"RzBitBtn1", "OK", "TRzBitBtn"},
        {"Button2", "OK", "TButton"},      {"Notch", "Notch", "TTreeView"},
    };
    for (const auto& e : expected) {
        const lang_item_s* i = t.item("SampleForm", e.key);
        ASSERT_NE(i, nullptr) << e.key;
        EXPECT_EQ(i->default_text, e.text) << e.key;
        EXPECT_EQ(i->class_name, e.class_name) << e.key;
        // Harvested with 0 as the third argument, every item here expects dynamic 0 and type 1.
        EXPECT_EQ(i->dynamic, 0);
        EXPECT_EQ(i->type, 1);
    }
    // Harvesting again records nothing twice.
    lang_harvest_window(t, s.window.get(), 0);
    // 11 is the count after the first harvest, so a second walk must add no duplicate for any
    // window and key pair.
    EXPECT_EQ(t.items.size(), 11u);
}

TEST(LangWalk, BoxFormLabelsAndTheEditorsOwnControlsAreNotHarvested)
{
    sample_window box("BoxForm");
    lang_table_s t;
    lang_harvest_window(t, box.window.get(), 0);
    // Under the form name "BoxForm" labels are left out while buttons are still recorded.
    EXPECT_EQ(t.item("BoxForm", "RzLabel1"), nullptr);
    EXPECT_NE(t.item("BoxForm", "RzBitBtn1"), nullptr);

    sample_window editor("Language_Main");
    // Renames the title and tree to the editor's own control names; under "Language_Main" both are
    // skipped, and so is the tree's node "Notch", while an ordinary label is still recorded.
    editor.title->setObjectName("Lng_RzLabel");
    editor.tree->setObjectName("Lng_RzTreeView");
    lang_table_s e;
    lang_harvest_window(e, editor.window.get(), 0);
    EXPECT_EQ(e.item("Language_Main", "Lng_RzLabel"), nullptr);
    EXPECT_EQ(e.item("Language_Main", "Notch"), nullptr);
    EXPECT_NE(e.item("Language_Main", "Label1"), nullptr);
}

TEST(LangWalk, ApplySetsTextsAndPassesOverUnnamedMenuItems)
{
    sample_window s;
    // Gives the two buttons different texts before the apply; ok1 then becomes "Gut" through its
    // key RzBitBtn1 while ok2, which has no key in the file, keeps "OK", so texts are matched by
    // name and not by the text they show.
    s.ok1->setText("Go");
    lang_apply_to_window(ini("[SampleForm]\nFile1=Datei\nNew1=Neu\nOpen1=Oeffnen\nSave1=Sichern\nExit1=Ende\n"
                             "Copy1=Kopieren\nRzLabel1=Titel\nRzBitBtn1=Gut\nNotch=Kerbe\nImage1=Bild\n"),
                         s.window.get(), "SampleForm", true);
    EXPECT_EQ(s.file->title(), "Datei");
    EXPECT_EQ(s.exit_item->text(), "Ende");
    EXPECT_EQ(s.save_item->text(), "Sichern");
    // The walk goes on past the unnamed item.
    EXPECT_EQ(s.open_item->text(), "Oeffnen");
    EXPECT_EQ(s.new_item->text(), "Neu");
    // The action without a name keeps its text even though no key could reach it.
    EXPECT_EQ(s.unnamed->text(), "Unnamed");
    EXPECT_EQ(s.popup->actions().front()->text(), "Kopieren");
    EXPECT_EQ(s.title->text(), "Titel");
    EXPECT_EQ(s.note->text(), "Note"); // no key: kept
    EXPECT_EQ(s.ok1->text(), "Gut");
    EXPECT_EQ(s.ok2->text(), "OK");
    EXPECT_EQ(s.node->text(0), "Kerbe");
    EXPECT_EQ(s.group->text(0), "Filters"); // no catalogue entry
    // A key for the picture label exists in the file, but the pixmap must survive the apply.
    EXPECT_FALSE(s.picture->pixmap().isNull());
}

TEST(LangWalk, BoxFormLabelsKeepTheirTexts)
{
    sample_window box("BoxForm");
    lang_apply_to_window(ini("[BoxForm]\nRzLabel1=Titel\nRzBitBtn1=Gut\n"), box.window.get(), "BoxForm", true);
    // The "BoxForm" rule holds for apply too: the label's key is ignored while the button's key in
    // the same section is used.
    EXPECT_EQ(box.title->text(), "Title");
    EXPECT_EQ(box.ok1->text(), "Gut");
}

TEST(LangWalk, LanguageFontSizesAndFaces)
{
    // Each case sets the title's designed point size, applies a [Globe] section and expects the
    // same result from the font and from lang_designed_points; a face with no size and an
    // unreadable size both leave the designed size.
    struct {
        const char* file;
        int designed, result;
    } const cases[] = {
        {"[Globe]\nFontSize=8\n", 10, 8},  {"[Globe]\nFontSize=8\n", 16, 14}, {"[Globe]\nFontSize=10\n", 8, 10},
        {"[Globe]\nFontSize=10\n", 14, 16}, {"[Globe]\nFontSize=12\n", 16, 8}, {"[Globe]\nFontType=Sans\n", 16, 16},
        {"[Globe]\nFontSize=x\n", 10, 10},
    };
    for (const auto& c : cases) {
        sample_window s;
        QFont f = s.title->font();
        f.setPointSize(c.designed);
        s.title->setFont(f);
        lang_apply_to_window(ini(c.file), s.window.get(), "SampleForm", true);
        EXPECT_EQ(s.title->font().pointSize(), c.result) << c.file << " on " << c.designed;
        // lang_designed_points must follow the size the apply set, which the next block relies on
        // when a second language is applied over the first.
        EXPECT_EQ(lang_designed_points(s.title), c.result);
    }
    // Applying a language twice changes nothing more; the other size brings the size back.
    sample_window s;
    QFont f = s.ok1->font();
    f.setPointSize(10);
    s.ok1->setFont(f);
    // The second pass over the same file must not shrink the button again: 10 points become 8 once
    // and stay 8.
    for (int i = 0; i < 2; ++i) {
        lang_apply_to_window(ini("[Globe]\nFontSize=8\n"), s.window.get(), "SampleForm", true);
        EXPECT_EQ(s.ok1->font().pointSize(), 8);
    }
    lang_apply_to_window(ini("[Globe]\nFontSize=10\n"), s.window.get(), "SampleForm", true);
    EXPECT_EQ(s.ok1->font().pointSize(), 10);
    // A font sized in pixels keeps being sized in pixels: 8 points are 11 pixels at 96 per inch.
    QFont px = s.note->font();
    px.setPixelSize(13);
    s.note->setFont(px);
    EXPECT_EQ(lang_designed_points(s.note), 10);
    lang_apply_to_window(ini("[Globe]\nFontSize=8\n"), s.window.get(), "SampleForm", true);
    EXPECT_EQ(s.note->font().pixelSize(), 11);
}

TEST(LangWalk, OnlyAllWindowsLeaveOutTheEditorsTrees)
{
    sample_window s;
    // With the last argument true, a tree named RzTreeView1 is passed over and its node keeps
    // "Notch"; with false the same node becomes "Kerbe".
    s.tree->setObjectName("RzTreeView1");
    lang_apply_to_window(ini("[SampleForm]\nNotch=Kerbe\n"), s.window.get(), "SampleForm", true);
    EXPECT_EQ(s.node->text(0), "Notch");
    lang_apply_to_window(ini("[SampleForm]\nNotch=Kerbe\n"), s.window.get(), "SampleForm", false);
    EXPECT_EQ(s.node->text(0), "Kerbe");
}

// A panel label placed on a window and a status lamp draw their own texts: a language neither
// records them nor changes their texts or fonts.
TEST(LangWalk, PanelControlsAndLampsKeepTheirTextsAndFonts)
{
    sample_window s("ImageForm");
    // The panel label's own inner label carries the text and font; the test sets its font to 16
    // points so any change by the language's FontSize=8 would show.
    auto* placed = new TPanLabel(s.window.get());
    placed->SetCaption("Gain");
    QFont designed = placed->inner_label()->font();
    designed.setPointSize(16);
    placed->SetFont(designed);
    auto* lamp = new TLinkLed("On line", s.window.get());
    lamp->setObjectName("On_LineLed");
    QFont lamp_font = lamp->font();
    lamp_font.setPointSize(10);
    lamp->setFont(lamp_font);

    lang_table_s t;
    // Harvest is run with 1 as the third argument here; the panel's key "Label" and the lamp's key
    // must both be missing while the ordinary label is recorded.
    lang_harvest_window(t, s.window.get(), 1);
    EXPECT_EQ(t.item("ImageForm", "Label"), nullptr);
    EXPECT_EQ(t.item("ImageForm", "On_LineLed"), nullptr);
    EXPECT_NE(t.item("ImageForm", "RzLabel1"), nullptr);

    // The file sets a face, a size and texts for all three keys; only RzLabel1 may change, so the
    // panel and lamp keep "Gain", "On line", 16 and 10 points.
    lang_apply_to_window(ini("[Globe]\nFontType=Serif\nFontSize=8\n[ImageForm]\nLabel=Pegel\nOn_LineLed=An\nRzLabel1=Titel\n"),
                         s.window.get(), "ImageForm", true);
    EXPECT_EQ(placed->inner_label()->text(), "Gain");
    EXPECT_EQ(placed->inner_label()->font().pointSize(), 16);
    EXPECT_EQ(lamp->text(), "On line");
    EXPECT_EQ(lamp->font().pointSize(), 10);
    EXPECT_EQ(s.title->text(), "Titel");
}
