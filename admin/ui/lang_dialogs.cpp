/*
 * Four small windows of the language editor: add, rename, delete and change the language in use.
 * Each is a TLangDialog that works on the editor's table and tells the editor when it closes. Each
 * builds a grid with a label, an entry or editable combo box and two buttons; "Cancel" and Escape
 * close it, and Enter presses the confirm button. The confirm handlers check the name, change the
 * table through the lang_* functions, rebuild the editor's grid or re-mark its language columns,
 * and save the table file when auto-save is on or the language in use is involved. Changing the
 * language also writes and applies its .lng file while a progress window advances.
 */
#include "admin/ui/lang_dialogs.h"

#include "admin/lang_files.h"
#include "admin/lang_names.h"
#include "admin/ui/language_main_form.h"
#include "admin/ui/progress_form.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace {

// Each progress step adds 5 percent and then pauses 50 ms. The three steps in change_language
// reach 15 percent and take at least 150 ms.
constexpr int kChangeStepPercent = 5;
constexpr int kChangePauseMs = 50;

const QString kRepeat = QStringLiteral("Language name repeat");
const QString kInvalid = QStringLiteral("This language name is invalidation. Please try angin .");
const QString kNewRepeat = QStringLiteral("This new language name is Repeat. ") + QLatin1Char('\n')
                           + QStringLiteral(" Please change new language name and try angin .");
const QString kNeverSaved = QStringLiteral("This language neven save? Do you save this edit !");
const QString kOnUse = QStringLiteral("This language on use .");

void refuse(const QString& text)
{
    platform::message_box(QStringLiteral("Error"), text, platform::MsgIcon::Stop);
}

// The name of a typed text as the table keeps it (UTF-8: every character is kept).
QByteArray name_of(const QString& typed, bool* ok)
{
    *ok = true;
    // `ok` is always set true here, so every `!ok` test in the handlers is false, and only
    // lang_name_allowed rejects a name.
    return typed.toUtf8();
}

// Another language whose file would be the same as that of `name`.
bool name_taken(const lang_table_s& table, const QByteArray& name, const QByteArray& except = {})
{
    for (const lang_entry_s& l : table.languages)
        if (l.name != except && lang_names_same_file(l.name, name))
            return true;
    return false;
}

QLabel* label(QWidget* owner, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    // No button becomes the default when it gets focus, which leaves Enter to DialogKeys' confirm
    // button.
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* owner)
{
    auto* c = new QComboBox(owner);
    c->setObjectName(QStringLiteral("ComboBox1"));
    c->setEditable(true);
    // Typed text is never added to the list; the handlers read currentText and check it against
    // the table themselves.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit* edit(QWidget* owner)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QStringLiteral("RzEdit1"));
    return e;
}

// "Cancel" closes the dialog; Escape presses it, Enter presses `confirm`.
void dialog_buttons(QWidget* dialog, QPushButton* confirm, QPushButton* cancel)
{
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QWidget::close);
    new DialogKeys(*dialog, confirm, cancel);
}

void list_languages(QComboBox* combo, const lang_table_s& table)
{
    combo->clear();
    for (const lang_entry_s& l : table.languages)
        combo->addItem(QString::fromUtf8(l.name));
}

} // namespace

// The dialog has no parent, so it is a window of its own.
TLangDialog::TLangDialog(TLanguage_Main& editor, const char* name, const QString& caption)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint),
      editor_(editor)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
}

void TLangDialog::closeEvent(QCloseEvent* e)
{
    // The editor is told on every close, including after a successful confirm.
    editor_.dialog_closed();
    QWidget::closeEvent(e);
}

// ---- Add Language -----------------------------------------------------------------------------

TAdd_Form::TAdd_Form(TLanguage_Main& editor) : TLangDialog(editor, "Add_Form", QStringLiteral("Add Language"))
{
    auto* grid = new QGridLayout(this);
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Add Language"));
    RzEdit1 = edit(this);
    RzButton1 = button(this, "RzButton1", QStringLiteral("Cancel"));
    Add_RzBtn = button(this, "Add_RzBtn", QStringLiteral("Add"));
    grid->addWidget(RzLabel1, 0, 0, 1, 2);
    grid->addWidget(RzEdit1, 1, 0, 1, 2);
    grid->addWidget(RzButton1, 2, 0);
    grid->addWidget(Add_RzBtn, 2, 1);
    dialog_buttons(this, Add_RzBtn, RzButton1);
    connect(Add_RzBtn, &QPushButton::clicked, this, &TAdd_Form::Add_RzBtnClick);
}

void TAdd_Form::showEvent(QShowEvent* e)
{
    // The entry starts empty on every show.
    RzEdit1->clear();
    QWidget::showEvent(e);
}

