// Texts typed into the started program's dialogs that go into a stored field longer than the
// field's reader takes are refused at entry, naming the limit, and nothing is stored; a text of
// exactly the limit is kept, saved, and read back from the file.
#include "app_fixture.h"

#include "admin/account_file.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/aut_main_form.h"
#include "controls/cont_button.h"
#include "controls/simple_controls.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/document_reader.h"
#include "designer/attribute_form.h"
#include "designer/group_form.h"
#include "designer/group_windows.h"
#include "designer/name_form.h"
#include "designer/panel/group_levels.h"
#include "designer/property_form.h"
#include "platform/native_files.h"
#include "platform/text8.h"
#include "support/file_bytes.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

class LongEntriesInTheProgram : public StartedProgram {
protected:
    TImageForm* monitor() const { return MainForm->monitor_window(); }
    void restart()
    {
        shell.destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QString error;
        ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
        run_startup_login();
        finish_splash();
    }
};

// A field of a stored file as the user fills it: what typing `text` there does, the text the
// field then holds (empty when none), what it adds to a typed text, the longest text it takes
// and the refusal of one character (byte) more.
struct long_entry_s {
    const char* field;
    qsizetype limit;
    std::function<void(const QString& text)> enter;
    std::function<QString()> stored;
    QString added;
    std::function<QString(qsizetype length)> refusal;
};

// A text of `length` characters from a letter.
QString long_letters(QChar c, qsizetype length) { return QString(length, c); }

// A path of `bytes` bytes whose second character takes two bytes.
QString path_of_length(qsizetype bytes) { return QStringLiteral("/ä") + QString(bytes - 3, QLatin1Char('p')); }

QString too_long_text_refusal(const QString& what, qsizetype limit, qsizetype length)
{
    return QStringLiteral("%1 cannot hold more than %2 characters (this one has %3). Please type a shorter one.")
        .arg(what)
        .arg(limit)
        .arg(length);
}

QString too_long_path_refusal(const QString& what, qsizetype limit, qsizetype bytes)
{
    return QStringLiteral("%1 cannot be longer than %2 bytes (this one has %3). Please choose a file with a shorter "
                          "path.")
        .arg(what)
        .arg(limit)
        .arg(bytes);
}

} // namespace

