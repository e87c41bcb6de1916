#pragma once
// The firmware update window of either hardware variant (the shell's `MCU_std_fm` or
// `Update_form`): Step 1 sends the DSP code file over the main link (DspCodeUpdate), Step 2
// writes the MCU file through the loader (McuUpdate); "Clear MCU Data" opens it in the
// clear-data mode with Step 2 only. The variant decides the default MCU files, the target
// of a file chosen by name and the names of Step 2's controls.
#include "comm/dsp_code_update.h"
#include "comm/firmware_files.h"
#include "comm/mcu_update.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class LinkSession;
class PortScanner;

namespace platform {
class ClockTimer;
}

constexpr int kDspProgressMs = 400;

class FirmwareUpdateWindow : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    FirmwareUpdateWindow(LinkSession& link, FirmwareTarget own, QWidget* parent = nullptr);
    ~FirmwareUpdateWindow() override;

    // Handlers.
    void dsp_load_btnClick();
    void dsp_update_btnClick();
    void mcu_load_btnClick();
    void mcu_update_btnClick();
    void wait_timerTimer();

    void set_clear_mode();
    void set_normal_mode();
    // Back to idle: the loader port closed, probing on again, controls enabled, the mode's
    // default file (unless a device was refused).
    void reset_update();
    void enable_controls(bool on);
    // The main window's "Update " item clears a refusal before it reopens the window.
    void clear_refusal() { update_refused = false; }

    DspCodeUpdate& dsp_update() { return *dsp_update_; }
    McuUpdate& mcu_update() { return *mcu_update_; }
    const firmware_variant_s& variant() const { return variant_; }

    // Whether the logged-in user may update the firmware (unset: may). Without it the window
    // closes when it shows and starts no update.
    std::function<bool()> update_permitted;

    // OpenDialog1: the chosen path, or empty (tests put their own chooser here).
    std::function<QString()> OpenDialog1;

    QGroupBox *RzGroupBox3, *RzGroupBox4, *GroupBox2;
    QLabel *label, *Label3, *RzLabel1, *Label4;
    QLineEdit* RzEdit1;
    QLineEdit* mcu_file_edit;      // RzEdit2_mcu / RzEdit_advan
    QPushButton *dsp_load_btn, *dsp_update_btn;
    QPushButton* mcu_load_btn;     // mcu_load_btn / RB_load_Adv
    QPushButton* mcu_update_btn;   // mcu_update_btn / RB_adv_update
    QProgressBar *ProgressBar1, *ProgressBar2;
    platform::ClockTimer* wait_timer;

    bool dsp_done = false;
    bool clear_mode = false;
    bool update_refused = false;
    bool file_parsed = false;
    FirmwareTarget firmware_target;
    QString mcu_file_path;
    QString mcu_clear_file_path;
    std::vector<firmware_segment_s> segments;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mcu_update_ended(McuUpdateEnd end, const QString& text, bool error);
    void use_default_file(bool clear);
    // False, and the window closed, for a user who may not update the firmware.
    bool permitted();
    QString& current_file() { return clear_mode ? mcu_clear_file_path : mcu_file_path; }

    LinkSession& link_;
    PortScanner& ports_;
    const firmware_variant_s& variant_;
    std::unique_ptr<DspCodeUpdate> dsp_update_;
    std::unique_ptr<SerialLoaderLine> loader_port_;
    std::unique_ptr<McuUpdate> mcu_update_;
    bool closing_for_failure_ = false;
};