void TAdd_Form::Add_RzBtnClick()
{
    bool ok = false;
    const QByteArray name = name_of(RzEdit1->text(), &ok);
    // An empty name does nothing and leaves the dialog open.
    if (ok && name.isEmpty())
        return;
    lang_table_s& table = editor_.table();
    // The duplicate check comes first, so a name that is both taken and not allowed gets the
    // repeat message.
    if (ok && name_taken(table, name)) {
        refuse(kRepeat);
        return;
    }
    if (!ok || !lang_name_allowed(name)) {
        refuse(kInvalid);
        return;
    }
    // The editor's pending edit is stored before the table changes, so the grid rebuild does not
    // lose it.
    editor_.store_pending_edit();
    lang_add_language(table.items, table.languages, name, table.default_font_name, table.default_font_size);
    editor_.clear_grid();
    editor_.fill_grid();
    if (table.auto_save)
        editor_.save_lang_set();
    // After the rebuild, the current language's column is marked again.
    editor_.mark_language_column(table.current_language, table.current_language, true);
    close();
}

// ---- Language Rename --------------------------------------------------------------------------

TEidt_Form::TEidt_Form(TLanguage_Main& editor) : TLangDialog(editor, "Eidt_Form", QStringLiteral("Language Rename"))
{
    auto* grid = new QGridLayout(this);
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Current:"));
    ComboBox1 = combo(this);
    RzLabel2 = label(this, "RzLabel2", QStringLiteral("New:"));
    RzEdit1 = edit(this);
    RzButton1 = button(this, "RzButton1", QStringLiteral("Cancel"));
    RzButton2 = button(this, "RzButton2", QStringLiteral("OK"));
    grid->addWidget(RzLabel1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(RzLabel2, 1, 0);
    grid->addWidget(RzEdit1, 1, 1);
    grid->addWidget(RzButton1, 2, 0);
    grid->addWidget(RzButton2, 2, 1);
    dialog_buttons(this, RzButton2, RzButton1);
    connect(RzButton2, &QPushButton::clicked, this, &TEidt_Form::RzButton2Click);
}

void TEidt_Form::showEvent(QShowEvent* e)
{
    // The language list is rebuilt on every show, so it follows any earlier add, rename or delete.
    list_languages(ComboBox1, editor_.table());
    ComboBox1->setEditText(QString());
    RzEdit1->clear();
    QWidget::showEvent(e);
}

void TEidt_Form::RzButton2Click()
{
    lang_table_s& table = editor_.table();
    const QByteArray old_name = ComboBox1->currentText().toUtf8();
    auto empty_both = [this] {
        ComboBox1->setEditText(QString());
        RzEdit1->clear();
    };
    // The old name must exist in the table, and its UTF-8 form must convert back to exactly the
    // typed text.
    if (!table.language_exists(old_name) || ComboBox1->currentText() != QString::fromUtf8(old_name)) {
        refuse(kInvalid);
        empty_both();
        return;
    }
    bool ok = false;
    const QByteArray new_name = name_of(RzEdit1->text(), &ok);
    if (ok && name_taken(table, new_name, old_name)) {
        refuse(kNewRepeat);
        empty_both();
        return;
    }
    // If the editor is unsaved, the user is asked. "No" leaves the dialog open with its input;
    // "Yes" stores and saves, marks the editor saved only when the save succeeds, and goes on
    // either way.
    if (!editor_.saved()) {
        if (platform::message_box(QStringLiteral("Message"), kNeverSaved, platform::MsgIcon::Question,
                                  platform::MsgButtons::YesNo)
            != platform::MsgAnswer::Yes)
            return;
        editor_.store_pending_edit();
        if (editor_.save_lang_set())
            editor_.set_saved(true);
    }
    // An empty new name stops here, possibly after the save above has already run.
    if (ok && new_name.isEmpty())
        return;
    if (!ok || !lang_name_allowed(new_name)) {
        refuse(kInvalid);
        empty_both();
        return;
    }
    lang_rename_language(table.items, table.languages, old_name, new_name);
    // The table is renamed first, then the language's file in the program folder.
    rename_lng_file(editor_.program_dir(), old_name, new_name);
    const bool current = old_name == table.current_language;
    if (current) {
        table.current_language = new_name;
        editor_.write_lng_file(new_name);
        // The current language's column is looked up under '*' followed by its old name.
        editor_.mark_language_column('*' + old_name, new_name, true);
    } else {
        editor_.mark_language_column(old_name, new_name, false);
    }
    // The language in use is kept in the table file at once, as its file now has the new name.
    if (table.auto_save || current)
        editor_.save_lang_set();
    close();
}

// ---- Delete Language --------------------------------------------------------------------------

TDele_Form::TDele_Form(TLanguage_Main& editor) : TLangDialog(editor, "Dele_Form", QStringLiteral("Delete Language"))
{
    // These flags replace the ones TLangDialog set, so this window gets the default window
    // decorations.
    setWindowFlags(Qt::Window);
    auto* grid = new QGridLayout(this);
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Select Language"));
    ComboBox1 = combo(this);
    RzButton1 = button(this, "RzButton1", QStringLiteral("Cancel"));
    RzButton2 = button(this, "RzButton2", QStringLiteral("Delete"));
    grid->addWidget(RzLabel1, 0, 0, 1, 2);
    grid->addWidget(ComboBox1, 1, 0, 1, 2);
    grid->addWidget(RzButton1, 2, 0);
    grid->addWidget(RzButton2, 2, 1);
    dialog_buttons(this, RzButton2, RzButton1);
    connect(RzButton2, &QPushButton::clicked, this, &TDele_Form::RzButton2Click);
}

void TDele_Form::showEvent(QShowEvent* e)
{
    list_languages(ComboBox1, editor_.table());
    QWidget::showEvent(e);
}

void TDele_Form::RzButton2Click()
{
    lang_table_s& table = editor_.table();
    const QByteArray name = ComboBox1->currentText().toUtf8();
    // An empty choice does nothing and leaves the dialog open.
    if (name.isEmpty())
        return;
    // The language in use cannot be deleted; the dialog stays open.
    if (name == table.current_language) {
        refuse(kOnUse);
        return;
    }
    // A name not in the table just closes the dialog.
    if (table.language_exists(name)) {
        editor_.store_pending_edit();
        lang_delete_language(table.items, table.languages, name);
        editor_.delete_lng_file(name);
        editor_.clear_grid();
        editor_.fill_grid();
        if (table.auto_save)
            editor_.save_lang_set();
        editor_.mark_language_column(table.current_language, table.current_language, true);
    }
    close();
}

// ---- Change Language --------------------------------------------------------------------------

TACT_Form::TACT_Form(TLanguage_Main& editor) : TLangDialog(editor, "ACT_Form", QStringLiteral("Change Language"))
{
    auto* grid = new QGridLayout(this);
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("Select Language"));
    ComboBox1 = combo(this);
    RzButton1 = button(this, "RzButton1", QStringLiteral("Cancel"));
    RzButton2 = button(this, "RzButton2", QStringLiteral("Change"));
    grid->addWidget(RzLabel1, 0, 0, 1, 2);
    grid->addWidget(ComboBox1, 1, 0, 1, 2);
    grid->addWidget(RzButton1, 2, 0);
    grid->addWidget(RzButton2, 2, 1);
    dialog_buttons(this, RzButton2, RzButton1);
    connect(RzButton2, &QPushButton::clicked, this, &TACT_Form::RzButton2Click);
}

