// The "User Management" window (TAut_MainForm).
#include "admin/ui/aut_main_form.h"

#include "admin/ath_state.h"
#include "admin/ui/aut_edit_form.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_room.h"
#include "platform/debug_log.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/text8.h"
#include "platform/clock_timer.h"

#include <QListWidget>

#include <algorithm>
#include <QPushButton>

namespace {
// The layout is drawn for a 274×297 client area. The list fills the left 185 pixels, and the
// button column starts 8 pixels to its right, at x = 193.
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 297;
constexpr int kListWidth = 185;
constexpr int kButtonLeft = kListWidth + 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// Selecting the list entry with exactly this text leaves "Delete..." disabled (see
// User_RzListBoxMouseUp).
const QString kAdministratorEntry = QStringLiteral("administrator   [Administrator]");

// Makes a named child button at the shared column x, width and height; only its top edge differs
// from one button to the next.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    return b;
}
} // namespace

TAut_MainForm::TAut_MainForm(UserSession& session, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session)
{
    setObjectName(QStringLiteral("Aut_MainForm"));
    setWindowTitle(QStringLiteral("User Management"));
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);

    User_RzListBox = new QListWidget(this);
    User_RzListBox->setObjectName(QStringLiteral("User_RzListBox"));
    User_RzListBox->setGeometry(0, 0, kListWidth, kClientHeight);
    User_RzListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    New_RzBitBtn = button(this, "New_RzBitBtn", QStringLiteral("New..."), 16);
    Edit_RzBitBtn = button(this, "Edit_RzBitBtn", QStringLiteral("Edit..."), 48);
    Del_RzBitBtn = button(this, "Del_RzBitBtn", QStringLiteral("Delete..."), 80);
    Add_RzBitBtn = button(this, "Add_RzBitBtn", QStringLiteral("OK"), kClientHeight - kButtonHeight - 16);
    // The buttons keep room for longer translations; the window widens for them.
    int button_width = kButtonWidth;
    // All four buttons take the width of the widest need, never less than 75. For example, if
    // "Delete..." needs 90, every button becomes 90 wide and the window grows by 15 to 289.
    for (QPushButton* b : {New_RzBitBtn, Edit_RzBitBtn, Del_RzBitBtn, Add_RzBitBtn})
        button_width = std::max(button_width, button_room(b));
    for (QPushButton* b : {New_RzBitBtn, Edit_RzBitBtn, Del_RzBitBtn, Add_RzBitBtn})
        b->resize(button_width, kButtonHeight);
    setFixedSize(kClientWidth + button_width - kButtonWidth, kClientHeight);
    // Nothing is selected yet, so "Edit..." and "Delete..." stay off until the selection handler
    // enables them.
    Edit_RzBitBtn->setEnabled(false);
    Del_RzBitBtn->setEnabled(false);
    Timer1 = new platform::ClockTimer(this, kTimerMs, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });

    // Any selection change, by mouse or keyboard, reaches the handler named for the mouse-up.
    connect(User_RzListBox, &QListWidget::itemSelectionChanged, this, &TAut_MainForm::User_RzListBoxMouseUp);
    connect(New_RzBitBtn, &QPushButton::clicked, this, &TAut_MainForm::New_RzBitBtnClick);
    connect(Edit_RzBitBtn, &QPushButton::clicked, this, &TAut_MainForm::Edit_RzBitBtnClick);
    connect(Del_RzBitBtn, &QPushButton::clicked, this, &TAut_MainForm::Del_RzBitBtnClick);
    connect(Add_RzBitBtn, &QPushButton::clicked, this, &TAut_MainForm::Add_RzBitBtnClick);
    // "OK" only closes the window: it is the Close button too.
    new DialogKeys(*this, Add_RzBitBtn, Add_RzBitBtn);

    // The log-in mode is zeroed before the load, and the load is given that mode, the built-in
    // passwords and a request to create the file in the background.
    session_.logged_user.login_mode = 0;
    const AccountList::load_report_s report = session_.accounts.load_or_create(
        platform::program_file(QStringLiteral("AUD.DAT")), session_.builtin_passwords, session_.logged_user.login_mode,
        AccountList::creation::in_background);
    // The list is filled before any error box, so the box describes a list that already shows what
    // was loaded.
    refill_list();
    if (!report.message.isEmpty())
        platform::message_box(QStringLiteral("Error"), report.message, platform::MsgIcon::Stop);
    // The timer starts only now, so Timer1Timer never runs before the account list has been
    // loaded.
    Timer1->set_enabled(true);
}

TAut_MainForm::~TAut_MainForm()
{
    QString error;
    // The window is going away, so a failed save can only be logged, not shown in a box.
    if (!session_.accounts.save(session_.logged_user.login_mode, &error))
        platform::debug_log(error);
}

