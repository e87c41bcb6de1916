#include "comm/ui/com_form.h"

#include "comm/address_access.h"
#include "comm/commands.h"
#include "comm/ui/connect_form.h"
#include "comm/link_state.h"
#include "comm/ui/link_ui.h"
#include "comm/request_queue.h"
#include "app/comm_hooks.h"
#include "core/design_context.h"
#include "core/ui/shell_objects.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/serial_port.h"
#include "platform/vcl_timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

TCOM_Form* COM_Form = nullptr;
bool TCOM_Form::start_with_manual_clock = false;

namespace {
constexpr int kProbeTickLimit = 20;
constexpr int kProbeTickLimitInFrame = 100;
constexpr int kFrameLogRows = 16;
constexpr int kStatusRed = 255;

int to_int(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 0);
    return ok ? v : 0;
}
} // namespace

// ---------------------------------------------------------------- lamp

TLinkLed::TLinkLed(const QString& caption, QWidget* parent) : QLabel(caption, parent) { repaint_lamp(); }

void TLinkLed::set_lit(bool on)
{
    lit_ = on;
    repaint_lamp();
}

void TLinkLed::set_type(int type)
{
    type_ = type;
    repaint_lamp();
}

void TLinkLed::repaint_lamp()
{
    const char* colour = !lit_ ? "#404040" : (type_ == 2 ? "#e02020" : "#20c020");
    setStyleSheet(QStringLiteral("QLabel { border-left: 12px solid %1; padding-left: 4px; }").arg(QLatin1String(colour)));
}

// ---------------------------------------------------------------- window

TCOM_Form::TCOM_Form(QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(*this)
{
    setObjectName(QStringLiteral("COM_Form"));
    setWindowTitle(QStringLiteral("Communication"));
    manual_clock_ = start_with_manual_clock;

    Series_Comm = new platform::SerialPort(this);
    Connect_Comm = new platform::SerialPort(this);
    probe_handle = new platform::SerialPort(this);
    Series_Comm->set_receive_handler([this](const QByteArray& b) { Series_CommRxChar(b); });

    auto make_timer = [this](const char* name, int ms) {
        auto* t = new platform::VclTimer(this, ms, false);
        t->setObjectName(QLatin1String(name));
        return t;
    };
    Tx_Witch = make_timer("Tx_Witch", kTransmitIntervalMs);
    Writ_Timer = make_timer("Writ_Timer", kAckWaitIntervalMs);
    Timer_200ms = make_timer("Timer_200ms", kKeepAliveIntervalMs);
    Connect_Timer = make_timer("Connect_Timer", 50);
    Test_Timer = make_timer("Test_Timer", 1);
    cmdwait = make_timer("cmdwait", 100);
    AdrTimer = make_timer("AdrTimer", 10);
    ReStore_Timer = make_timer("ReStore_Timer", 500);
    third_party_Timer = make_timer("third_party_Timer", 500);
    Preset_All_Timer = make_timer("Preset_All_Timer", 1000);
    bind(Tx_Witch, &TCOM_Form::Tx_WitchTimer);
    bind(Writ_Timer, &TCOM_Form::Writ_TimerTimer);
    bind(Timer_200ms, &TCOM_Form::Timer_200msTimer);
    bind(Connect_Timer, &TCOM_Form::Connect_TimerTimer);
    bind(Test_Timer, &TCOM_Form::Test_TimerTimer);
    cmdwait->set_handler([this] {
        if (!manual_clock_ || in_manual_tick_)
            rs232_supervision_tick();
    });
    AdrTimer->set_handler([this] {
        if (!manual_clock_ || in_manual_tick_)
            rs232_adr_tick();
    });

    build_controls();

    // The access layer and the handlers reach the windows through these.
    set_link_engine(&engine_);
    LinkControl& c = link_control();
    c.cmdwait = [this](bool on) { cmdwait->set_enabled(on); };
    c.adr_timer = [this](bool on) { AdrTimer->set_enabled(on); };
    c.go_on_line = [] { return Connect_Form && Connect_Form->go_on_line(Connect_Form->port_name); };
    c.go_off_line = [] {
        if (Connect_Form)
            Connect_Form->go_off_line();
    };
    c.access_trace_on = [this] { return RzCheckBox2->isChecked(); };
    c.trace = [this](const QString& l) { Connect_Memo->appendPlainText(l); };
    c.status_log = [](const QString& l) { link_ui::status_log(l); };
    c.preset_selector_enabled = [](bool on) { link_ui::set_enabled("Fm_preset", "RzCB_preset", on); };
    LinkHandlerHooks& h = link_handler_hooks();
    h.upload_led = [this](int which, bool on) { (which == 0 ? DSP_UPLed : MCU_UPLed)->set_lit(on); };
    h.connect_memo = [this](const QString& l) { Connect_Memo->appendPlainText(l); };
    h.status_log = [](const QString& l, int colour) { link_ui::status_log(l, colour); };
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) { link_handler_hooks().connection_messages = on; });
    connect(CheckBox2, &QCheckBox::toggled, this, [](bool on) { link_handler_hooks().upload_table_show = on; });

    rs232_init_ui_lock();
    rs232_clear_access_state();
    reset_off_line();
    FormCreate();
}