void TACT_Form::showEvent(QShowEvent* e)
{
    const lang_table_s& table = editor_.table();
    ComboBox1->clear();
    // The default language is listed first, then the table's languages, and the edit text starts
    // at the language in use.
    ComboBox1->addItem(QLatin1String(kDefaultLanguage));
    for (const lang_entry_s& l : table.languages)
        ComboBox1->addItem(QString::fromUtf8(l.name));
    ComboBox1->setEditText(QString::fromUtf8(table.current_language));
    QWidget::showEvent(e);
}

void TACT_Form::RzButton2Click()
{
    const QString chosen = ComboBox1->currentText();
    // A name that is neither the default nor in the table is replaced by the default, and the
    // dialog stays open.
    if (chosen == QLatin1String(kDefaultLanguage) || editor_.table().language_exists(chosen.toUtf8())) {
        change_language();
        return;
    }
    ComboBox1->setEditText(QLatin1String(kDefaultLanguage));
}

void TACT_Form::change_language()
{
    lang_table_s& table = editor_.table();
    const QByteArray chosen = ComboBox1->currentText().toUtf8();
    // A language whose file is there but cannot be read (a FIFO, a folder, a device) is refused,
    // naming the file and why; nothing changes and the dialog stays open.
    if (!editor_.lng_file_readable(chosen))
        return;
    TProgress_Form* progress = editor_.progress_form();
    auto step = [progress] {
        // Without a progress form, the steps do nothing.
        if (!progress)
            return;
        progress->RzProgressBar1->setValue(progress->RzProgressBar1->value() + kChangeStepPercent);
        progress->RzProgressBar1->repaint();
        QThread::msleep(kChangePauseMs);
    };
    // The dialog is hidden before the progress window shows, and closed only once the whole change
    // is done.
    hide();
    if (progress) {
        progress->RzProgressBar1->setValue(0);
        progress->show();
    }
    editor_.write_lng_file(chosen);
    // The order matters: the chosen language's file is written first, then the old current column
    // loses its star mark before current_language changes.
    editor_.mark_language_column('*' + table.current_language, table.current_language, false);
    table.current_language = chosen;
    step();
    // The language is applied only after current_language names the new choice.
    editor_.apply_language();
    step();
    // The choice is kept in the table file at once, so a restart comes up in it.
    if (editor_.save_lang_set())
        editor_.set_saved(true);
    // The chosen language's column is marked as current only after the table file is saved.
    editor_.mark_language_column(chosen, chosen, true);
    step();
    if (progress)
        progress->close();
    close();
}
