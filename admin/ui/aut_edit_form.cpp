// The "Account Properties" window (TAut_EditForm).
#include "admin/ui/aut_edit_form.h"
#include "admin/account_file.h"

#include "admin/ath_state.h"
#include "admin/ui/aut_main_form.h"
#include "core/ui/dialog_keys.h"
#include "core/ui/text_entry.h"
#include "core/ui/text_room.h"
#include "designer/masked_edit.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/native_files.h"
#include "platform/text8.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Fixed size of the editor's client area. OK and Cancel are placed from its right edge, so a
// change of width moves them: with 472 and 90-wide buttons, OK sits at x = 472 - 2 * (90 + 8) =
// 276 and Cancel at 472 - 90 - 8 = 374.
constexpr int kClientWidth = 472;
constexpr int kClientHeight = 336;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

QGroupBox* group(QWidget* parent, const char* name, const QString& title, const QRect& r)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(r);
    return g;
}

QPushButton* push(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    return b;
}

// The user's linked file is kept as the bytes of its path.
QString linked_path(const QByteArray& bytes) { return platform::path_from_bytes(bytes); }
} // namespace

// The start-up instance has no session and no user window, so OK_RzBitBtnClick returns at once. It
// is not marked to delete on close.
TAut_EditForm::TAut_EditForm(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    build();
}

// Parented to the user-management window as a dialog. WA_DeleteOnClose frees the editor whenever
// it closes, by OK or by Cancel.
TAut_EditForm::TAut_EditForm(UserSession& session, TAut_MainForm& users)
    : QWidget(&users, Qt::Dialog), session_(&session), users_(&users)
{
    setAttribute(Qt::WA_DeleteOnClose);
    build();
}

