// The "Language Edit" window and its dialogs over a small program of real windows: the grid,
// edits stored by window and key, saving and Cancel, Auto Save, and the add, rename, delete,
// change and font dialogs with their exact messages and the language files they touch.
#include "admin/lang_names.h"
#include "admin/lang_set_file.h"
#include "admin/ui/font_form.h"
#include "admin/ui/lang_dialogs.h"
#include "admin/ui/language_main_form.h"
#include "support/msgbox_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The program the editor sees: a main window with a menu and two buttons with the same text,
// and the editor itself.
class TestHost : public LangWindowHost {
public:
    // Neither pointer is owned; the fixture keeps the main window and the editor alive for as long
    // as the host is used.
    TestHost(QWidget* main, QWidget* editor) : main_(main), editor_(editor) {}
    // The editor counts itself as one of the program's windows, which is why its own controls turn
    // up in the table and tree.
    QList<QWidget*> program_windows() override { return {main_, editor_}; }
    QWidget* main_window() override { return main_; }

private:
    QWidget* main_;
    QWidget* editor_;
};

// These texts are compared verbatim with what the message box recorder captured, so each one must
// match the editor's message exactly, character for character.
const QString kRepeat = "Language name repeat";
const QString kInvalid = "This language name is invalidation. Please try angin .";
const QString kNewRepeat = QString("This new language name is Repeat. ") + QChar('\n') + " Please change new language name and try angin .";
const QString kNeverSaved = "This language neven save? Do you save this edit !";
const QString kOnUse = "This language on use .";
const QString kFontChanged = "This language set is changed. Do you want save this set?";

// What the editor holds and shows, line by line: the table's items, the tree data, the tree
// view and the grid.
QStringList editor_content(TLanguage_Main& editor)
{
    // Collects every item with all its per-language texts, then the tree data, then the tree view
    // indented by depth with each node's expanded flag, then the header and every grid cell, so
    // two editors can be compared line by line.
    QStringList out;
    for (const lang_item_s& i : editor.table().items) {
        QString line = QStringLiteral("item %1|%2|%3|%4|%5|%6")
                           .arg(QString::fromUtf8(i.form), QString::fromUtf8(i.key), QString::fromUtf8(i.default_text),
                                QString::fromUtf8(i.class_name))
                           .arg(i.dynamic)
                           .arg(i.type);
        for (const lang_text_s& t : i.texts)
            line += QStringLiteral("|%1=%2").arg(QString::fromUtf8(t.language), QString::fromUtf8(t.text));
        out << line;
    }
    for (const lang_tree_data_s& d : editor.tree_data())
        out << QStringLiteral("node data %1|%2|%3|%4")
                   .arg(QString::fromUtf8(d.node_name), QString::fromUtf8(d.search_name))
                   .arg(d.level)
                   .arg(d.type);
    // Recursive through std::function so the lambda can call itself; each level adds one space
    // before the node text.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* n, int depth) {
        out << QStringLiteral("node %1%2 expanded %3").arg(QString(depth, QLatin1Char(' ')), n->text(0)).arg(n->isExpanded());
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), depth + 1);
    };
    for (int i = 0; i < editor.Lng_RzTreeView->topLevelItemCount(); ++i)
        walk(editor.Lng_RzTreeView->topLevelItem(i), 0);
    QTableWidget* grid = editor.Lng_RzStringGrid;
    QStringList header;
    // Reads the headers through column_header and not the grid's header items, so the labels come
    // from the editor's own accessor.
    for (int c = 0; c < grid->columnCount(); ++c)
        header << editor.column_header(c);
    out << QStringLiteral("header ") + header.join(QLatin1Char('|'));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QStringLiteral("(none)"));
        out << QStringLiteral("row ") + cells.join(QLatin1Char('|'));
    }
    return out;
}

class LanguageEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder is a subfolder of the temporary home, so a test can check that
        // nothing was written beside it.
        dir = home.path() + "/program/";
        QDir().mkpath(dir);
        main.setObjectName("MainForm");
        auto* bar = new QMenuBar(&main);
        bar->setObjectName("MainFormMenu");
        file = bar->addMenu("File");
        file->setObjectName("File1");
        exit_item = file->addAction("E&xit");
        exit_item->setObjectName("Exit1");
        ok1 = new QPushButton("OK", &main);
        ok1->setObjectName("Button1");
        ok2 = new QPushButton("OK", &main);
        ok2->setObjectName("Button2");
        title = new QLabel("Title", &main);
        title->setObjectName("RzLabel1");
        QFont f = title->font();
        f.setPointSize(10);
        title->setFont(f);
        // Every widget the editor should see is built before start, since the editor harvests its
        // texts then.
        start();
    }
    void start()
    {
        // Each call replaces the previous editor with a new one, which is how the tests simulate a
        // restart over the same folder.
        editor = std::make_unique<TLanguage_Main>();
        editor->set_program_dir(dir);
        editor->set_host(std::make_unique<TestHost>(&main, editor.get()));
        editor->start();
    }
    lang_table_s& table() { return editor->table(); }
    QTableWidget* grid() { return editor->Lng_RzStringGrid; }
    // The grid row (1 on) of an item of the main window.
    int row_of(const char* key)
    {
        // Matches the key stored under Qt::UserRole + 1 on the first column's item; the result is
        // 1-based so 0 and -1 can mean no row, and callers subtract 1 to index the grid.
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, 0) && grid()->item(r, 0)->data(Qt::UserRole + 1).toByteArray() == key)
                return r + 1;
        return -1;
    }
    // Takes the 1-based row that row_of returns and moves the grid's current cell there.
    void select(int col, int row) { grid()->setCurrentCell(row - 1, col); }
    // Writes into the editor's text field the same way a user typing there would.
    void type(const QString& text) { editor->Tr_RzEdit->setText(text); }
    bool exists(const QString& name) const { return QFile::exists(dir + name); }
    QByteArray file_text(const QString& name) const
    {
        QFile f(dir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Drives the add dialog as a user would: type the name, press Add; the dialog lives only for
    // this call.
    void add(const QString& name)
    {
        TAdd_Form d(*editor);
        d.show();
        d.RzEdit1->setText(name);
        d.Add_RzBtnClick();
    }
    // Picks a language by typed name in the change dialog and confirms it.
    void change_to(const QString& name)
    {
        TACT_Form d(*editor);
        d.show();
        d.ComboBox1->setEditText(name);
        d.RzButton2Click();
    }

    // Collects every message box instead of showing one; tests clear calls before a step, and
    // answers queued in advance are handed out in order.
    MsgBoxRecorder boxes;
    QTemporaryDir home;
    QString dir;
    QWidget main;
    QMenu* file;
    QAction* exit_item;
    QPushButton *ok1, *ok2;
    QLabel* title;
    // Declared last, so it is destroyed first, before the main window the host points to.
    std::unique_ptr<TLanguage_Main> editor;
};

} // namespace

TEST_F(LanguageEditor, FirstStartHarvestsAndWritesNothingUntilASave)
{
    editor->show(); // "Tools > Language Edit"
    EXPECT_EQ(grid()->columnCount(), 2);
    EXPECT_EQ(editor->column_header(0), "Label");
    EXPECT_EQ(editor->column_header(1), "Default");
    ASSERT_GT(row_of("Exit1"), 0);
    EXPECT_EQ(grid()->item(row_of("Exit1") - 1, 0)->text(), "MainForm");
    EXPECT_EQ(grid()->item(row_of("Exit1") - 1, 1)->text(), "E&xit");
    // The editor's own window is harvested too, without its language label.
    EXPECT_NE(table().item("Language_Main", "SaveRzBitBtn"), nullptr);
    EXPECT_EQ(table().item("Language_Main", "Lng_RzLabel"), nullptr);
    EXPECT_EQ(table().current_language, "Default");
    EXPECT_EQ(table().default_font_name, main.font().family().toLatin1());
    // LangSet.Dat does not appear after start, after moving between cells or after adding a
    // language; only the Save button creates it.
    EXPECT_FALSE(exists("LangSet.Dat"));
    select(1, row_of("Exit1"));
    select(1, row_of("Button1"));
    add("X");
    EXPECT_FALSE(exists("LangSet.Dat"));
    editor->SaveRzBitBtnClick();
    EXPECT_TRUE(exists("LangSet.Dat"));
}

