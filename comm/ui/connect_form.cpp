#include "comm/ui/connect_form.h"

#include "admin/ath_state.h"
#include "comm/address_access.h"
#include "comm/ui/com_form.h"
#include "comm/commands.h"
#include "comm/link_state.h"
#include "comm/ui/link_ui.h"
#include "core/build_config.h"
#include "app/comm_hooks.h"
#include "core/design_context.h"
#include "core/ui/shell_objects.h"
#include "dsp/ui/design_window_table.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/serial_port.h"
#include "platform/vcl_timer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TConnect_Form* Connect_Form = nullptr;

namespace {
constexpr int kConnectLogColour = 0xFF0000; // blue in the status log
constexpr int kDetectDots = 3;
const char* const kDetecting = "Detecting port, please wait";

QString connect_text()
{
    switch (build::edition()) {
    case build::kEditionKLT8: return QStringLiteral("Connect to KLT...");
    case build::kEditionQZ310: return QStringLiteral("Connect to QZ310...");
    default: return QStringLiteral("Connect to ORV...");
    }
}
} // namespace

TConnect_Form::TConnect_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Connect_Form"));
    setWindowTitle(QLatin1String(link_text::kCaptionOff));

    auto* outer = new QVBoxLayout(this);
    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* pl = new QVBoxLayout(RzPanel1);
    RzGroupBox1 = new QGroupBox(QStringLiteral("Port Status"), RzPanel1);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* gl = new QHBoxLayout(RzGroupBox1);
    RzComboBox1 = new QComboBox(RzGroupBox1);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setEditable(false);
    RzBitBtn1 = new QPushButton(QStringLiteral("Detect"), RzGroupBox1);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzLabel2 = new QLabel(QStringLiteral("Device on port:"), RzGroupBox1);
    RzLabel2->setObjectName(QStringLiteral("RzLabel2"));
    RzLabel3 = new QLabel(QStringLiteral("Check"), RzGroupBox1);
    RzLabel3->setObjectName(QStringLiteral("RzLabel3"));
    gl->addWidget(RzComboBox1);
    gl->addWidget(RzBitBtn1);
    gl->addWidget(RzLabel2);
    gl->addWidget(RzLabel3);
    pl->addWidget(RzGroupBox1);
    outer->addWidget(RzPanel1);

    auto* buttons = new QHBoxLayout;
    on_RzBitBtn = new QPushButton(QStringLiteral("Data synchronize"), this);
    on_RzBitBtn->setObjectName(QStringLiteral("on_RzBitBtn"));
    on_RzBitBtn->setToolTip(QStringLiteral("on-Line"));
    off_RzBitBtn = new QPushButton(QLatin1String(link_text::kCaptionOff), this);
    off_RzBitBtn->setObjectName(QStringLiteral("off_RzBitBtn"));
    off_RzBitBtn->setEnabled(false);
    PWN_RzButton = new QPushButton(QStringLiteral("Power On"), this);
    PWN_RzButton->setObjectName(QStringLiteral("PWN_RzButton"));
    PWN_RzButton->setVisible(false);
    PWO_RzButton = new QPushButton(QStringLiteral("Power Off"), this);
    PWO_RzButton->setObjectName(QStringLiteral("PWO_RzButton"));
    PWO_RzButton->setVisible(false);
    Debug_RzPanel = new QWidget(this);
    Debug_RzPanel->setObjectName(QStringLiteral("Debug_RzPanel"));
    Debug_RzPanel->setVisible(false);
    buttons->addWidget(on_RzBitBtn);
    buttons->addWidget(off_RzBitBtn);
    buttons->addWidget(PWN_RzButton);
    buttons->addWidget(PWO_RzButton);
    outer->addLayout(buttons);
    RzMarqueeStatus1 = new QLabel(this);
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    outer->addWidget(RzMarqueeStatus1);

    Timer1 = new platform::VclTimer(this, 500, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(on_RzBitBtn, &QPushButton::clicked, this, [this] { on_RzBitBtnClick(); });
    connect(off_RzBitBtn, &QPushButton::clicked, this, [this] { off_RzBitBtnClick(); });
    connect(PWN_RzButton, &QPushButton::clicked, this, [this] { PWN_RzButtonClick(); });
    connect(PWO_RzButton, &QPushButton::clicked, this, [this] { PWO_RzButtonClick(); });
    connect(RzComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { RzComboBox1Select(i); });
}

void TConnect_Form::set_status_line(const QString& text) { RzMarqueeStatus1->setText(text); }
QString TConnect_Form::status_line() const { return RzMarqueeStatus1->text(); }

bool TConnect_Form::go_on_line(const QString& port)
{
    TCOM_Form* com = COM_Form;
    if (!com)
        return false;
    com->Connect_Timer->set_enabled(false);
    com->Test_Timer->set_enabled(false);
    com->close_probe();
    RzComboBox1->setEnabled(false);
    com->Connect_Comm->close();
    if (com->Series_Comm->is_open()) {
        com->Series_Comm->close();
        const uint8_t syncing = sync_in_progress;
        com->reset_off_line();
        if (syncing)
            sync_in_progress = 1;
    }
    com->Series_Comm->set_port_name(port);
    rs232_lock_ui(0);
    if (!com->Series_Comm->open()) {
        // The lock saved the combo disabled (step 3): unlock first, then enable it.
        com->Connect_Timer->set_enabled(true);
        setWindowTitle(QLatin1String(link_text::kCaptionOff));
        rs232_lock_ui(1);
        RzComboBox1->setEnabled(true);
        return false;
    }
    FrameEngine& e = com->engine();
    e.prepare_connection();
    rs232_queue_mode(e, 1);
    if (!e.tx_queue().empty())
        e.transmit_next();
    com->log_line(QStringLiteral("ON-Line."));
    com->Tx_Witch->set_enabled(true);
    com->Timer_200ms->set_enabled(false);
    on_RzBitBtn->setEnabled(false);
    RzBitBtn1->setEnabled(false);
    link_ui::set_enabled("MainForm", "RzToolbarButton3", false);
    link_ui::set_enabled("MainForm", "RzComboBox1", false);
    off_RzBitBtn->setEnabled(true);
    link_ui::status_log(connect_text(), kConnectLogColour);
    com->mark_series_port(true);
    setWindowTitle(QLatin1String(link_text::kCaptionOn));
    return true;
}

