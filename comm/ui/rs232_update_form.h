#pragma once
// "DSP Update" (the shell's `RS232_Update_Form`, opened by the hidden "DSP Update" item): its
// one button chooses a DSP code file and sends that file through the DSP code update; port
// probing starts again when the update has ended.
#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class LinkSession;
class PortScanner;
class DspCodeUpdate;

class TRS232_Update_Form : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TRS232_Update_Form(LinkSession& link, QWidget* parent = nullptr);
    ~TRS232_Update_Form() override;

    // "DSP UPdate": the chosen file is read, converted and sent.
    void RzBitBtn1Click();
    DspCodeUpdate& update() { return *update_; }

    // OpenDialog1: the chosen path, or empty (tests put their own chooser here).
    std::function<QString()> OpenDialog1;
    QPushButton* RzBitBtn1;

private:
    PortScanner& ports_; // probing goes on after the update
    std::unique_ptr<DspCodeUpdate> update_;
};
