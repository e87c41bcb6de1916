#pragma once
// "Version Check" (the shell's `GetVer_Form`, made once at start, centred on the desktop): the
// versions this build works with beside the ones the processor reports. "Check" runs the
// check model (comm/version_check.h); the window shows its texts, draws the processor's
// fields that differ in red and shows its messages.
#include "comm/link_sync.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class LinkSession;
class VersionCheck;

class TGetVer_Form : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TGetVer_Form(LinkSession& link, QWidget* parent = nullptr);
    ~TGetVer_Form() override;

    VersionCheck& check() { return *check_; }

    // "Check".
    void RzBitBtn1Click();

    // The field of the "Current" column for a row of the version table (0 "Control Ver."
    // .. 6 "Power Board"), and of the "Compatible" column.
    QLineEdit* current_field(int row) const { return current_[size_t(row)]; }
    QLineEdit* compatible_field(int row) const { return compatible_[size_t(row)]; }

    QGroupBox *RzGroupBox1, *RzGroupBox2, *RzGroupBox3, *RzGroupBox4, *RzGroupBox5, *RzGroupBox6;
    // Compatible: RzEdit1 "AP Ver.", RzEdit2..RzEdit8; current: RzEdit9 "AP Ver.", RzEdit10..RzEdit16.
    std::array<QLineEdit*, 16> RzEdit{};
    QWidget* RzPanel1;
    QPushButton* RzBitBtn1;

private:
    void show_current_versions();

    VersionCheck* check_;
    std::array<QLineEdit*, kVersionRows> compatible_{};
    std::array<QLineEdit*, kVersionRows> current_{};
};
