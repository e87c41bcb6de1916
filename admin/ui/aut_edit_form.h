#pragma once
// Account Properties: the account editor. One instance (the shell's `Aut_EditForm`) is made at
// start and never shown; "New..." and "Edit..." of the user-management window make one per use,
// which frees itself when it closes. The rights of an account are chosen with the role
// buttons; the "User Privileges" check group only shows them. Password fields start empty:
// left empty when an account is edited, they keep its password.
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

struct account_s;
class TAut_MainForm;
class UserSession;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TAut_EditForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPrivilegeItems = 11;

    // The start-up instance (never shown; its buttons do nothing).
    explicit TAut_EditForm(QWidget* parent = nullptr);
    // An editor of the user-management window, owned by it.
    TAut_EditForm(UserSession& session, TAut_MainForm& users);

    // Fills the editor from an existing account: its name (fixed), its linked file and its
    // rights; the check group and role buttons are disabled for "administrator".
    void open_account(const account_s& account);

    // Checks item i when bit i of the word is set, unchecks it otherwise (0 to 10).
    void set_privilege_checks(int32_t word);
    // The check group's change event: a checked item adds its bit to the working word, an
    // unchecked one takes it away; Edit1 shows the word as 8 hex digits.
    void UP_SetChange(int index, bool checked);
    int32_t working_rights() const { return working_rights_; }

    void role_button_click(int32_t word, const QString& role);
    void RzBitBtn1Click(); // "Browse"
    void OK_RzBitBtnClick();
    void Cancel_RzBitBtnClick();

    // The preset manager file chosen by "Browse" (empty: none); a file dialog by default.
    std::function<QString()> browse_dialog;

    QGroupBox* Name_GroupBox;
    QLineEdit* Name_RzEdit;
    QGroupBox* Password_GroupBox;
    QLineEdit* PW1_RMEdit;
    QLineEdit* PW2_RMEdit;
    QGroupBox* Access_GroupBox;
    QPushButton* RzBitBtn2; // "Operator"
    QPushButton* RzBitBtn3; // "Technician", hidden
    QPushButton* RzBitBtn4; // "Supervisor", hidden
    QPushButton* RzBitBtn5; // "Designer"
    QGroupBox* UP_Set;
    std::array<QCheckBox*, kPrivilegeItems> UP_Set_items{};
    QGroupBox* File_GroupBox;
    QLineEdit* FPRzEdit;
    QPushButton* RzBitBtn1;
    QPushButton* OK_RzBitBtn;
    QPushButton* Cancel_RzBitBtn;
    QLineEdit* Edit1;

private:
    void build();

    UserSession* session_ = nullptr;
    TAut_MainForm* users_ = nullptr;
    int32_t working_rights_ = 0;
};