void TConnect_Form::go_off_line()
{
    TCOM_Form* com = COM_Form;
    if (!com)
        return;
    FrameEngine& e = com->engine();
    rs232_queue_mode(e, 2);
    if (!e.tx_queue().empty())
        e.transmit_next();
    com->log_line(QStringLiteral("OFF-Line."));
    e.disconnect_after_ack = true;
    off_RzBitBtn->setEnabled(false);
}

void TConnect_Form::connect_and_change_preset()
{
    probe_suspended = 1;
    sync_in_progress = 1;
    if (go_on_line(port_name)) {
        link_ui::set_enabled("Fm_preset", "RzCB_preset", false);
        rs232_request_preset_change();
    }
    probe_suspended = 0;
}

void TConnect_Form::send_configuration()
{
    const DesignContext* design = window_objects().context;
    if (!design || !design->single_design() || !COM_Form)
        return;
    COM_Form->DSP_CFGLed->set_type(1);
    COM_Form->MCU_CFGLed->set_type(1);
    dsp_table_sending = 1;
    COM_Form->DSP_CFGLed->set_lit(true);
    FrameEngine& e = COM_Form->engine();
    rs232_queue_table_mark(e, 2, 0);
    QByteArray image;
    forward_build_dsp_table(0, &image);
    rs232_queue_table_data(e, image);
    rs232_queue_table_mark(e, 2, 1);
}

void TConnect_Form::start_port_detect()
{
    if (!COM_Form)
        return;
    COM_Form->scan_port = -1;
    COM_Form->scan_active = true;
    RzPanel1->setEnabled(false);
    link_ui::set_enabled("MainForm", "RzToolbarButton3", false);
    link_ui::set_enabled("MainForm", "RzComboBox1", false);
    link_ui::set_enabled("MainForm", "Presetmanager1", false);
    link_ui::set_window_enabled("Fm_preset", false);
    set_status_line(QLatin1String(kDetecting));
    rs232_lock_ui(0);
    dot_count = 0;
    Timer1->set_enabled(true);
}

void TConnect_Form::on_RzBitBtnClick()
{
    probe_suspended = 1;
    const DesignWindowTable* windows = window_objects().design_windows;
    const DesignContext* design = window_objects().context;
    if (!windows || (!windows->slot(kSingleDesignSlot) && !windows->slot(kDeploymentSlot))) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("No working edit window"), platform::MsgIcon::Stop);
    } else if (!design || !design->design_compiled) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Design has not been compiled"),
                              platform::MsgIcon::Stop);
    } else if (logged_user.login_mode == 1) {
        // The password check window goes on line itself once the password is right.
        platform::debug_log(QStringLiteral("password check required before connecting"));
    } else {
        connect_and_change_preset();
    }
    probe_suspended = 0;
}

void TConnect_Form::off_RzBitBtnClick() { go_off_line(); }

void TConnect_Form::RzComboBox1Select(int)
{
    if (COM_Form) {
        COM_Form->Connect_Timer->set_enabled(false);
        COM_Form->Test_Timer->set_enabled(false);
    }
    port_name = RzComboBox1->currentText();
    RzLabel3->setText(QStringLiteral("Check"));
    set_status_line(QStringLiteral("Check ") + port_name);
    link_ui::set_combo_text("MainForm", "RzComboBox1", port_name);
    if (COM_Form)
        COM_Form->Connect_Timer->set_enabled(true);
}

void TConnect_Form::RzComboBox1Exit()
{
    if (!COM_Form || COM_Form->port_list.find(RzComboBox1->currentText()) < 0)
        link_ui::set_combo_text("Connect_Form", "RzComboBox1", port_name);
}

void TConnect_Form::Timer1Timer()
{
    if (dot_count >= kDetectDots) {
        set_status_line(QLatin1String(kDetecting));
        dot_count = 0;
    } else {
        set_status_line(status_line() + QLatin1Char('.'));
        ++dot_count;
    }
}

bool TConnect_Form::write_power_frame(const QByteArray& frame)
{
    if (!COM_Form)
        return false;
    platform::SerialPort* port = COM_Form->Connect_Comm;
    port->close();
    port->set_port_name(port_name);
    if (!port->open())
        return false;
    for (char c : frame)
        port->write(QByteArray(1, c));
    return true;
}

void TConnect_Form::PWN_RzButtonClick()
{
    if (device_on_line)
        return;
    write_power_frame(QByteArray::fromHex("aac500c400018a"));
}

void TConnect_Form::PWO_RzButtonClick()
{
    if (device_on_line) {
        if (COM_Form)
            rs232_queue_control(COM_Form->engine(), 0x00, 0x00);
        return;
    }
    write_power_frame(QByteArray::fromHex("aac500c4000089"));
}

void TConnect_Form::Debug_RzPanelClick()
{
    if (COM_Form)
        COM_Form->show();
}
