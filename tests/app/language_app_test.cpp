// Languages in the whole program: the first start harvests the texts of the real windows, a
// language made and chosen in the editor translates the main window's menus at once, a new
// design window comes up in it, and the next start of the program comes up in it again.
#include "app_fixture.h"

#include "admin/lang_names.h"
#include "admin/lang_set_file.h"
#include "admin/ui/lang_dialogs.h"
#include "admin/ui/language_main_form.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/font_form.h"
#include "admin/ui/progress_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/update_form.h"
#include "platform/paths.h"
#include "support/gallery.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace {

class LanguagesInTheProgram : public StartedProgram {
protected:
    // Each test starts with no language of its own: what an earlier test of this process saved
    // in the program folder (the language files, their list) goes first.
    void SetUp() override
    {
        const QDir folder(platform::program_dir());
        const QStringList saved = folder.entryList({QStringLiteral("*") + QLatin1String(kLangFileSuffix),
                                                    QLatin1String(kLangSetFileName)},
                                                   QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : saved) {
            const QString file = folder.filePath(name);
            ASSERT_TRUE(QFileInfo(file).isDir() && !QFileInfo(file).isSymLink() ? QDir(file).removeRecursively()
                                                                                  : QFile::remove(file))
                << "cannot remove " << file.toStdString();
        }
        StartedProgram::SetUp();
    }
    TLanguage_Main* editor() { return shell.windows.Language_Main; }
    QString path(const QString& name) { return editor()->program_dir() + name; }
    // Sets the translation of one item in `language` as a user types it into the grid of the
    // open editor.
    void translate(const char* form, const char* key, const QString& text)
    {
        editor()->show();
        QTableWidget* grid = editor()->Lng_RzStringGrid;
        int col = -1;
        for (int c = 2; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c)->text() == QLatin1String("X"))
                col = c;
        ASSERT_GE(col, 0);
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* first = grid->item(r, 0);
            if (first && first->text() == QLatin1String(form) && first->data(Qt::UserRole + 1).toByteArray() == key) {
                grid->setCurrentCell(r, col);
                editor()->Tr_RzEdit->setText(text);
                return;
            }
        }
        FAIL() << "no row for " << form << "/" << key;
    }
    // "New" in the open editor.
    void add_language(const QString& name)
    {
        editor()->show();
        TAdd_Form d(*editor());
        d.show();
        d.RzEdit1->setText(name);
        d.Add_RzBtnClick();
    }
    void change_to(const QString& name)
    {
        TACT_Form d(*editor());
        d.show();
        d.ComboBox1->setEditText(name);
        d.RzButton2Click();
    }
    const lang_item_s* item(const char* form, const char* key)
    {
        return editor()->table().item(form, key);
    }
};

} // namespace

TEST_F(LanguagesInTheProgram, FirstStartHarvestsTheWindowsAndWritesNoFile)
{
    finish_splash();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->table().current_language, "Default");
    EXPECT_FALSE(QFile::exists(path("LangSet.Dat")));

    struct expected_s {
        const char* form;
        const char* key;
        const char* text;
        const char* class_name;
        uint8_t dynamic;
    };
    const expected_s cases[] = {
        {"MainForm", "LanguageEdit1", "Language Edit", "TMainMenu", 0},
        {"MainForm", "Tools1", "Tools", "TMainMenu", 0},
        {"Language_Main", "SaveRzBitBtn", "Save", "TRzBitBtn", 0},
        {"Add_Form", "Add_RzBtn", "Add", "TRzButton", 1},
        {"ACT_Form", "RzButton2", "Change", "TRzButton", 1},
    };
    for (const expected_s& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "/" + c.key);
        const lang_item_s* i = item(c.form, c.key);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->default_text, c.text);
        EXPECT_EQ(i->class_name, c.class_name);
        EXPECT_EQ(i->dynamic, c.dynamic);
    }
    // The design window is made hidden for the harvest and recorded as made at run time.
    bool design_items = false;
    for (const lang_item_s& i : editor()->table().items)
        if (i.form == "DSPDForm" && i.dynamic == 1)
            design_items = true;
    EXPECT_TRUE(design_items);
    // The editor's own tree and its hint label are not recorded.
    EXPECT_EQ(item("Language_Main", "Lng_RzLabel"), nullptr);
    // "Tools > Language Edit" shows the editor with every text in the grid.
    MainForm->LanguageEdit1->trigger();
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->Lng_RzStringGrid->rowCount(), static_cast<int>(editor()->table().items.size()));
}