void TAut_EditForm::build()
{
    // "Aut_EditForm" is the object name that the rights pass lists under UserManage1, so the
    // editor is closed when the user-management item is disabled.
    setObjectName(QStringLiteral("Aut_EditForm"));
    setWindowTitle(QStringLiteral("Account Properties"));
    setFont(platform::designed_font(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(kClientWidth, kClientHeight);

    Name_GroupBox = group(this, "Name_GroupBox", QStringLiteral("Name"), QRect(8, 8, 190, 52));
    Name_RzEdit = new QLineEdit(Name_GroupBox);
    Name_RzEdit->setObjectName(QStringLiteral("Name_RzEdit"));
    Name_RzEdit->setGeometry(10, 20, 170, 22);

    Password_GroupBox = group(this, "Password_GroupBox", QStringLiteral("Password"), QRect(8, 66, 190, 82));
    PW1_RMEdit = make_masked_edit(Password_GroupBox, QStringLiteral("PW1_RMEdit"));
    PW1_RMEdit->setGeometry(10, 20, 170, 22);
    PW2_RMEdit = make_masked_edit(Password_GroupBox, QStringLiteral("PW2_RMEdit"));
    PW2_RMEdit->setGeometry(10, 50, 170, 22);

    Access_GroupBox = group(this, "Access_GroupBox", QStringLiteral("Set Access Privileges"), QRect(8, 154, 190, 90));
    RzBitBtn2 = push(Access_GroupBox, "RzBitBtn2", QStringLiteral("Operator"), QRect(10, 22, 82, kButtonHeight));
    RzBitBtn3 = push(Access_GroupBox, "RzBitBtn3", QStringLiteral("Technician"), QRect(98, 22, 82, kButtonHeight));
    RzBitBtn4 = push(Access_GroupBox, "RzBitBtn4", QStringLiteral("Supervisor"), QRect(10, 54, 82, kButtonHeight));
    RzBitBtn5 = push(Access_GroupBox, "RzBitBtn5", QStringLiteral("Designer"), QRect(98, 54, 82, kButtonHeight));
    // The role buttons keep room for longer translations of the two that show (the group has
    // room for them).
    const int role_width = std::max({82, button_room(RzBitBtn2), button_room(RzBitBtn5)});
    // All four role buttons take the widest width, so the two columns line up.
    for (QPushButton* b : {RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5})
        b->resize(role_width, kButtonHeight);
    // The second column starts 6 pixels after the first column's width. With role_width 82 this
    // gives x = 10 + 82 + 6 = 98, the designed position.
    RzBitBtn3->move(RzBitBtn2->x() + role_width + 6, RzBitBtn3->y());
    RzBitBtn5->move(RzBitBtn4->x() + role_width + 6, RzBitBtn5->y());
    // Technician and Supervisor are hidden and also disabled, so only Operator and Designer can
    // set a role.
    for (QPushButton* hidden : {RzBitBtn3, RzBitBtn4}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }

    UP_Set = group(this, "UP_Set", QStringLiteral("User Privileges"), QRect(200, 8, 264, 236));
    auto* items = new QVBoxLayout(UP_Set);
    items->setContentsMargins(4, 6, 2, 6);
    items->setSpacing(0);
    const auto& captions = privilege_captions();
    // One check box per rights bit, where item i is bit i. Each box reports its own index to
    // UP_SetChange, which keeps working_rights_ in step with the boxes.
    for (int i = 0; i < kPrivilegeItems; ++i) {
        // "&&" of the caption shows one "&".
        auto* c = new QCheckBox(QString::fromLatin1(captions[static_cast<size_t>(i)]), UP_Set);
        items->addWidget(c);
        UP_Set_items[static_cast<size_t>(i)] = c;
        connect(c, &QCheckBox::toggled, this, [this, i](bool on) { UP_SetChange(i, on); });
    }
    // The group is disabled, so the boxes only display the word. Rights change through the role
    // buttons: set_privilege_checks calls setChecked, whose toggled signal reaches UP_SetChange.
    UP_Set->setEnabled(false);

    File_GroupBox = group(this, "File_GroupBox", QStringLiteral("Select the file you wish to assign properties to :"),
                          QRect(8, 250, 456, 50));
    FPRzEdit = new QLineEdit(File_GroupBox);
    FPRzEdit->setObjectName(QStringLiteral("FPRzEdit"));
    FPRzEdit->setGeometry(10, 20, 340, 22);
    RzBitBtn1 = push(File_GroupBox, "RzBitBtn1", QStringLiteral("Browse"), QRect(358, 19, kButtonWidth, kButtonHeight));

    OK_RzBitBtn = push(this, "OK_RzBitBtn", QStringLiteral("OK"),
                       QRect(kClientWidth - 2 * (kButtonWidth + 8), 306, kButtonWidth, kButtonHeight));
    Cancel_RzBitBtn = push(this, "Cancel_RzBitBtn", QStringLiteral("Cancel"),
                           QRect(kClientWidth - kButtonWidth - 8, 306, kButtonWidth, kButtonHeight));
    new DialogKeys(*this, OK_RzBitBtn, Cancel_RzBitBtn);
    // Edit1 is never shown. It holds the working word as hex text, written by UP_SetChange.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setVisible(false);

    // The file chooser is kept in a std::function, so it can be replaced. RzBitBtn1Click calls
    // whatever is set here.
    browse_dialog = [this] {
        return platform::choose_file(platform::FileChoice::open, this, QString(), QStringLiteral("PRESET MANAGER (*.opm)"));
    };
    // Each role button writes its fixed word into the checks and names the role in the title. For
    // example, Operator 138 = 128 + 8 + 2 checks items 1, 3 and 7, and Designer 2047 checks all
    // eleven.
    connect(RzBitBtn2, &QPushButton::clicked, this,
            [this] { role_button_click(kOperatorRights, QStringLiteral("Operator")); });
    connect(RzBitBtn3, &QPushButton::clicked, this,
            [this] { role_button_click(kTechnicianRights, QStringLiteral("Technician")); });
    connect(RzBitBtn4, &QPushButton::clicked, this,
            [this] { role_button_click(kSupervisorRights, QStringLiteral("Supervisor")); });
    connect(RzBitBtn5, &QPushButton::clicked, this,
            [this] { role_button_click(kDesignerRights, QStringLiteral("Designer")); });
    connect(RzBitBtn1, &QPushButton::clicked, this, &TAut_EditForm::RzBitBtn1Click);
    connect(OK_RzBitBtn, &QPushButton::clicked, this, &TAut_EditForm::OK_RzBitBtnClick);
    connect(Cancel_RzBitBtn, &QPushButton::clicked, this, &TAut_EditForm::Cancel_RzBitBtnClick);
}

// Disabling the name marks the editor as editing an existing account: OK reads isEnabled() as
// is_new.
void TAut_EditForm::open_account(const account_s& account)
{
    Name_RzEdit->setText(platform::from_8bit(account.name));
    Name_RzEdit->setEnabled(false);
    FPRzEdit->setText(linked_path(account.linked_file));
    // Starting from zero, the toggles fired by set_privilege_checks build the working word. When
    // all boxes start unchecked, as in a new editor, it ends equal to account.rights.
    working_rights_ = 0;
    set_privilege_checks(account.rights);
    // The bytes are compared exactly, so only "administrator" in lower case gets its rights fixed,
    // with the check group and all four role buttons disabled.
    if (account.name == "administrator") {
        UP_Set->setEnabled(false);
        for (QPushButton* b : {RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5})
            b->setEnabled(false);
    }
}

void TAut_EditForm::set_privilege_checks(int32_t word)
{
    // Only bits 0 to 10 are read, so higher bits of the word check nothing. Word 138 checks items
    // 1, 3 and 7 and clears the rest.
    for (int i = 0; i < kPrivilegeItems; ++i)
        UP_Set_items[static_cast<size_t>(i)]->setChecked((word & (1 << i)) != 0);
}

void TAut_EditForm::UP_SetChange(int index, bool checked)
{
    // The bit is added or subtracted, not OR-ed or masked. This relies on toggled firing only on a
    // real change, so each bit is counted once. Edit1 then shows, for example, 138 as "0000008A".
    if (checked)
        working_rights_ += 1 << index;
    else
        working_rights_ -= 1 << index;
    Edit1->setText(QStringLiteral("%1").arg(static_cast<uint32_t>(working_rights_), 8, 16, QLatin1Char('0')).toUpper());
}

// The working word comes from the toggles that set_privilege_checks fires, not from the word
// argument itself.
void TAut_EditForm::role_button_click(int32_t word, const QString& role)
{
    set_privilege_checks(word);
    setWindowTitle(QStringLiteral("Account Properties - ") + role);
}

void TAut_EditForm::RzBitBtn1Click()
{
    // An empty path, from a cancelled chooser or no chooser at all, leaves the linked file as it
    // was.
    const QString path = browse_dialog ? browse_dialog() : QString();
    if (!path.isEmpty())
        FPRzEdit->setText(path);
}

void TAut_EditForm::OK_RzBitBtnClick()
{
    if (!session_ || !users_)
        return;
    // The account file holds 8-bit names of at most kMaxAccountText bytes and linked files of at
    // most kMaxAccountPath bytes: a text it cannot hold is refused as typed.
    if (!accept_8bit_entry(this, QStringLiteral("User Name Check"), QStringLiteral("The user name"),
                           Name_RzEdit->text(), kMaxAccountText)
        || !accept_path_entry(this, QStringLiteral("Error"), QStringLiteral("The linked file's path"),
                              FPRzEdit->text(), kMaxAccountPath))
        return;
    // The edit is built only after both texts fit the account file's limits.
    account_edit_s edit;
    edit.is_new = Name_RzEdit->isEnabled();
    edit.name = platform::to_8bit(Name_RzEdit->text());
    edit.password1 = PW1_RMEdit->text();
    edit.password2 = PW2_RMEdit->text();
    // Rights come from the working word kept by the check toggles.
    edit.rights = working_rights_;
    edit.linked_file = platform::path_bytes(FPRzEdit->text());
    // On every refusal the editor stays open with what was typed, after its message.
    switch (session_->accounts.check_edit(edit)) {
    case account_edit_check::empty_name:
        platform::message_box(QStringLiteral("User Name Check"), QStringLiteral("You must enter a user name."),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    case account_edit_check::name_taken:
        platform::message_box(QStringLiteral("User Name Check"),
                              QStringLiteral("A user with this name already. Be a little more creative."),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    case account_edit_check::passwords_differ:
        platform::message_box(QStringLiteral("Error"),
                              QStringLiteral("The passwords entered do not match.\nPlease click 'OK' and try again."),
                              platform::MsgIcon::Warning, platform::MsgButtons::OK, this);
        return;
    case account_edit_check::too_many:
        // The file holds no more: the next start would refuse it.
        platform::message_box(QStringLiteral("User Name Check"),
                              QStringLiteral("No more accounts can be made: the account file holds at most %1 "
                                             "accounts.")
                                  .arg(kMaxAccounts),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    case account_edit_check::ok:
        break;
    }
    // Only on ok does the user-management window apply the edit. close() then frees this editor
    // through WA_DeleteOnClose.
    users_->apply_account_edit(edit);
    close();
}

void TAut_EditForm::Cancel_RzBitBtnClick()
{
    // Nothing typed is applied; the editor is freed on close.
    close();
}