// The design document's texts: a group's name (the row's number is added to it), a group
// button's new name, a label's text typed into its edit box, a label's font and a knob-face
// picture's path. Each takes at most what the document's reader takes (4096 bytes).
TEST_F(LongEntriesInTheProgram, DesignTextsLongerThanTheDocumentHoldsAreRefusedAtEntryNamingTheLimit)
{
    finish_splash();
    MainForm->ShowImageControlWindow1->trigger();
    TImageForm* m = monitor();
    ASSERT_TRUE(m && m->isVisible());
    GroupWindows& groups = m->groups();
    TGroupForm* group_dialog = shell.windows.GroupForm;
    TName_Form* name_dialog = shell.windows.Name_Form;
    TPropertyForm* properties = shell.windows.PropertyForm;
    TAttribute* faces = shell.windows.Attribute;
    PanelEditor& editor = m->editor();

    const auto last_caption = [&] {
        const std::vector<panel_control_id> ids = groups.levels().all_buttons();
        return ids.empty() ? QString() : groups.button(ids.back())->Caption_Text();
    };
    const auto first_caption = [&] {
        const std::vector<panel_control_id> ids = groups.levels().all_buttons();
        return ids.empty() ? QString() : groups.button(ids.front())->Caption_Text();
    };
    const auto make_row = [&](int count, const QString& name) {
        editor.mouse_down(panel_button::right, {20, 20});
        m->Add_AreaBox->trigger();
        group_dialog->ComboBox1->setCurrentIndex(count - 1);
        group_dialog->Edit1->setText(name);
        group_dialog->Button1->click();
        group_dialog->close();
    };
    // A label typed into its own edit box: all but the last character are there, the last one is
    // typed, then Enter.
    int32_t typed_label = -1;
    const auto type_label = [&](const QString& text) {
        if (typed_label < 0) {
            editor.mouse_down(panel_button::right, {40, 300});
            m->AddLabelClick();
            typed_label = editor.model().labels().back().id;
        }
        TBrixEdit* edit = m->label_edit(typed_label);
        ASSERT_NE(edit, nullptr);
        edit->setText(text.chopped(1));
        edit->setCursorPosition(int(text.size()) - 1);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.right(1));
        QApplication::sendEvent(edit, &key);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // A label whose font is chosen in the label properties window.
    const int32_t styled_label = editor.model().add_label({30, 140, 90, 158});
    editor.label_text_changed(styled_label, "Gain");
    editor.label_enter(styled_label);
    const auto choose_font = [&](const QString& family) {
        editor.mouse_down(panel_button::right, {32, 142});
        editor.mouse_up(panel_button::right, {32, 142});
        m->property1->trigger();
        ASSERT_TRUE(properties->isVisible());
        QListWidget* list = properties->RzFontListBox1;
        auto* item = new QListWidgetItem(family, list);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        properties->ok_Button->click();
    };
    // The label's look as the properties window first gives it.
    editor.mouse_down(panel_button::right, {32, 142});
    editor.mouse_up(panel_button::right, {32, 142});
    m->property1->trigger();
    properties->ok_Button->click();
    const auto add_face = [&](const QString& path) {
        faces->choose_picture_file = [path] { return path; };
        faces->AddButton->click();
    };

    const long_entry_s cases[] = {
        {"group dialog, one button", kMaxPanelText - 1, [&](const QString& t) { make_row(1, t); }, last_caption,
         QStringLiteral("1"),
         [](qsizetype n) { return too_long_text_refusal(QStringLiteral("The group name"), kMaxPanelText - 1, n); }},
        {"group dialog, ten buttons", kMaxPanelText - 2, [&](const QString& t) { make_row(10, t); }, last_caption,
         QStringLiteral("10"),
         [](qsizetype n) { return too_long_text_refusal(QStringLiteral("The group name"), kMaxPanelText - 2, n); }},
        {"name dialog", kMaxPanelText,
         [&](const QString& t) {
             groups.button(groups.levels().all_buttons().front())->Change_name->trigger();
             name_dialog->Edit1->setText(t);
             name_dialog->Button1->click();
             name_dialog->close();
         },
         first_caption, QString(),
         [](qsizetype n) { return too_long_text_refusal(QStringLiteral("The group button's name"), kMaxPanelText, n); }},
        {"label typed", kMaxPanelText, type_label,
         [&] {
             const panel_label_s* l = editor.model().label(typed_label);
             return l ? platform::from_8bit(l->text) : QString();
         },
         QString(), [](qsizetype n) { return too_long_text_refusal(QStringLiteral("A label"), kMaxPanelText, n); }},
        {"label font", kMaxPanelText, choose_font,
         [&] { return platform::from_8bit(editor.model().label(styled_label)->look.font_name); }, QString(),
         [](qsizetype n) { return too_long_text_refusal(QStringLiteral("The font name"), kMaxPanelText, n); }},
        {"knob-face picture", kMaxPanelText, add_face,
         [&] { return ctx.picture_list.size() > 1 ? ctx.picture_list.last() : QString(); }, QString(),
         [](qsizetype n) { return too_long_path_refusal(QStringLiteral("The picture's path"), kMaxPanelText, n); }},
    };
    QChar letter('a');
    std::vector<QString> kept;
    for (const long_entry_s& c : cases) {
        SCOPED_TRACE(c.field);
        const bool path = c.field == std::string("knob-face picture");
        const QString too_long = path ? path_of_length(c.limit + 1) : long_letters(letter, c.limit + 1);
        const QString longest = path ? path_of_length(c.limit) : long_letters(letter, c.limit);
        letter = QChar(letter.unicode() + 1);
        const QString before = c.stored();

        boxes.calls.clear();
        c.enter(too_long);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe().substr(0, 400);
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, c.refusal(c.limit + 1));
        EXPECT_EQ(c.stored(), before) << "nothing is stored";

        boxes.calls.clear();
        c.enter(longest);
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe().substr(0, 400);
        EXPECT_EQ(c.stored(), longest + c.added);
        kept.push_back(c.stored());
    }

    // Saved and opened again, the document holds every text as it was kept.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return file; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    ASSERT_TRUE(MainForm->documents().file_new());
    typed_label = -1;
    boxes.calls.clear();
    ASSERT_TRUE(MainForm->documents().load_design_file(file));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe().substr(0, 400);
    design_document_s doc;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(file), doc, error)) << error.message().toStdString();
    ASSERT_EQ(doc.monitor.levels.size(), 1u);
    ASSERT_EQ(doc.monitor.levels[0].size(), 11u);
    EXPECT_EQ(platform::from_8bit(doc.monitor.levels[0][0].caption), kept[2]);
    EXPECT_EQ(platform::from_8bit(doc.monitor.levels[0][10].caption), kept[1]);
    EXPECT_EQ(first_caption(), kept[2]);
    EXPECT_EQ(last_caption(), kept[1]);
    ASSERT_EQ(editor.model().labels().size(), 2u);
    EXPECT_EQ(platform::from_8bit(editor.model().labels()[0].look.font_name), kept[4]);
    EXPECT_EQ(platform::from_8bit(editor.model().labels()[1].text), kept[3]);
    EXPECT_EQ(ctx.picture_list.last(), kept[5]);
}

