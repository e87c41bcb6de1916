#pragma once
// The status dialog: a small non-modal box with a message and one of three button sets,
// through which the link asks its questions. At most one exists at a time.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

// Status dialog types (button sets).
constexpr int kStatusCancelDisconnect = 0;      // Disconnect, Cancel
constexpr int kStatusRetrieveOverwrite = 1;     // Retrieve, Overwrite, Cancel
constexpr int kStatusStoreDisconnect = 2;       // Store, Disconnect

class TMSGBX_Form : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 25;

    explicit TMSGBX_Form(QWidget* parent = nullptr);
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
};

// 1 from the dialog's construction until it closes.
extern uint8_t status_dialog_open;

// Opens the status dialog; while one is open it is only brought to the front, keeping its
// caption, message and buttons.
void rs232_status_dialog(const QString& caption, const QString& message, int type);

// The open status dialog, or null.
TMSGBX_Form* status_dialog();

// What the dialog's buttons ask of the link and the design. Each does nothing (or fails)
// until the subsystem that owns the operation installs it.
struct StatusDialogSeams {
    // TConnect_Form::off_RzBitBtnClick: go off line.
    std::function<void()> go_off_line;
    // on_overwrite steps 2-4: set up the store window and store the open preset.
    std::function<void()> store_open_preset;
    // reverse_dsp_table / reverse_mcu_table: rebuild the open preset from the uploaded tables.
    std::function<bool()> reverse_dsp_table;
    std::function<bool()> reverse_mcu_table;
    // After a successful rebuild: on line again, LED and link pane, display list resent.
    std::function<void()> resume_on_line_after_retrieve;
    // FormClose: last_ack_status := 0.
    std::function<void()> clear_last_ack_status;
    // Whether the program is on line (the Disconnect button of the off-line warning).
    std::function<bool()> device_on_line;
    // The rebuild from the processor's tables runs (set around the retrieve).
    std::function<void(bool)> set_retrieving;
};
StatusDialogSeams& status_dialog_seams();