TCOM_Form::~TCOM_Form()
{
    AdrTimer->set_enabled(false);
    Connect_Timer->set_enabled(false);
    Test_Timer->set_enabled(false);
    close_probe();
    Series_Comm->close();
    Connect_Comm->close();
    if (link_engine() == &engine_)
        set_link_engine(nullptr);
    link_control() = LinkControl{};
    link_handler_hooks() = LinkHandlerHooks{};
    if (COM_Form == this)
        COM_Form = nullptr;
}

void TCOM_Form::bind(platform::VclTimer* t, void (TCOM_Form::*handler)())
{
    t->set_handler([this, handler] {
        if (!manual_clock_ || in_manual_tick_)
            (this->*handler)();
    });
}

bool TCOM_Form::tick(platform::VclTimer* timer)
{
    if (!timer || !timer->enabled())
        return false;
    in_manual_tick_ = true;
    timer->tick();
    in_manual_tick_ = false;
    return true;
}

void TCOM_Form::build_controls()
{
    auto* layout = new QGridLayout(this);
    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto memo = [this](QPlainTextEdit*& m, const char* name) {
        m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        return m;
    };
    auto check = [this](QCheckBox*& c, const char* name, const char* caption) {
        c = new QCheckBox(QLatin1String(caption), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    auto* flags = new QGroupBox(QStringLiteral("System State Flag"), this);
    auto* fl = new QVBoxLayout(flags);
    auto led = [&](TLinkLed*& l, const char* name, const char* caption) {
        l = new TLinkLed(QLatin1String(caption), flags);
        l->setObjectName(QLatin1String(name));
        fl->addWidget(l);
    };
    led(On_LineLed, "On_LineLed", "On line");
    led(DSP_CFGLed, "DSP_CFGLed", "DSP CFG");
    led(MCU_CFGLed, "MCU_CFGLed", "MCU CFG");
    led(DSP_UPLed, "DSP_UPLed", "DSP UPL");
    led(MCU_UPLed, "MCU_UPLed", "MCU UPL");
    layout->addWidget(flags, 0, 0, 3, 1);

    int row = 0;
    layout->addWidget(button(Button3, "Button3", "TX + RX Buffer Show"), row, 1);
    layout->addWidget(button(Button2, "Button2", "CONFIG"), row, 2);
    layout->addWidget(button(Button1, "Button1", "UPLOAD-D"), row++, 3);
    layout->addWidget(button(Button6, "Button6", "Q Info"), row, 1);
    layout->addWidget(button(RzButton4, "RzButton4", "on Top"), row, 2);
    layout->addWidget(button(Button8, "Button8", "Show Swich"), row++, 3);
    layout->addWidget(button(RzButton2, "RzButton2", "Power ON"), row, 1);
    layout->addWidget(button(RzButton3, "RzButton3", "Power OFF"), row, 2);
    layout->addWidget(button(RzButton8, "RzButton8", "ON Line"), row++, 3);
    layout->addWidget(button(RzButton9, "RzButton9", "OFF Line"), row, 1);
    layout->addWidget(button(Save_CMD_RzBtn, "Save_CMD_RzBtn", "SAVE CMD"), row, 2);
    layout->addWidget(button(RzButton1, "RzButton1", "CMD CLEAR"), row++, 3);
    layout->addWidget(button(RzButton5, "RzButton5", "Save"), row, 1);
    layout->addWidget(button(RzButton6, "RzButton6", "Clear"), row, 2);
    layout->addWidget(check(CheckBox1, "CheckBox1", "Connection messages"), row++, 3);
    layout->addWidget(check(CheckBox2, "CheckBox2", "Upload table show"), row, 1);
    layout->addWidget(check(RzCheckBox2, "RzCheckBox2", "Access check"), row, 2);
    layout->addWidget(check(RzCheckBox1, "RzCheckBox1", "Count on"), row++, 3);
    RzButton4->setCheckable(true);

    auto* vr = new QGroupBox(QStringLiteral("VR Adjust"), this);
    auto* vl = new QGridLayout(vr);
    RzSpinEdit1 = new QSpinBox(vr);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    RzSpinEdit1->setRange(0, 7);
    vl->addWidget(RzSpinEdit1, 0, 0);
    RzBitBtn1 = new QPushButton(QStringLiteral("Minimum"), vr);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Maximum"), vr);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn3 = new QPushButton(QStringLiteral("Save"), vr);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    vl->addWidget(RzBitBtn1, 0, 1);
    vl->addWidget(RzBitBtn2, 0, 2);
    vl->addWidget(RzBitBtn3, 0, 3);
    layout->addWidget(vr, row++, 1, 1, 3);

    auto edit = [this](QLineEdit*& e, const char* name, const char* text) {
        e = new QLineEdit(QLatin1String(text), this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    layout->addWidget(edit(Edit_mcuread, "Edit_mcuread", "0x1012"), row, 1);
    layout->addWidget(button(Button20, "Button20", "go"), row++, 2);
    layout->addWidget(edit(Edit_mcuwrite, "Edit_mcuwrite", "0x1012"), row, 1);
    layout->addWidget(edit(Edit_mcuwrite_data, "Edit_mcuwrite_data", "0"), row, 2);
    layout->addWidget(button(Button21, "Button21", "go"), row++, 3);
    layout->addWidget(edit(RzEdit1, "RzEdit1", "50"), row, 1);
    layout->addWidget(button(RzButton10, "RzButton10", "Range SET"), row, 2);
    Label14 = new QLabel(QStringLiteral("0032"), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    layout->addWidget(Label14, row++, 3);
    layout->addWidget(button(RzButton11, "RzButton11", "Conut reset"), row, 2);
    Label16 = new QLabel(QStringLiteral("0000"), this);
    Label16->setObjectName(QStringLiteral("Label16"));
    layout->addWidget(Label16, row++, 3);

    layout->addWidget(memo(Connect_Memo, "Connect_Memo"), row, 0, 1, 2);
    layout->addWidget(memo(frame_log_view, "frame_log_view"), row++, 2, 1, 2);
    layout->addWidget(memo(Memo2, "Memo2"), row, 0, 1, 2);
    layout->addWidget(memo(Memo3, "Memo3"), row, 2);
    layout->addWidget(memo(RX_Even_Memo, "RX_Even_Memo"), row++, 3);
    frame_log_view->setMaximumBlockCount(kFrameLogRows);

    connect(Button3, &QPushButton::clicked, this, [this] { show_buffers(); });
    connect(Button2, &QPushButton::clicked, this, [] {
        if (Connect_Form)
            Connect_Form->send_configuration();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        DSP_UPLed->set_type(1);
        MCU_UPLed->set_type(1);
        const DesignContext* design = window_objects().context;
        rs232_queue_control(engine_, 0x40, 0x01, uint8_t(design ? design->current_preset_slot : 0));
    });
    connect(Button6, &QPushButton::clicked, this, [] {
        link_ui::status_dialog(QStringLiteral("Warning"),
                               QStringLiteral("Audio structure in machine \n is different to PC software"), 1);
    });
    connect(RzButton4, &QPushButton::toggled, this, [this](bool on) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
    });
    connect(Button8, &QPushButton::clicked, this, [this] { engine_.frame_log_on = !engine_.frame_log_on; });
    connect(RzButton2, &QPushButton::clicked, this, [this] {
        Connect_Comm->close();
        Connect_Comm->set_port_name(Connect_Form ? Connect_Form->port_name : QString());
        if (Connect_Comm->open())
            Connect_Comm->write(QByteArray::fromHex("aac500c400018a"));
    });
    connect(RzButton3, &QPushButton::clicked, this, [this] { rs232_queue_control(engine_, 0x00, 0x00); });
    connect(Save_CMD_RzBtn, &QPushButton::clicked, this, [this] { save_frame_log(); });
    connect(RzButton1, &QPushButton::clicked, this, [this] {
        if (engine_.frame_log_on)
            frame_log_lines.clear();
    });
    connect(RzButton5, &QPushButton::clicked, this, [this] { save_connect_memo(); });
    connect(RzButton6, &QPushButton::clicked, this, [this] { Connect_Memo->clear(); });
    connect(RzButton8, &QPushButton::clicked, this, [this] {
        const uint8_t r = rs232_acquire_link();
        if (r == 0)
            Connect_Memo->appendPlainText(QStringLiteral("ON-Line OK"));
        else if (r == 1)
            Connect_Memo->appendPlainText(QStringLiteral("Connect open the COM port"));
        else if (r == 2)
            Connect_Memo->appendPlainText(QStringLiteral("ON-Line ignare action"));
    });
    connect(RzButton9, &QPushButton::clicked, this, [this] {
        rs232_release_link();
        Connect_Memo->appendPlainText(QStringLiteral("OFF-Line action"));
    });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { vr_request(uint8_t(RzSpinEdit1->value()), 1, "Min Act : "); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { vr_request(uint8_t(RzSpinEdit1->value()), 0, ""); });
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] {
        const uint8_t payload[2] = {0x20, 0x00};
        Connect_Memo->appendPlainText(QStringLiteral("Save Act : ") + QString::number(rs232_send_request(0xC4, payload, 2)));
    });
    connect(Button20, &QPushButton::clicked, this, [this] {
        const uint16_t a = uint16_t(to_int(Edit_mcuread->text()));
        const uint16_t v = 0;
        const uint8_t r = rs232_address_access(&a, &v, 1, 0);
        Connect_Memo->appendPlainText(QStringLiteral("function return:") + QString::number(r));
        test_access_pending = 1;
    });
    connect(Button21, &QPushButton::clicked, this, [this] {
        if (RzCheckBox1->isChecked())
            Edit_mcuwrite_data->setText(QString::number(test_counter));
        const uint16_t a = uint16_t(to_int(Edit_mcuwrite->text()));
        const uint16_t v = uint16_t(to_int(Edit_mcuwrite_data->text()));
        const uint8_t r = rs232_address_access(&a, &v, 1, 1);
        Connect_Memo->appendPlainText(QStringLiteral("function return:") + QString::number(r) + QStringLiteral(", NO:")
                                      + Edit_mcuwrite_data->text());
        test_access_pending = 1;
    });
    connect(RzButton10, &QPushButton::clicked, this, [this] {
        test_range = to_int(RzEdit1->text());
        Label14->setText(QStringLiteral("%1").arg(test_range & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
    });
    connect(RzButton11, &QPushButton::clicked, this, [this] {
        test_counter = 0;
        Label16->setText(QStringLiteral("0000"));
    });
}

void TCOM_Form::vr_request(uint8_t a, uint8_t b, const char* label)
{
    const uint8_t payload[2] = {a, b};
    Connect_Memo->appendPlainText(QLatin1String(label) + QString::number(rs232_send_request(0xA0, payload, 2)));
}

void TCOM_Form::show_buffers()
{
    Memo2->clear();
    Memo3->clear();
    Memo2->appendPlainText(QStringLiteral("---- TX Node ----"));
    int i = 0;
    for (const TxNode& n : engine_.tx_queue()) {
        Memo2->appendPlainText(QStringLiteral("---- %1 ----").arg(i++));
        QString line;
        for (char c : n.payload)
            line += QStringLiteral("%1,").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
        Memo2->appendPlainText(line);
    }
    Memo2->appendPlainText(QStringLiteral("----Total: %1 ----").arg(i));
    // Received frames are handled within the receive step, so none wait here.
    Memo3->appendPlainText(QStringLiteral("---- RX Node ----"));
    Memo3->appendPlainText(QStringLiteral("----Total: 0 ----"));
}

// ---------------------------------------------------------------- link host

void TCOM_Form::link_write(const QByteArray& bytes) { Series_Comm->write(bytes); }

void TCOM_Form::link_timer(LinkTimer timer, bool on)
{
    platform::VclTimer* t = timer == LinkTimer::Transmit ? Tx_Witch
                            : timer == LinkTimer::KeepAlive ? Timer_200ms : Writ_Timer;
    t->set_enabled(on);
}

void TCOM_Form::link_log(const QString& line) { log_line(line); }

void TCOM_Form::link_on_line()
{
    On_LineLed->set_lit(true);
    link_ui::status_link_state(true);
}

void TCOM_Form::link_no_preset_notice()
{
    link_ui::status_dialog(QStringLiteral("Status"), QStringLiteral("No preset currently in processor\nyou may store up to 3."), 2);
}

void TCOM_Form::close_series_and_reset()
{
    Writ_Timer->set_enabled(false);
    mark_series_port(false);
    Series_Comm->close();
    reset_off_line();
    forward_clear_display_list();
}

void TCOM_Form::link_failed()
{
    if (Connect_Form) {
        Connect_Form->on_RzBitBtn->setEnabled(true);
        Connect_Form->off_RzBitBtn->setEnabled(false);
    }
    close_series_and_reset();
    Connect_Timer->set_enabled(true);
}

void TCOM_Form::link_closed(uint8_t status)
{
    if (status == 0x42)
        link_ui::status_log(QStringLiteral("DSP Update error. can't connect to device"), kStatusRed);
    Connect_Timer->set_enabled(true);
    if (Connect_Form) {
        Connect_Form->on_RzBitBtn->setEnabled(true);
        Connect_Form->off_RzBitBtn->setEnabled(false);
    }
    close_series_and_reset();
}

void TCOM_Form::link_ack_echo(uint8_t echo, uint8_t) { rs232_access_on_ack(echo); }

void TCOM_Form::link_dispatch(const QByteArray& record) { rs232_dispatch(record); }

void TCOM_Form::Series_CommRxChar(const QByteArray& bytes)
{
    engine_.receive(bytes);
    if (engine_.frame_log_on)
        RX_Even_Memo->appendPlainText(QString::number(bytes.size()));
}

void TCOM_Form::log_line(const QString& text)
{
    if (!engine_.frame_log_on)
        return;
    frame_log_lines << text;
    frame_log_view->appendPlainText(text);
    frame_log_row = (frame_log_row + 1) % kFrameLogRows;
}

bool TCOM_Form::save_frame_log()
{
    if (!engine_.frame_log_on)
        return false;
    QSaveFile f(platform::program_file(QStringLiteral("CMD_MSG.TXT")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString& l : frame_log_lines)
        f.write(l.toLatin1() + '\n');
    return f.commit();
}

bool TCOM_Form::save_connect_memo()
{
    QSaveFile f(platform::program_file(QStringLiteral("Table_MSG.TXT")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    f.write(Connect_Memo->toPlainText().toLatin1() + '\n');
    return f.commit();
}

void TCOM_Form::reset_off_line()
{
    // 1. Marks of the sequences.
    retrieve_failed = 0;
    hardware_kind_request = 0;
    sync_in_progress = 0;
    preset_change_pending = 0;
    link_ui::set_enabled("Fm_preset", "RzCB_preset", true);
    // 2. Controls locked while communicating; panels back to edit mode.
    rs232_lock_ui(1);
    if (first_reset_done_ && link_ui::panel_hooks().panels_edit_mode)
        link_ui::panel_hooks().panels_edit_mode();
    // 3. Retrieve and background marks, DSP read-back.
    retrieve_mode = 0;
    background_operation = 0;
    AdrTimer->set_enabled(false);
    adr_ticks = 0;
    dsp_read_pending.clear();
    dsp_read_done.clear();
    // 4. Meters, connect window, main window.
    if (first_reset_done_ && link_ui::panel_hooks().reset_meters)
        link_ui::panel_hooks().reset_meters();
    if (Connect_Form) {
        Connect_Form->setWindowTitle(QLatin1String(link_text::kCaptionOff));
        Connect_Form->RzBitBtn1->setEnabled(true);
        Connect_Form->on_RzBitBtn->setEnabled(true);
        Connect_Form->RzComboBox1->setEnabled(true);
        Connect_Form->set_status_line(QString());
    }
    link_ui::set_enabled("MainForm", "RzToolbarButton3", true);
    link_ui::set_enabled("MainForm", "RzComboBox1", true);
    mark_series_port(false);
    // 5. Off line.
    no_preset_count = 0;
    device_on_line = 0;
    On_LineLed->set_lit(false);
    link_ui::status_link_state(false);
    // 6. Store and upload state, engine.
    if (link_ui::panel_hooks().clear_table_store_state)
        link_ui::panel_hooks().clear_table_store_state();
    clear_table_upload();
    if (first_reset_done_ && link_ui::panel_hooks().param_menus_visible)
        link_ui::panel_hooks().param_menus_visible(false);
    last_ack_status = 0;
    no_preset_notice_shown = 0;
    system_file_name.clear();
    engine_.reset();
    // 7. Frame log.
    frame_log_row = 0;
    // 8. Transmit timer, sample rate.
    Tx_Witch->set_enabled(false);
    Timer_200ms->set_enabled(false);
    link_ui::set_enabled("MainForm", "RzCB_sample_rate", true);
    first_reset_done_ = true;
}

int TCOM_Form::write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values)
{
    return ::write_dsp_values(dsp, addresses, count, values);
}

int TCOM_Form::write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values)
{
    return ::write_mcu_values(unit, addresses, count, values);
}

// ---------------------------------------------------------------- ports and probing

void TCOM_Form::enumerate_ports(QStringList& list) { list = platform::enumerate_serial_ports(); }

void TCOM_Form::mark_series_port(bool on_line)
{
    const int i = port_list.find(Series_Comm->port_name());
    if (i >= 0)
        port_list.nodes[size_t(i)].on_line = on_line;
}

void TCOM_Form::dump_port_list()
{
    if (!CheckBox1->isChecked())
        return;
    Connect_Memo->appendPlainText(QStringLiteral("PortName:") + (Connect_Form ? Connect_Form->port_name : QString()));
    Connect_Memo->appendPlainText(QStringLiteral("list lth:") + QString::number(port_count));
    Connect_Memo->appendPlainText(QStringLiteral("node map:"));
    for (const port_node_s& n : port_list.nodes) {
        Connect_Memo->appendPlainText(QStringLiteral("Prot:") + n.name);
        Connect_Memo->appendPlainText(QStringLiteral("Type:") + QString::fromLatin1(n.device_type.constData()));
        Connect_Memo->appendPlainText(QStringLiteral("Can Line:") + (n.identified ? QStringLiteral("True") : QStringLiteral("False")));
    }
    Connect_Memo->appendPlainText(QStringLiteral("list map:"));
    Connect_Memo->appendPlainText(port_list.port_names.join(QLatin1Char('\n')));
}

void TCOM_Form::update_port_list()
{
    QStringList fresh;
    enumerate_ports(fresh);
    QString remembered = Connect_Form ? Connect_Form->port_name : QString();
    const QString before = remembered;
    const bool changed = port_list.update(fresh, &remembered);
    if (Connect_Form && remembered != before)
        Connect_Form->port_name = remembered;
    if (changed) {
        link_ui::set_combo_items("Connect_Form", "RzComboBox1", port_list.port_names);
        link_ui::set_combo_items("MainForm", "RzComboBox1", port_list.port_names);
        link_ui::set_combo_items("ImageForm", "RzComboBox1", port_list.port_names);
        if (Connect_Form && remembered != before)
            link_ui::set_combo_text("Connect_Form", "RzComboBox1", remembered);
    }
    port_count = port_list.count();
    dump_port_list();
}

void TCOM_Form::close_probe() { probe_handle->close(); }

void TCOM_Form::start_probe(int node)
{
    if (node < 0 || node >= port_list.count())
        return;
    probe_port = node;
    close_probe();
    const QString name = port_list.nodes[size_t(node)].name;
    probe_handle->set_port_name(name);
    if (!probe_handle->open()) {
        close_probe();
        Connect_Memo->appendPlainText(name + QStringLiteral(" OPEN false"));
        return;
    }
    probe_handle->write(probe_frame);
    probe.reset();
    probe_ticks = 0;
    Connect_Timer->set_enabled(false);
    probe_tick_limit = kProbeTickLimit;
    Test_Timer->set_enabled(true);
    dump_port_list();
}

void TCOM_Form::Connect_TimerTimer()
{
    if (!scan_active) {
        if (port_list.empty() && Connect_Form)
            Connect_Form->RzLabel3->setText(QStringLiteral("No"));
        update_port_list();
        const int i = Connect_Form ? port_list.find(Connect_Form->port_name) : -1;
        if (i >= 0)
            start_probe(i);
        return;
    }
    ++scan_port;
    if (scan_port >= port_list.count()) {
        scan_active = false;
        rs232_lock_ui(1);
        if (Connect_Form) {
            Connect_Form->set_status_line(QString());
            Connect_Form->Timer1->set_enabled(false);
            Connect_Form->RzPanel1->setEnabled(true);
        }
        link_ui::set_enabled("MainForm", "RzToolbarButton3", true);
        link_ui::set_enabled("MainForm", "RzComboBox1", true);
        platform::message_box(QStringLiteral("Warning"), QStringLiteral("No device on com port or communication unstable."),
                              platform::MsgIcon::Warning);
        return;
    }
    link_ui::set_enabled("MainForm", "Presetmanager1", false);
    link_ui::set_window_enabled("Fm_preset", false);
    start_probe(scan_port);
}

void TCOM_Form::Test_TimerTimer()
{
    if (probe_suspended) {
        Test_Timer->set_enabled(false);
        return;
    }
    if (probe.in_frame() && probe_tick_limit == kProbeTickLimit)
        probe_tick_limit = kProbeTickLimitInFrame;
    port_node_s* node = probe_port >= 0 && probe_port < port_list.count() ? &port_list.nodes[size_t(probe_port)] : nullptr;
    const QString name = node ? node->name : probe_handle->port_name();
    auto unlock_after_scan_probe = [this] {
        if (!scan_active)
            return;
        rs232_lock_ui(1);
        link_ui::set_enabled("MainForm", "Presetmanager1", true);
        link_ui::set_window_enabled("Fm_preset", true);
    };
    if (probe_ticks >= probe_tick_limit) {
        unlock_after_scan_probe();
        close_probe();
        if (node) {
            node->device_type = "Null";
            node->identified = false;
        }
        Test_Timer->set_enabled(false);
        if (Connect_Form)
            Connect_Form->RzLabel3->setText(QStringLiteral("No"));
        Connect_Timer->set_enabled(true);
        if (!scan_active && Connect_Form)
            Connect_Form->set_status_line(QStringLiteral("No Device on ") + name);
        return;
    }
    uint8_t byte = 0;
    if (probe_handle->read_byte(&byte) && probe.feed(byte) && node) {
        node->device_type = probe.device_type();
        node->identified = true;
        dump_port_list();
    }
    if (!probe.answered()) {
        ++probe_ticks;
        return;
    }
    unlock_after_scan_probe();
    if (Connect_Form) {
        Connect_Form->RzLabel3->setText(QStringLiteral("Yes"));
        Connect_Form->set_status_line(QStringLiteral("Device on ") + name);
    }
    if (scan_active) {
        if (Connect_Form) {
            Connect_Form->Timer1->set_enabled(false);
            Connect_Form->port_name = name;
        }
        link_ui::set_combo_text("Connect_Form", "RzComboBox1", name);
        link_ui::set_combo_text("ImageForm", "RzComboBox1", name);
        link_ui::set_combo_text("MainForm", "RzComboBox1", name);
        link_ui::set_enabled("ImageForm", "RzComboBox1", true);
        link_ui::set_enabled("ImageForm", "RzToolbarButton1", true);
        link_ui::set_enabled("ImageForm", "RzToolbarButton6", true);
        scan_active = false;
        link_ui::set_enabled("MainForm", "RzToolbarButton3", true);
        link_ui::set_enabled("MainForm", "RzComboBox1", true);
        if (Connect_Form)
            Connect_Form->RzPanel1->setEnabled(true);
    }
    Test_Timer->set_enabled(false);
    close_probe();
    Connect_Timer->set_enabled(true);
}

void TCOM_Form::FormCreate()
{
    update_port_list();
    link_ui::set_combo_items("Connect_Form", "RzComboBox1", port_list.port_names);
    link_ui::set_combo_items("MainForm", "RzComboBox1", port_list.port_names);
    link_ui::set_combo_items("ImageForm", "RzComboBox1", port_list.port_names);
    if (Connect_Form && Connect_Form->port_name.isEmpty() && !port_list.empty()) {
        Connect_Form->port_name = port_list.nodes.front().name;
        link_ui::set_combo_text("Connect_Form", "RzComboBox1", Connect_Form->port_name);
        link_ui::set_combo_text("MainForm", "RzComboBox1", Connect_Form->port_name);
    }
    scan_active = false;
    Connect_Timer->set_enabled(true);
}

void rs232_stop_probing()
{
    if (!COM_Form)
        return;
    COM_Form->Connect_Timer->set_enabled(false);
    COM_Form->Test_Timer->set_enabled(false);
    COM_Form->close_probe();
    if (Connect_Form)
        Connect_Form->RzComboBox1->setEnabled(false);
    COM_Form->Connect_Comm->close();
}
