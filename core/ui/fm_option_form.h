#pragma once
// "Options": the processor's auto-save interval, its flash-save count and the preset-control
// pins, on two tabs (the shell's `Fm_option`, made once at start). The window forwards its
// buttons and fields to the device-options model (comm/device_options.h), which reads and
// writes the processor's words over the link, and shows the model's texts and messages.
#include <QWidget>

class DeviceOptions;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class LinkSession;

class TFm_option : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TFm_option(LinkSession& link, QWidget* parent = nullptr);
    ~TFm_option() override;

    // The requests and replies (`option_request_state` and Timer1 live there).
    DeviceOptions& options() { return *options_; }

    // Handlers.
    void RzPC_optionChange(int index);
    void Save_btnClick();
    void CheckBox1Click();
    void ExitClick() { close(); }
    void RzCB_set_controlClick();
    void RzBtn_setClick();
    void RzButton1Click();

    QTabWidget* RzPC_option;
    QWidget *TS_preset, *TS_autosave;
    // "Logic Settings"
    QGroupBox *RzGroupBox1, *RzGroupBox2;
    QCheckBox* RzCB_set_control;
    QLabel *RzLabel1, *RzLabel2, *RzLb_status;
    QSpinBox *RzSE_hi_pin, *RzSE_low_pin;
    QPushButton *RzBtn_set, *RzButton1;
    // "AutoSave Options"
    QGroupBox *RzGroupBox3, *RzGroupBox4, *RzGroupBox5;
    QLabel *Lab_times, *Label1, *Label2, *Status_lab;
    QLineEdit* Set_edit;
    QCheckBox* CheckBox1;
    QPushButton *Exit, *Save_btn;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    DeviceOptions* options_;
};
