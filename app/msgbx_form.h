#pragma once
// The status dialog: a small non-modal box with a message and one of three button sets,
// through which the link asks its questions. At most one exists at a time; the shell's
// StatusDialogOwner opens it and answers what its buttons ask.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class DialogKeys;
class QLabel;
class QPushButton;
class StatusDialogOwner;

// Status dialog types (button sets).
constexpr int kStatusCancelDisconnect = 0;      // Disconnect, Cancel
constexpr int kStatusRetrieveOverwrite = 1;     // Retrieve, Overwrite, Cancel
constexpr int kStatusStoreDisconnect = 2;       // Store, Disconnect

class TMSGBX_Form : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 25;

    // The host outlives the dialog (it frees an open one when it goes).
    explicit TMSGBX_Form(StatusDialogOwner& host, QWidget* parent = nullptr);
    ~TMSGBX_Form() override;

    // Sets caption and message, sizes the dialog and creates the buttons of `type`.
    void build(const QString& caption, const QString& message, int type);

    void on_cancel();
    void on_disconnect();
    void on_overwrite();
    void on_retrieve();

    QLabel* RzLabel1;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* add_button(const QString& caption, int image, int left, void (TMSGBX_Form::*handler)());

    StatusDialogOwner& host_;
    DialogKeys* keys_ = nullptr;
    int type_ = -1;
    bool decided_ = false; // a button chose (closing the offer otherwise is Cancel)
};

// What the status dialog's buttons ask of the link and the design. In this base each does
// nothing (or fails, or answers off line); the subsystem that owns an operation overrides it.
class StatusDialogHooks {
public:
    virtual ~StatusDialogHooks() = default;
    // TConnect_Form::off_RzBitBtnClick: go off line.
    virtual void go_off_line() {}
    // on_overwrite steps 2-4: set up the store window and store the open preset.
    virtual void store_open_preset() {}
    // reverse_dsp_table / reverse_mcu_table: rebuild the open preset from the uploaded tables.
    virtual bool reverse_dsp_table() { return false; }
    virtual bool reverse_mcu_table() { return false; }
    // After a successful rebuild: on line again, LED and link pane, display list resent.
    virtual void resume_on_line_after_retrieve() {}
    // FormClose: last_ack_status := 0.
    virtual void clear_last_ack_status() {}
    // Whether the program is on line (the Disconnect button of the off-line warning).
    virtual bool device_on_line() const { return false; }
    // The rebuild from the processor's tables runs (set around the retrieve).
    virtual void set_retrieving(bool /*on*/) {}
};

// The program's status dialog: opens it, keeps whether one is open, and hands its buttons'
// questions to the seams it is given. The shell owns one for the run and connects its signals
// to the status and preset windows.
class StatusDialogOwner : public QObject {
    Q_OBJECT
public:
    StatusDialogOwner() = default;
    // Frees an open dialog.
    ~StatusDialogOwner() override;

    // 1 from the dialog's construction until it closes.
    uint8_t status_dialog_open = 0;

    // Opens the status dialog; while one is open it is only brought to the front, keeping its
    // caption, message and buttons.
    void rs232_status_dialog(const QString& caption, const QString& message, int type);
    // The open status dialog, or null.
    TMSGBX_Form* status_dialog() const;

    // What the buttons ask; null puts back the base, which does nothing. The seams outlive
    // their use here.
    void set_seams(StatusDialogHooks* seams) { seams_ = seams ? seams : &none_; }
    StatusDialogHooks& seams() { return *seams_; }

signals:
    // A line for the status log.
    void log_line(const QString& text);
    // Store or retrieve was chosen: the preset window's slot selector is enabled again.
    void preset_selector_released();
    // A dialog was made and is about to show (the shell translates it).
    void dialog_made(QWidget* dialog);

private:
    StatusDialogHooks none_;
    StatusDialogHooks* seams_ = &none_;
    QPointer<TMSGBX_Form> dialog_;
};