TEST_F(LanguageEditor, DefaultColumnCannotBeEditedAndAutoSaveReadsExit)
{
    add("X");
    select(1, row_of("Exit1"));
    // The Default column is read-only: the editing field is disabled there and the language label
    // reads "Default", while a cell in X enables it.
    EXPECT_FALSE(editor->Tr_RzEdit->isEnabled());
    EXPECT_EQ(editor->Lng_RzLabel->text(), "Default");
    EXPECT_EQ(editor->Def_RzMemo->toPlainText(), "E&xit");
    select(2, row_of("Exit1"));
    EXPECT_TRUE(editor->Tr_RzEdit->isEnabled());
    EXPECT_EQ(editor->Lng_RzLabel->text(), "X");

    EXPECT_EQ(editor->CancelRzBitBtn->text(), "Cancel");
    // Turning Auto Save on relabels Cancel as Exit and leaves the editor saved; turning it off
    // brings "Cancel" back.
    editor->ASRzCheckBox->click();
    EXPECT_EQ(editor->CancelRzBitBtn->text(), "Exit");
    EXPECT_TRUE(editor->saved());
    editor->ASRzCheckBox->click();
    EXPECT_EQ(editor->CancelRzBitBtn->text(), "Cancel");
}

TEST_F(LanguageEditor, EditsAreMatchedByWindowAndKeyNotByText)
{
    add("X");
    select(2, row_of("Button2"));
    // Button1 and Button2 both show "OK", so each edit must land on its own key and not on every
    // item with the same text.
    type("Zwei");
    select(2, row_of("Button1"));
    type("Eins");
    editor->SaveRzBitBtnClick();
    EXPECT_EQ(table().item("MainForm", "Button1")->text_in("X")->text, "Eins");
    EXPECT_EQ(table().item("MainForm", "Button2")->text_in("X")->text, "Zwei");
    // The Label column's edits go nowhere.
    select(0, row_of("Exit1"));
    type("Nowhere");
    // A new language's texts start as the default text, so Exit1 in X still reads "E&xit" after
    // typing into the Label column.
    select(2, row_of("Exit1"));
    EXPECT_EQ(table().item("MainForm", "Exit1")->text_in("X")->text, "E&xit");
}