void TAut_MainForm::refill_list()
{
    // Clear and re-add: the rows follow list_entries, and selected_account maps them through
    // visible_indexes in that same order.
    User_RzListBox->clear();
    User_RzListBox->addItems(session_.accounts.list_entries());
}

int TAut_MainForm::selected_account() const
{
    const int row = User_RzListBox->currentRow();
    // A current row that is not selected counts as no selection.
    if (row < 0 || !User_RzListBox->item(row)->isSelected())
        return -1;
    // Row n of the list is the nth visible account. For example, with visible accounts {0, 2, 3},
    // row 1 gives account 2; a row beyond the visible list gives -1.
    const std::vector<int> visible = session_.accounts.visible_indexes();
    return row < static_cast<int>(visible.size()) ? visible[static_cast<size_t>(row)] : -1;
}

void TAut_MainForm::save_file()
{
    QString error;
    if (!session_.accounts.save(session_.logged_user.login_mode, &error))
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
}

void TAut_MainForm::User_RzListBoxMouseUp()
{
    const QList<QListWidgetItem*> selected = User_RzListBox->selectedItems();
    // Losing the selection leaves both buttons in their previous state.
    if (selected.isEmpty())
        return;
    Edit_RzBitBtn->setEnabled(true);
    Del_RzBitBtn->setEnabled(selected.front()->text() != kAdministratorEntry);
}

void TAut_MainForm::New_RzBitBtnClick()
{
    // The editor is shown without blocking. editor_made is emitted before show() so the shell can
    // translate the editor before it appears.
    auto* editor = new TAut_EditForm(session_, *this);
    editor->set_privilege_checks(kOperatorRights);
    editor->setWindowTitle(QStringLiteral("Account Properties - Operator"));
    emit editor_made(editor);
    editor->show();
}

void TAut_MainForm::Edit_RzBitBtnClick()
{
    const int index = selected_account();
    if (index < 0)
        return;
    // The reference into the account vector is taken only after the index check.
    const account_s& a = session_.accounts.accounts()[static_cast<size_t>(index)];
    auto* editor = new TAut_EditForm(session_, *this);
    editor->open_account(a);
    emit editor_made(editor);
    editor->show();
}

void TAut_MainForm::Del_RzBitBtnClick()
{
    const int index = selected_account();
    if (index < 0)
        return;
    // The name is copied out before the prompt, because it is only used to word the question.
    const QByteArray name = session_.accounts.accounts()[static_cast<size_t>(index)].name;
    const auto answer = platform::message_box(
        QStringLiteral("Account Properties"),
        QStringLiteral("As you sure you want to delete user ") + platform::from_8bit(name) + QLatin1Char('?'),
        platform::MsgIcon::Warning, platform::MsgButtons::YesNo, this);
    if (answer != platform::MsgAnswer::Yes)
        return;
    // Only the chosen account goes, also when others share its name.
    session_.accounts.remove_at(index);
    // Only the current row is taken out of the list and freed; the list is not refilled.
    delete User_RzListBox->takeItem(User_RzListBox->currentRow());
    // When only one account is left, both "Edit..." and "Delete..." are turned off.
    if (session_.accounts.count() == 1) {
        Edit_RzBitBtn->setEnabled(false);
        Del_RzBitBtn->setEnabled(false);
    }
    // The file is saved after each deletion; a failure is shown in a box over this window.
    save_file();
}

void TAut_MainForm::Add_RzBitBtnClick()
{
    close();
}

void TAut_MainForm::write_created_file()
{
    // Returns at once when no created file is waiting to be written.
    if (!session_.accounts.creation_pending())
        return;
    QString error;
    if (!session_.accounts.write_created_file(session_.logged_user.login_mode, &error))
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop);
}

void TAut_MainForm::Timer1Timer()
{
    // A file made at start is written once the hashes of its passwords are done, by the
    // start-up log-in at the latest.
    if (session_.accounts.hashes_ready())
        write_created_file();
    // Until the shell supplies ready_ and it returns true, the timer keeps ticking. The created
    // file is then written before the log-in request, the timer stops, and startup_login_due is
    // emitted only once.
    if (!ready_ || !ready_())
        return;
    write_created_file();
    Timer1->set_enabled(false);
    emit startup_login_due();
}

void TAut_MainForm::apply_account_edit(const account_edit_s& edit)
{
    // If the edit is refused, nothing changes and nothing is saved.
    if (!session_.accounts.apply_edit(edit))
        return;
    if (edit.is_new) {
        // A new account is appended as a single row built from the last account; an edited account
        // refills the whole list instead.
        User_RzListBox->addItem(AccountList::list_entry(session_.accounts.accounts().back()));
    } else {
        refill_list();
    }
    // The editor switches the log-in on, never off (the file carries it at once).
    if (session_.accounts.login_required())
        session_.logged_user.login_mode = 1;
    save_file();
    // "Delete..." is turned off after every edit, while "Edit..." keeps its state.
    Del_RzBitBtn->setEnabled(false);
}
