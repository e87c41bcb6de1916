#pragma once
// "VR Calibration" (the shell's `RS232_adj_Fm`, made once at start; a small tool window that
// stays on top, centred on the screen): the analogue input number, "Minimum", "Maximum" and
// "Save", and a log. The buttons go to the calibration model (comm/vr_calibration.h), which
// sends the requests; the window follows its signals.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class LinkSession;
class VrCalibration;

class TRS232_adj_Fm : public QWidget {
    Q_OBJECT
public:
    // Registers the window's request-queue client with the link; save_slot is the main
    // window's client, through which "Save" goes (-1: none). The link outlives the window.
    TRS232_adj_Fm(LinkSession& link, int save_slot, QWidget* parent = nullptr);
    ~TRS232_adj_Fm() override;

    VrCalibration& calibration() { return *calibration_; }

    // "Minimum", "Maximum", "Save".
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    // The main window's client answered "Save": the three buttons are enabled again.
    void save_request_ended();

    QLabel* RzLabel6;
    QSpinBox* RzSpinEdit1;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;
    QPlainTextEdit* RzMemo1;

private:
    VrCalibration* calibration_;
};
