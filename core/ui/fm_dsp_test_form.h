#pragma once
// "Dsp test": the DSP test window (the shell's `Fm_dsp_test`, made hidden at start; no command
// of the program shows it). "Go" sweeps up to three whole-word DSP variables of the open design
// through their ranges, one odometer step per tick of Tm_write, while a fourth DSP address is
// read back after every step; the sweep stops when it has run through, when "Stop" is pressed,
// or when the watched value leaves the ticked limits. While it runs, the DSP words read back
// come here (dsp_test_running). The sweep is core/dsp_sweep.h; every call to the link is in the
// "link" part of the .cpp.
#include "core/dsp_sweep.h"

#include <QWidget>

#include <array>

class DesignContext;
class DesignWindowTable;
class ParameterOutput;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class AddressAccess;
class LinkSession;
class TDSPDForm;

namespace platform {
class ClockTimer;
}

// The objects the window works on; each may be null in a test that builds part of the program.
struct fm_dsp_test_links_s {
    DesignContext* context = nullptr;
    DesignWindowTable* design_windows = nullptr;
    ParameterOutput* output = nullptr; // sends a stepped row to the processor
    LinkSession* link = nullptr;
};

class TFm_dsp_test : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWriteIntervalMs = 50;

    explicit TFm_dsp_test(const fm_dsp_test_links_s& links = {}, QWidget* parent = nullptr);
    ~TFm_dsp_test() override;

    // "Go": reads the fields (a field that does not hold a sensible value is refused with a
    // message and nothing starts); with a single-processor design open, finds the variables'
    // rows, sets them to their minimums and starts Tm_write.
    void Button1Click();
    // "Stop".
    void Button2Click();
    // One sweep step: the stepped rows are sent and shown, the watched address is read.
    void Tm_writeTimer();
    // A value of the watched address was stored in its row: the limits are tested and the
    // value shown.
    void check_read_value();

    // The rows found by "Go" (-1 none) and the sweep.
    int variable_row(int v) const { return rows_[static_cast<size_t>(v)]; }
    int read_row() const { return read_row_; }
    const sweep_settings_s& settings() const { return settings_; }
    const DspSweep& sweep() const { return sweep_; }

    std::array<QLineEdit*, kSweepVariables> Edit_addr, Edit_min, Edit_max, Edit_step;
    std::array<QLabel*, kSweepVariables> Lb_value_write;
    QLineEdit *Edit_tm_interval, *Edit_addr_read, *Edit_chk_max, *Edit_chk_min;
    QLabel* Lb_value_read;
    QCheckBox *CB_max, *CB_min;
    QPushButton *Button1, *Button2;
    platform::ClockTimer* Tm_write;

private:
    TDSPDForm* design_window() const;
    void set_running(bool on);

    // ---- link: the only calls to the link
    void link_read_watched_address();
    void connect_link();

    fm_dsp_test_links_s links_;
    AddressAccess* access_ = nullptr; // the link's DSP read-back, taken once
    sweep_settings_s settings_;
    DspSweep sweep_;
    std::array<int, kSweepVariables> rows_{-1, -1, -1};
    int read_row_ = -1;
};