TEST_F(LanguageEditor, CancelReloadsTheFileAndWithoutOneKeepsTheTable)
{
    add("X");
    select(2, row_of("Exit1"));
    type("Ende");
    // With no LangSet.Dat there is nothing to reload, so the added language and harvested items
    // stay.
    editor->CancelRzBitBtnClick();
    // No LangSet.Dat: the table stays whole.
    EXPECT_TRUE(table().language_exists("X"));
    EXPECT_FALSE(table().items.empty());

    editor->SaveRzBitBtnClick();
    add("Y");
    select(2, row_of("Exit1"));
    type("Schluss");
    // Now a saved file exists, and Cancel reloads it: Y, added after the save, is gone while X
    // stays, the selected column goes back to 0 and the editor hides.
    editor->CancelRzBitBtnClick();
    EXPECT_FALSE(table().language_exists("Y"));
    EXPECT_TRUE(table().language_exists("X"));
    EXPECT_EQ(editor->selected_col(), 0);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(LanguageEditor, AddRefusesRepeatedAndUnsafeNames)
{
    add("X");
    struct {
        const char* name;
        QString message;
    } const cases[] = {{"X", kRepeat}, {"x", kRepeat}, {"../x", kInvalid}, {"a/b", kInvalid}, {"Default", kInvalid},
                       {"default", kInvalid}};
    for (const auto& c : cases) {
        boxes.calls.clear();
        TAdd_Form d(*editor);
        d.show();
        d.RzEdit1->setText(c.name);
        d.Add_RzBtnClick();
        ASSERT_EQ(boxes.calls.size(), 1u) << c.name;
        EXPECT_EQ(boxes.calls[0].text, c.message) << c.name;
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_TRUE(d.isVisible()) << c.name;
    }
    EXPECT_EQ(table().languages.size(), 1u);
    // Nothing was written outside the program folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
    boxes.calls.clear();
    add(""); // an empty name does nothing
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(LanguageEditor, AddWithAutoSaveWritesTheTableAtOnce)
{
    // With Auto Save on, adding a language writes the table file straight away, with the auto_save
    // flag stored as 1.
    editor->ASRzCheckBox->click();
    add("X");
    ASSERT_TRUE(exists("LangSet.Dat"));
    lang_table_s saved;
    lang_file_error_s error;
    ASSERT_TRUE(load_lang_set(dir + "LangSet.Dat", saved, error));
    EXPECT_TRUE(saved.language_exists("X"));
    EXPECT_EQ(saved.auto_save, 1);
    EXPECT_EQ(editor->column_header(2), "X");
    // The new language's column sits at index 2, after Label and Default, and is filled with the
    // default texts.
    EXPECT_EQ(grid()->item(row_of("Exit1") - 1, 2)->text(), "E&xit");
}

TEST_F(LanguageEditor, ChangeTranslatesSavesAndComesUpAgainAfterARestart)
{
    add("X");
    // The title was designed at 10 points; with this language's size of 8, changing to X must set
    // it to 8 and write "FontSize=8" into X.Lng.
    table().language("X")->font_size = 8;
    select(2, row_of("Exit1"));
    type("Ende");
    select(2, row_of("File1"));
    type("Datei");
    select(2, row_of("RzLabel1"));
    change_to("X");
    EXPECT_EQ(exit_item->text(), "Ende");
    EXPECT_EQ(file->title(), "Datei");
    EXPECT_EQ(title->font().pointSize(), 8);
    EXPECT_TRUE(file_text("X.Lng").contains("FontSize=8"));
    // The star marks the language in use.
    EXPECT_EQ(editor->column_header(2), "*X");

    // A restart: the designed texts again, then the editor's start translates them.
    exit_item->setText("E&xit");
    file->setTitle("File");
    start();
    EXPECT_EQ(table().current_language, "X");
    EXPECT_EQ(exit_item->text(), "Ende");
    EXPECT_EQ(file->title(), "Datei");
    EXPECT_EQ(editor->column_header(2), "*X");

    change_to("Default");
    EXPECT_EQ(exit_item->text(), "E&xit");
    EXPECT_EQ(editor->column_header(2), "X");
    // Changing to Default also writes a Default.Lng file.
    EXPECT_TRUE(exists("Default.Lng"));
    boxes.calls.clear();
    // An unknown name changes nothing: the current language stays "Default".
    change_to("Nobody");
    EXPECT_EQ(table().current_language, "Default");
}

TEST_F(LanguageEditor, RenameAndDeleteMoveAndRemoveTheFiles)
{
    add("A");
    add("B");
    change_to("A");
    ASSERT_TRUE(exists("A.Lng"));
    {
        TDele_Form d(*editor);
        d.show();
        d.ComboBox1->setEditText("A");
        // A is in use, so deleting it shows the "on use" message and the language remains.
        d.RzButton2Click();
        EXPECT_TRUE(boxes.saw(kOnUse));
        EXPECT_TRUE(table().language_exists("A"));
    }
    // The unsaved-edit question; No keeps the dialog open and renames nothing.
    select(2, row_of("Exit1"));
    // Selecting a cell in a language column counts as an unsaved edit, so the rename first asks
    // the question; the queued No keeps A, and the second press is taken as Yes.
    boxes.answers.push_back(platform::MsgAnswer::No);
    {
        TEidt_Form d(*editor);
        d.show();
        d.ComboBox1->setEditText("A");
        d.RzEdit1->setText("C");
        d.RzButton2Click();
        EXPECT_TRUE(boxes.saw(kNeverSaved));
        EXPECT_TRUE(table().language_exists("A"));
        d.RzButton2Click(); // Yes
        EXPECT_TRUE(table().language_exists("C"));
    }
    EXPECT_EQ(table().current_language, "C");
    EXPECT_FALSE(exists("A.Lng"));
    EXPECT_TRUE(exists("C.Lng"));
    // The renamed language is current, so its header, now at index 3, carries the star; the rename
    // also moved A.Lng to C.Lng and stored C in LangSet.Dat.
    EXPECT_EQ(editor->column_header(3), "*C");
    lang_table_s saved;
    lang_file_error_s error;
    ASSERT_TRUE(load_lang_set(dir + "LangSet.Dat", saved, error));
    EXPECT_EQ(saved.current_language, "C");

    struct {
        const char* old_name;
        const char* new_name;
        QString message;
    } const refusals[] = {{"Nobody", "D", kInvalid}, {"B", "C", kNewRepeat}, {"B", "c", kNewRepeat},
                          {"B", "../x", kInvalid}, {"B", "Default", kInvalid}};
    for (const auto& r : refusals) {
        boxes.calls.clear();
        TEidt_Form d(*editor);
        d.show();
        d.ComboBox1->setEditText(r.old_name);
        d.RzEdit1->setText(r.new_name);
        d.RzButton2Click();
        ASSERT_FALSE(boxes.calls.empty()) << r.new_name;
        EXPECT_EQ(boxes.calls.back().text, r.message) << r.new_name;
        EXPECT_TRUE(d.ComboBox1->currentText().isEmpty());
        EXPECT_TRUE(d.RzEdit1->text().isEmpty());
    }
    EXPECT_TRUE(table().language_exists("B"));

    // B must be current before C can be deleted; deleting removes C.Lng and the column, leaving
    // "*B" at index 2.
    change_to("B");
    ASSERT_TRUE(exists("C.Lng"));
    {
        TDele_Form d(*editor);
        d.show();
        d.ComboBox1->setEditText("C");
        d.RzButton2Click();
    }
    EXPECT_FALSE(table().language_exists("C"));
    EXPECT_FALSE(exists("C.Lng"));
    EXPECT_EQ(editor->column_header(2), "*B");
}

TEST_F(LanguageEditor, FontDialogStoresFaceAndSizeIntoTheLanguage)
{
    add("X");
    change_to("X");
    editor->BtnFont_SetClick();
    TFont_Form* d = editor->font_dialog();
    ASSERT_NE(d, nullptr);
    // The editor stays disabled while the font dialog is open and is enabled again when it closes.
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(d->List_RzCbBox->currentText(), "X");
    // "Large" then OK stores the size even with the same face; the current language is applied.
    d->Large_RzRBtn->click();
    d->RzBitBtn1Click();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(table().language("X")->font_size, 10);
    EXPECT_TRUE(file_text("X.Lng").contains("FontSize=10"));
    EXPECT_EQ(title->font().pointSize(), 10);

    // A change of language in the combo with a pending change asks first.
    add("Y");
    table().language("Y")->font_size = 10;
    // The test reuses the pointer d, expecting the second click to show the same dialog; Small is
    // chosen but not confirmed before the combo moves to Y.
    editor->BtnFont_SetClick();
    d->Small_RzRBtn->click();
    d->List_RzCbBox->setCurrentIndex(d->List_RzCbBox->findText("Y"));
    d->List_RzCbBoxChange();
    ASSERT_TRUE(boxes.saw(kFontChanged));
    EXPECT_EQ(boxes.calls.back().caption, "Language Font Set");
    // After the question, Y reads 8 where the test had set 10.
    EXPECT_EQ(table().language("Y")->font_size, 8);
    d->Cancel_RBBtnClick();
}

TEST_F(LanguageEditor, DialogsAreTranslatedWhenShown)
{
    add("X");
    // Empties the table and puts in a single item for the add dialog's button with a text "Neu" in
    // the new language Z, so the dialog's translation can only come from this table.
    table().items.clear();
    lang_add_item(table().items, "Add_Form", "Add_RzBtn", "Add", "TRzButton", 1, 1);
    lang_add_language(table().items, table().languages, "Z", "Sans", 8);
    table().items.front().text_in("Z")->text = "Neu";
    change_to("Z");
    editor->BtnAdd_LngClick();
    TAdd_Form* d = nullptr;
    // The add dialog is found among the visible top-level widgets since the editor does not hand
    // it out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<TAdd_Form*>(w); a && a->isVisible())
            d = a;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Add_RzBtn->text(), "Neu");
    EXPECT_FALSE(editor->isEnabled());
    d->RzButton1->click();
    EXPECT_TRUE(editor->isEnabled());
}

// The editor's own content (the dialogs' texts and nodes, the tree view, the grid) is made when
// it is first needed; it is what the editor would have shown at start, even when the windows
// changed in between: their texts as they were at start, no node for a window made later.
TEST_F(LanguageEditor, ContentMadeWhenFirstNeededIsThatOfTheStart)
{
    struct first_need_s {
        const char* what;
        std::function<void(TLanguage_Main&)> need;
    };
    // Each case is one way the editor's content can be first needed: showing, reading the table,
    // pressing the tree, saving or reading a header.
    const first_need_s cases[] = {
        {"shown", [](TLanguage_Main& e) { e.show(); }},
        {"table read", [](TLanguage_Main& e) { (void)e.table(); }},
        {"tree pressed", [](TLanguage_Main& e) { e.Lng_RzTreeViewMouseDown(nullptr); }},
        {"saved", [](TLanguage_Main& e) { e.SaveRzBitBtnClick(); }},
        {"column header read", [](TLanguage_Main& e) { (void)e.column_header(1); }},
    };
    for (const bool from_file : {false, true}) {
        for (const first_need_s& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (from_file ? " (table read from LangSet.Dat)" : " (texts harvested)"));
            QFile::remove(dir + "LangSet.Dat");
            if (from_file) {
                add("X");
                // In this pass the table comes from LangSet.Dat rather than from harvesting, with
                // X saved into it.
                ASSERT_TRUE(editor->save_lang_set());
            }
            // The same start twice: one editor shown at once, one that waits.
            start();
            editor->show();
            // The editor shown straight away keeps its start content as the reference; the second
            // editor must not have built its view yet.
            std::unique_ptr<TLanguage_Main> at_start = std::move(editor);
            start();
            EXPECT_FALSE(editor->view_made());
            // The windows change before the editor is needed.
            ok1->setText("Changed");
            auto* later = new QLabel("Later", &main);
            later->setObjectName("RzLabel9");
            QWidget other;
            other.setObjectName("LaterForm");
            c.need(*editor);
            editor->show();
            EXPECT_TRUE(editor->view_made());
            const QStringList expected = editor_content(*at_start);
            EXPECT_EQ(editor_content(*editor), expected);
            // The harvested item for the add dialog's button is expected only when the table was
            // not read from the file.
            EXPECT_TRUE(expected.contains("item Add_Form|Add_RzBtn|Add|TRzButton|1|1") || from_file);
            // "node" plus three spaces is the format's one space and a depth of 2, so the
            // Font_Form node sits two levels under a top node, collapsed.
            EXPECT_TRUE(expected.contains("node   Font_Form expanded 0"));
            // Undoes the changes so the next case starts from the windows as SetUp built them.
            delete later;
            ok1->setText("OK");
            at_start.reset();
        }
    }
}