// The editor's grid, tree and the texts of its dialogs are made when it first opens, as they
// were at start: a text the program changed since keeps its designed value in the table, a
// design window opened since has no node, and the dialogs' texts stand last in the table
// (the font dialog's last of all, once, though a font dialog also stands among the windows).
TEST_F(LanguagesInTheProgram, EditorContentMadeWhenFirstOpenedIsThatOfTheStart)
{
    finish_splash();
    EXPECT_FALSE(editor()->view_made()) << "the editor's own view is not made at start";
    int designs_at_start = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        designs_at_start += w->objectName() == QLatin1String("DSPDForm");
    ASSERT_GT(designs_at_start, 0);
    MainForm->LanguageEdit1->setText(QStringLiteral("Changed since the start"));
    ASSERT_NE(new_dsp_window(shell, false), nullptr);

    MainForm->LanguageEdit1->trigger();
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_TRUE(editor()->view_made());
    const lang_table_s& table = editor()->table();
    ASSERT_NE(item("MainForm", "LanguageEdit1"), nullptr);
    EXPECT_EQ(item("MainForm", "LanguageEdit1")->default_text, "Language Edit");
    std::set<std::pair<QByteArray, QByteArray>> keys;
    for (const lang_item_s& i : table.items)
        EXPECT_TRUE(keys.emplace(i.form, i.key).second) << "twice: " << i.form.constData() << "/" << i.key.constData();
    // From the end: the font dialog's texts, then those of the other dialogs, then the windows'.
    const QList<QByteArray> dialogs = {"Font_Form", "Dele_Form", "Add_Form", "Eidt_Form", "ACT_Form"};
    qsizetype at = 0;
    bool past_dialogs = false;
    for (auto it = table.items.rbegin(); it != table.items.rend(); ++it) {
        const qsizetype here = dialogs.indexOf(it->form);
        if (here < 0) {
            past_dialogs = true;
            continue;
        }
        EXPECT_FALSE(past_dialogs) << it->form.constData() << " among the windows' texts";
        EXPECT_GE(here, at) << it->form.constData() << " out of order";
        at = std::max(at, here);
        EXPECT_EQ(it->dynamic, 1);
    }
    EXPECT_EQ(table.items.back().form, "Font_Form");
    // The tree: one node per design window of the start; the grid: every text.
    QTreeWidgetItem* frames = editor()->Lng_RzTreeView->topLevelItem(0)->child(0);
    ASSERT_EQ(frames->text(0), "Frames");
    int design_nodes = 0;
    for (int i = 0; i < frames->childCount(); ++i)
        design_nodes += frames->child(i)->text(0) == QLatin1String("DSPDForm");
    EXPECT_EQ(design_nodes, designs_at_start);
    EXPECT_EQ(editor()->Lng_RzStringGrid->rowCount(), static_cast<int>(table.items.size()));
    EXPECT_EQ(editor()->column_header(1), "Default");
}

TEST_F(LanguagesInTheProgram, ChosenLanguageTranslatesMenusNewDesignWindowsAndTheNextStart)
{
    finish_splash();
    add_language("X");
    translate("MainForm", "Tools1", "Werkzeuge");
    translate("MainForm", "LanguageEdit1", "Sprachen");
    translate("DSPDForm", "Wire1", "Draht");
    translate("ImageForm", "RzLabel1", "Programm:");
    editor()->Lng_RzStringGrid->setCurrentCell(0, 1); // the last edit is stored by the next selection
    change_to("X");
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(editor()->table().current_language, "X");
    EXPECT_EQ(MainForm->Tools1->title(), "Werkzeuge");
    EXPECT_EQ(MainForm->LanguageEdit1->text(), "Sprachen");
    EXPECT_TRUE(QFile::exists(path("X.Lng")));
    ASSERT_TRUE(editor()->save_lang_set());

    // A design window made now is translated before it shows.
    TDSPDForm* design = new_dsp_window(shell, false);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->Wire1->text(), "Draht");
    // So is each unit window of a BRIX system.
    TMDForm* system = new_md_window(shell);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->add_dsp_box(kBrixUnitEntry, 20, 20), nullptr);
    ASSERT_NE(system->unit_window(0), nullptr);
    EXPECT_EQ(system->unit_window(0)->Wire1->text(), "Draht");

    // The next start reads the table and comes up in X.
    shell.destroy_startup_windows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString error;
    ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
    finish_splash();
    EXPECT_EQ(editor()->table().current_language, "X");
    EXPECT_EQ(MainForm->Tools1->title(), "Werkzeuge");
    EXPECT_EQ(MainForm->LanguageEdit1->text(), "Sprachen");
    EXPECT_EQ(editor()->column_header(2), "*X");
    // The Monitor window, made when the main window first shows, comes up in X too.
    auto* monitor = qobject_cast<TImageForm*>(monitor_window());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->RzLabel1->text(), "Programm:");

    // Back to the designed texts.
    change_to("Default");
    EXPECT_EQ(MainForm->Tools1->title(), "Tools");
    EXPECT_EQ(MainForm->LanguageEdit1->text(), "Language Edit");
}

