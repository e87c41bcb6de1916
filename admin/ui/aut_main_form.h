#pragma once
// User Management (the shell's `Aut_MainForm`): created once at start, it loads the account
// file (or creates the built-in accounts), lists the visible accounts, opens account editors
// for "New..." and "Edit...", deletes the chosen account, and writes the file after every
// change and when it goes at the end of the run. Its 100 ms timer asks once for the start-up
// log-in as soon as the shell says the program is showing.
#include "admin/accounts.h"

#include <QWidget>

#include <functional>

class UserSession;
class QListWidget;
class QPushButton;

namespace platform {
class ClockTimer;
}

class TAut_MainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;

    // Loads or creates the account file of the program folder into the session's list; a
    // file that cannot be used is named in a message box. A file it creates is written by
    // Timer1 once its hashes are done (they are made on worker threads meanwhile).
    explicit TAut_MainForm(UserSession& session, QWidget* parent = nullptr);
    // Writes the file.
    ~TAut_MainForm() override;

    UserSession& session() { return session_; }

    // The list box follows the account list again.
    void refill_list();
    // Steps of the account editor's "OK" after its checks: the change, the list, the file, the
    // log-in mode, "Delete..." disabled.
    void apply_account_edit(const account_edit_s& edit);

    void User_RzListBoxMouseUp();
    void New_RzBitBtnClick();
    void Edit_RzBitBtnClick();
    void Del_RzBitBtnClick();
    void Add_RzBitBtnClick();
    // Writes a created file whose hashes are done; asks for the start-up log-in once `ready`
    // holds (the file written first), then stops.
    void Timer1Timer();
    // Whether the main and status windows show (the shell's); until set the timer waits.
    void set_login_ready(std::function<bool()> ready) { ready_ = std::move(ready); }

    QListWidget* User_RzListBox;
    QPushButton* New_RzBitBtn;
    QPushButton* Edit_RzBitBtn;
    QPushButton* Del_RzBitBtn;
    QPushButton* Add_RzBitBtn;
    platform::ClockTimer* Timer1;

signals:
    // The start-up log-in is due (apply_user_rights with the start-up code).
    void startup_login_due();
    // An account editor was made and is about to show (the shell translates it).
    void editor_made(QWidget* editor);

private:
    // The account of the selected entry, or -1.
    int selected_account() const;
    void save_file();
    // The file created at start, when it is still to be written (a failure in a box).
    void write_created_file();

    UserSession& session_;
    std::function<bool()> ready_;
};
