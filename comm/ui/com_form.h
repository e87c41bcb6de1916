#pragma once
// "Communication": the hidden link window (global instance `COM_Form`). It owns the
// protocol port `Series_Comm`, the power port `Connect_Comm`, the probe's own port and the
// link timers, and drives the frame engine, the port list and the probe with them. Its
// controls are for diagnosis only.
#include "comm/frame_engine.h"
#include "comm/port_probe.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class SerialPort;
class VclTimer;
} // namespace platform

// A lamp of the "System State Flag" panel: type 1 normal colour, type 2 failure colour.
class TLinkLed : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLed(const QString& caption, QWidget* parent = nullptr);
    void set_lit(bool on);
    bool lit() const { return lit_; }
    void set_type(int type);
    int type() const { return type_; }

private:
    void repaint_lamp();
    bool lit_ = false;
    int type_ = 1;
};

class TCOM_Form : public QWidget, private LinkHost {
    Q_OBJECT
public:
    explicit TCOM_Form(QWidget* parent = nullptr);
    ~TCOM_Form() override;

    // Tests set this before construction: timers then run only when tick() is called.
    static bool start_with_manual_clock;
    void set_manual_clock(bool manual) { manual_clock_ = manual; }
    bool manual_clock() const { return manual_clock_; }
    // Runs one expiry of an enabled timer (in either clock mode); false when it is stopped.
    bool tick(platform::VclTimer* timer);

    FrameEngine& engine() { return engine_; }

    // --- link engine steps
    void transmit_next() { engine_.transmit_next(); }
    void Tx_WitchTimer() { engine_.on_transmit_timer(); }
    void Timer_200msTimer() { engine_.on_keepalive_timer(); }
    void Writ_TimerTimer() { engine_.on_ack_timeout(); }
    void Series_CommRxChar(const QByteArray& bytes);
    void reset_off_line();
    void log_line(const QString& text);

    // --- ports and probing
    void enumerate_ports(QStringList& list);
    void update_port_list();
    void start_probe(int node);
    void Connect_TimerTimer();
    void Test_TimerTimer();
    void FormCreate();
    void close_probe();
    PortList port_list;
    int port_count = 0;
    int probe_port = -1;
    ProbeParser probe;
    int probe_ticks = 0;
    int probe_tick_limit = 20;
    bool scan_active = false;
    int scan_port = -1;
    // Marks the port of Series_Comm as on line (or not) in the port list.
    void mark_series_port(bool on_line);

    // --- parameter writes
    int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values);
    int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values);

    // --- log files
    bool save_frame_log();
    bool save_connect_memo();
    QStringList frame_log_lines;

    // Components and timers.
    platform::SerialPort* Series_Comm;
    platform::SerialPort* Connect_Comm;
    platform::SerialPort* probe_handle;
    platform::VclTimer* Tx_Witch;
    platform::VclTimer* Writ_Timer;
    platform::VclTimer* Timer_200ms;
    platform::VclTimer* Connect_Timer;
    platform::VclTimer* Test_Timer;
    platform::VclTimer* cmdwait;
    platform::VclTimer* AdrTimer;
    platform::VclTimer* ReStore_Timer;
    platform::VclTimer* third_party_Timer;
    platform::VclTimer* Preset_All_Timer;

    // Controls.
    QPlainTextEdit* Connect_Memo;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo3;
    QPlainTextEdit* RX_Even_Memo;
    QPlainTextEdit* frame_log_view;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* RzCheckBox1;
    QCheckBox* RzCheckBox2;
    QPushButton *Button1, *Button2, *Button3, *Button6, *Button8, *Button20, *Button21;
    QPushButton *RzButton1, *RzButton2, *RzButton3, *RzButton4, *RzButton5, *RzButton6, *RzButton8, *RzButton9;
    QPushButton *RzButton10, *RzButton11, *Save_CMD_RzBtn, *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;
    QSpinBox* RzSpinEdit1;
    QLineEdit *Edit_mcuread, *Edit_mcuwrite, *Edit_mcuwrite_data, *RzEdit1;
    QLabel *Label14, *Label16;
    TLinkLed *On_LineLed, *DSP_CFGLed, *MCU_CFGLed, *DSP_UPLed, *MCU_UPLed;
    int frame_log_row = 0;
    int test_range = 50;
    int test_counter = 0;

private:
    // LinkHost
    void link_write(const QByteArray& bytes) override;
    void link_timer(LinkTimer timer, bool on) override;
    void link_log(const QString& line) override;
    void link_on_line() override;
    void link_no_preset_notice() override;
    void link_failed() override;
    void link_closed(uint8_t status) override;
    void link_ack_echo(uint8_t echo, uint8_t status) override;
    void link_dispatch(const QByteArray& record) override;

    void build_controls();
    void bind(platform::VclTimer* t, void (TCOM_Form::*handler)());
    void close_series_and_reset();
    void show_buffers();
    void dump_port_list();
    void vr_request(uint8_t a, uint8_t b, const char* label);

    FrameEngine engine_;
    bool manual_clock_ = false;
    bool in_manual_tick_ = false;
    bool first_reset_done_ = false;
};

extern TCOM_Form* COM_Form;

// Stops the probe timers, closes the probe's port and the power port, disables the
// connect window's port combo (connect paths and the end of a DSP code update).
void rs232_stop_probing();