// Translations keep every character and every byte: any script, a backslash before "n", CR LF;
// the next start reads them back as typed.
TEST_F(LanguagesInTheProgram, TranslationsKeepEveryCharacterThroughTheFilesAndTheNextStart)
{
    finish_splash();
    add_language(QStringLiteral("Русский"));
    const struct {
        const char* form;
        const char* key;
        QString text;
    } cases[] = {
        {"MainForm", "Tools1", QStringLiteral("Заголовок")},
        {"MainForm", "LanguageEdit1", QStringLiteral("Τίτλος")},
        {"MainForm", "File1", QStringLiteral("Tytuł")},
        {"MainForm", "View1", QStringLiteral("5 €")},
        {"MainForm", "Help1", QStringLiteral("a\\nb")},
        {"MainForm", "User1", QStringLiteral("x\r\ny")},
    };
    for (const auto& c : cases) {
        QTableWidget* grid = editor()->Lng_RzStringGrid;
        int col = -1;
        for (int k = 2; k < grid->columnCount(); ++k)
            if (grid->horizontalHeaderItem(k)->text() == QStringLiteral("Русский"))
                col = k;
        ASSERT_GE(col, 0);
        bool found = false;
        for (int r = 0; r < grid->rowCount() && !found; ++r) {
            const QTableWidgetItem* first = grid->item(r, 0);
            if (first && first->text() == QLatin1String(c.form) && first->data(Qt::UserRole + 1).toByteArray() == c.key) {
                grid->setCurrentCell(r, col);
                editor()->Tr_RzEdit->setText(c.text);
                found = true;
            }
        }
        ASSERT_TRUE(found) << c.key;
    }
    editor()->Lng_RzStringGrid->setCurrentCell(0, 1);
    change_to(QStringLiteral("Русский"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Русский.Lng"))));
    auto check = [&](const char* when) {
        EXPECT_EQ(MainForm->Tools1->title(), cases[0].text) << when;
        EXPECT_EQ(MainForm->LanguageEdit1->text(), cases[1].text) << when;
        EXPECT_EQ(MainForm->File1->title(), cases[2].text) << when;
        EXPECT_EQ(MainForm->View1->title(), cases[3].text) << when;
        EXPECT_EQ(MainForm->Help1->title(), cases[4].text) << when;
        EXPECT_EQ(MainForm->User1->title(), cases[5].text) << when;
    };
    check("after the change");
    ASSERT_TRUE(editor()->save_lang_set());

    shell.destroy_startup_windows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString error;
    ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
    finish_splash();
    EXPECT_EQ(QString::fromUtf8(editor()->table().current_language), QStringLiteral("Русский"));
    check("at the next start");
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(item(c.form, c.key)->text_in(QStringLiteral("Русский").toUtf8())->text), c.text);
}

// "Default" brings back the designed texts byte for byte: the two firmware windows' caution
// labels hold a CR.
TEST_F(LanguagesInTheProgram, DefaultRestoresEveryDesignedTextExactly)
{
    finish_splash();
    std::vector<std::pair<QLabel*, QString>> labels;
    for (QWidget* w : {static_cast<QWidget*>(shell.windows.MCU_std_fm), static_cast<QWidget*>(shell.windows.Update_form)}) {
        ASSERT_NE(w, nullptr);
        auto* label = w->findChild<QLabel*>(QStringLiteral("Label4"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->text().contains(QLatin1Char('\r')));
        labels.push_back({label, label->text()});
    }
    add_language("X");
    change_to("X");
    change_to("Default");
    for (const auto& [label, text] : labels)
        EXPECT_EQ(label->text(), text) << label->window()->objectName().toStdString();
}

// Windows made while the program runs come up in the current language: an account editor of
// "User Management".
TEST_F(LanguagesInTheProgram, AnAccountEditorMadeLaterIsTranslated)
{
    finish_splash();
    add_language("X");
    translate("Aut_EditForm", "OK_RzBitBtn", QStringLiteral("Gut"));
    translate("Aut_EditForm", "RzBitBtn5", QStringLiteral("Gestalter"));
    editor()->Lng_RzStringGrid->setCurrentCell(0, 1);
    change_to("X");
    TAut_MainForm* users = shell.windows.Aut_MainForm;
    MainForm->UserManage1->trigger();
    users->New_RzBitBtn->click();
    TAut_EditForm* account = users->findChildren<TAut_EditForm*>().value(0);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->OK_RzBitBtn->text(), QStringLiteral("Gut"));
    EXPECT_EQ(account->RzBitBtn5->text(), QStringLiteral("Gestalter"));
    account->close();
}

TEST_F(LanguagesInTheProgram, GalleryOfTheLanguageWindows)
{
    finish_splash();
    add_language("Deutsch");
    MainForm->LanguageEdit1->trigger();
    editor()->Lng_RzStringGrid->setCurrentCell(3, 2);
    EXPECT_TRUE(save_gallery(editor(), "language_editor"));
    TAdd_Form add(*editor());
    TEidt_Form rename(*editor());
    TDele_Form remove(*editor());
    TACT_Form change(*editor());
    for (QWidget* d : std::initializer_list<QWidget*>{&add, &rename, &remove, &change}) {
        d->show();
        EXPECT_TRUE(save_gallery(d, "language_" + d->objectName()));
    }
    editor()->BtnFont_SetClick();
    ASSERT_NE(editor()->font_dialog(), nullptr);
    EXPECT_TRUE(save_gallery(editor()->font_dialog(), "language_Font_Form"));
    if (TProgress_Form* progress = shell.windows.Progress_Form) {
        progress->show();
        EXPECT_TRUE(save_gallery(progress, "language_Progress_Form"));
    }
}

// A language file that is a FIFO, a folder or a link to /dev/zero is refused, naming the file
// and why, and stays as it is: when the language is chosen (its file is written over the keys
// it holds) and when the program starts in it (its file is read; a FIFO holds nothing up). A
// design window made afterwards keeps its designed texts without saying it again.
TEST_F(LanguagesInTheProgram, LanguageFilesThatAreNoRegularFilesAreRefusedNamingTheFileAndWhy)
{
    finish_splash();
    add_language("X");
    ASSERT_TRUE(editor()->save_lang_set());
    const QString lng = path("X.Lng");
    const QByteArray lng_name = QFile::encodeName(lng);
    const auto kind_of_lng = [&] {
        struct stat st {};
        return ::lstat(lng_name.constData(), &st) == 0 ? st.st_mode & S_IFMT : mode_t(0);
    };
    const struct {
        const char* what;
        std::function<bool()> make;
        mode_t kind;
        const char* reason;
    } kinds[] = {
        {"a FIFO", [&] { return ::mkfifo(lng_name.constData(), 0600) == 0; }, S_IFIFO, "a FIFO"},
        {"a folder", [&] { return QDir().mkdir(lng); }, S_IFDIR, "a folder"},
        {"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), lng); }, S_IFLNK,
         "a character device"},
    };
    const auto restart = [&] {
        shell.destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QString error;
        EXPECT_TRUE(shell.run_startup(&error)) << error.toStdString();
        finish_splash();
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(k.make());
        const QString refusal =
            QStringLiteral("Cannot open file \"%1\". It is not a regular file (%2).").arg(lng, QLatin1String(k.reason));

        // "Change Language" to X.
        boxes.calls.clear();
        change_to("X");
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, refusal);
        EXPECT_EQ(editor()->table().current_language, "Default");
        EXPECT_EQ(MainForm->Tools1->title(), "Tools");
        EXPECT_FALSE(shell.windows.Progress_Form->isVisible());
        EXPECT_EQ(kind_of_lng(), k.kind);

        // The next start in X.
        editor()->table().current_language = "X";
        ASSERT_TRUE(editor()->save_lang_set());
        boxes.calls.clear();
        restart();
        ASSERT_NE(editor(), nullptr);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, refusal);
        EXPECT_EQ(MainForm->Tools1->title(), "Tools");
        TDSPDForm* design = new_dsp_window(shell, false);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->Wire1->text(), "Wire");
        EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(kind_of_lng(), k.kind);

        editor()->table().current_language = "Default";
        ASSERT_TRUE(editor()->save_lang_set());
        if (k.kind == S_IFDIR)
            ASSERT_TRUE(QDir().rmdir(lng));
        else
            ASSERT_TRUE(QFile::remove(lng));
    }
}