TEST_F(LanguageEditor, DamagedTableFileIsNamedAndTheTextsHarvested)
{
    QFile f(dir + "LangSet.Dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes bytes that the loader must refuse as a table file.
    f.write(QByteArray::fromHex("0005000000"));
    f.close();
    boxes.calls.clear();
    start();
    // Exactly one Error box names the file; the editor then harvests the texts and leaves the
    // damaged file as it was.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(boxes.calls[0].text.contains("LangSet.Dat"));
    EXPECT_NE(table().item("MainForm", "Exit1"), nullptr);
    EXPECT_EQ(file_text("LangSet.Dat"), QByteArray::fromHex("0005000000"));
}

TEST_F(LanguageEditor, TreeListsWindowsAndTheirKindsAndFiltersTheGrid)
{
    editor->show();
    QTreeWidgetItem* all = editor->Lng_RzTreeView->topLevelItem(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(0), "All Items");
    // The tree starts with "All Items", then "Frames", then one node per window; MainForm's
    // children are its kinds in the order expected below.
    QTreeWidgetItem* frames = all->child(0);
    EXPECT_EQ(frames->text(0), "Frames");
    QTreeWidgetItem* main_node = nullptr;
    for (int i = 0; i < frames->childCount(); ++i)
        if (frames->child(i)->text(0) == "MainForm")
            main_node = frames->child(i);
    ASSERT_NE(main_node, nullptr);
    QStringList kinds;
    for (int i = 0; i < main_node->childCount(); ++i)
        kinds << main_node->child(i)->text(0);
    EXPECT_EQ(kinds, (QStringList{"MainMenu", "Button", "RzLabel"}));
    // Pressing the Button kind keeps only Button1 and Button2 in the grid and shows the search
    // name TButton in the memo; pressing "All Items" brings back one row per table item.
    editor->Lng_RzTreeViewMouseDown(main_node->child(1));
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_TRUE(editor->RzMemo4->toPlainText().contains("Sear Name: TButton"));
    editor->Lng_RzTreeViewMouseDown(all);
    EXPECT_EQ(grid()->rowCount(), static_cast<int>(table().items.size()));
}