// The account file's texts: a user name (at most 1024 bytes) and the path of the file opened
// after the log-in (at most 4096 bytes). The next start reads the file with the account.
TEST_F(LongEntriesInTheProgram, AccountTextsLongerThanTheAccountFileHoldsAreRefusedAtEntryNamingTheLimit)
{
    finish_splash();
    TAut_MainForm* users = shell.windows.Aut_MainForm;
    ASSERT_NE(users, nullptr);
    MainForm->UserManage1->trigger();
    const auto open_editor = [&] {
        users->New_RzBitBtn->click();
        const QList<TAut_EditForm*> editors = users->findChildren<TAut_EditForm*>();
        return editors.isEmpty() ? nullptr : editors.back();
    };
    const auto accounts = [&] { return shell.session.accounts.accounts().size(); };
    const size_t before = accounts();

    const QString long_name = long_letters(QLatin1Char('n'), kMaxAccountText + 1);
    const QString name = long_letters(QLatin1Char('n'), kMaxAccountText);
    const QString long_path = path_of_length(kMaxAccountPath + 1);
    const QString path = path_of_length(kMaxAccountPath);
    const struct {
        const char* what;
        QString name;
        QString linked;
        const char* caption;
        QString refusal;
    } refused[] = {
        {"user name", long_name, QString(), "User Name Check",
         too_long_text_refusal(QStringLiteral("The user name"), kMaxAccountText, kMaxAccountText + 1)},
        {"linked file", name, long_path, "Error",
         too_long_path_refusal(QStringLiteral("The linked file's path"), kMaxAccountPath, kMaxAccountPath + 1)},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        TAut_EditForm* editor = open_editor();
        ASSERT_NE(editor, nullptr);
        editor->Name_RzEdit->setText(r.name);
        editor->FPRzEdit->setText(r.linked);
        boxes.calls.clear();
        editor->OK_RzBitBtn->click();
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe().substr(0, 400);
        EXPECT_EQ(boxes.calls[0].caption, r.caption);
        EXPECT_EQ(boxes.calls[0].text, r.refusal);
        EXPECT_TRUE(editor->isVisible()) << "the editor stays open with the texts as typed";
        EXPECT_EQ(accounts(), before);
        editor->close();
    }

    TAut_EditForm* editor = open_editor();
    ASSERT_NE(editor, nullptr);
    editor->Name_RzEdit->setText(name);
    editor->FPRzEdit->setText(path);
    boxes.calls.clear();
    editor->OK_RzBitBtn->click();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe().substr(0, 400);
    ASSERT_EQ(accounts(), before + 1);

    restart();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe().substr(0, 400);
    const int at = shell.session.accounts.find(name.toLatin1());
    ASSERT_GE(at, 0) << "the account file is read at the next start";
    EXPECT_EQ(shell.session.accounts.accounts()[size_t(at)].linked_file, platform::path_bytes(path));
}
