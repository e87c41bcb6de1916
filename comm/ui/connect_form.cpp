/*
 * Builds the connect window and keeps its controls in step with the link session and with the port
 * scanner it reaches through that session. Button handlers pass work to the link (on line, off
 * line, power off while on line) or to the scanner (detect, port choice, power frames).
 * follow_link wires the session's and the scanner's signals to the controls, so changes started in
 * other windows show here too. "Detect", "Data synchronize" and the port combo share a
 * LinkLockedControls lock driven by lock_changed. The link's state, open-failure and end signals
 * also switch them, each time checking whether an MCU update holds the port. Timer1 adds dots to
 * the status line only while a scan runs.
 */
#include "comm/ui/connect_form.h"

#include "admin/ath_state.h"
#include "comm/link_session.h"
#include "comm/port_use.h"
#include "comm/ui/port_combo.h"
#include "core/ui/dialog_keys.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/clock_timer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Timer1Timer appends up to this many dots, then puts the status line back to kDetecting on the
// next tick.
constexpr int kDetectDots = 3;
// Base text of the detect animation; it is set on the fourth tick, not when the scan starts.
const char* const kDetecting = "Detecting port, please wait";
} // namespace

TConnect_Form::TConnect_Form(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), scanner_(link.scanner()), design_link_(link.open_design())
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
    keep_port_choice_explicit(RzComboBox1);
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

    // The handler below adds the dots; only scan_changed turns the timer on (scan started) and off
    // (scan ended).
    Timer1 = new platform::ClockTimer(this, 500, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });

    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(on_RzBitBtn, &QPushButton::clicked, this, [this] { on_RzBitBtnClick(); });
    connect(off_RzBitBtn, &QPushButton::clicked, this, [this] { off_RzBitBtnClick(); });
    connect(PWN_RzButton, &QPushButton::clicked, this, [this] { PWN_RzButtonClick(); });
    connect(PWO_RzButton, &QPushButton::clicked, this, [this] { PWO_RzButtonClick(); });
    // QComboBox::activated fires only on a user choice, so show_port changing the current item
    // from the scanner's side never calls select_port back.
    connect(RzComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { RzComboBox1Select(i); });

    refresh_ports_when_opened(RzComboBox1, scanner_);
    // No Cancel or Close button: Escape closes the window (the link goes on without it).
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes(true);
    // These three controls are enabled and disabled together by lock_changed; the handlers in
    // follow_link also switch them one by one.
    lock_.add(RzBitBtn1);
    lock_.add(on_RzBitBtn);
    lock_.add(RzComboBox1);
    // The signals are wired before the combo is filled, then the scanner's current port list and
    // chosen port are shown once, so the window starts matching the scanner.
    follow_link();
    set_port_items(scanner_.port_list.port_names);
    show_port(scanner_.port_name());
}

void TConnect_Form::follow_link()
{
    LinkSession* l = &link_;
    connect(l, &LinkSession::lock_changed, this, [this](bool locked) { lock_.set_locked(locked); });
    connect(&scanner_, &PortScanner::port_list_changed, this, &TConnect_Form::set_port_items);
    connect(&scanner_, &PortScanner::port_chosen, this, &TConnect_Form::show_port);
    connect(&scanner_, &PortScanner::remembered_port_replaced, this, &TConnect_Form::show_port);
    connect(&scanner_, &PortScanner::port_checking, this, [this] { RzLabel3->setText(QStringLiteral("Check")); });
    connect(&scanner_, &PortScanner::device_found, this, [this] { RzLabel3->setText(QStringLiteral("Yes")); });
    connect(&scanner_, &PortScanner::device_not_found, this, [this] { RzLabel3->setText(QStringLiteral("No")); });
    connect(&scanner_, &PortScanner::connect_status, this, &TConnect_Form::set_status_line);
    connect(l, &LinkSession::communication_on, this,
            [this](const QString& port) { set_status_line(QStringLiteral("Machine on ") + port); });
    connect(&scanner_, &PortScanner::scan_changed, this, [this](bool active) {
        if (active) {
            RzPanel1->setEnabled(false);
            dot_count = 0;
            Timer1->set_enabled(true);
        } else {
            Timer1->set_enabled(false);
            RzPanel1->setEnabled(true);
        }
    });
    connect(&scanner_, &PortScanner::probing_stopped, this, [this] { RzComboBox1->setEnabled(false); });
    // Seeded from the current state so the first state_changed is compared with the real previous
    // value, not with false.
    link_holds_port_ = link_holds_port(l->state());
    // The link took its port: on and "Detect" wait, off is offered, the caption says on.
    connect(l, &LinkSession::state_changed, this, [this](LinkState state) {
        const bool holds = link_holds_port(state);
        // Acts only on the step from not holding the port to holding it; a change between two
        // holding states leaves the buttons as they are.
        if (holds && !link_holds_port_) {
            on_RzBitBtn->setEnabled(false);
            RzBitBtn1->setEnabled(false);
            off_RzBitBtn->setEnabled(true);
            setWindowTitle(QLatin1String(link_text::kCaptionOn));
        }
        link_holds_port_ = holds;
    });
    // While an MCU update holds the port, "Data synchronize", "Detect" and the port combo stay
    // locked; the end of the update gives them back (lock_changed).
    connect(l, &LinkSession::port_open_failed, this, [this] {
        setWindowTitle(QLatin1String(link_text::kCaptionOff));
        // The port combo comes back after a failed open unless an MCU update runs on the port.
        RzComboBox1->setEnabled(!link_.port_use().runs(PortOperation::McuUpdate));
    });
    connect(l, &LinkSession::off_line_requested, this, [this] { off_RzBitBtn->setEnabled(false); });
    connect(l, &LinkSession::link_ended, this, [this] {
        // "Data synchronize" is offered again only when no MCU update holds the port; off is
        // withdrawn in every case.
        on_RzBitBtn->setEnabled(!link_.port_use().runs(PortOperation::McuUpdate));
        off_RzBitBtn->setEnabled(false);
    });
    connect(l, &LinkSession::off_line_reset, this, [this] {
        // An off-line reset gives back "Detect", "Data synchronize" and the combo together, or
        // none of them while an MCU update runs, and empties the status line.
        const bool port_free = !link_.port_use().runs(PortOperation::McuUpdate);
        setWindowTitle(QLatin1String(link_text::kCaptionOff));
        RzBitBtn1->setEnabled(port_free);
        on_RzBitBtn->setEnabled(port_free);
        RzComboBox1->setEnabled(port_free);
        set_status_line(QString());
    });
}

void TConnect_Form::set_port_items(const QStringList& names)
{ set_port_combo_items(RzComboBox1, names); }

void TConnect_Form::show_port(const QString& port)
{ show_port_in_combo(RzComboBox1, port); }

void TConnect_Form::set_status_line(const QString& text) { RzMarqueeStatus1->setText(text); }
QString TConnect_Form::status_line() const { return RzMarqueeStatus1->text(); }

bool TConnect_Form::go_on_line(const QString& port) { return link_.go_on_line(port); }
void TConnect_Form::go_off_line() { link_.go_off_line(); }
void TConnect_Form::connect_and_change_preset() { link_.connect_and_change_preset(); }
void TConnect_Form::send_configuration() { link_.send_configuration(); }
void TConnect_Form::start_port_detect() { scanner_.start_port_detect(); }

void TConnect_Form::on_RzBitBtnClick()
{
    // Probing stays suspended while the checks and any message box run, and is resumed below
    // whichever branch was taken.
    scanner_.set_probe_suspended(true);
    const LinkDesignPort* design = design_link_.design_port();
    // Checks in order: no design port or no design open, then not compiled, then a user with
    // log-in mode 1; only when all pass does the window connect itself.
    if (!design || !design->any_design_open()) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("No working edit window"), platform::MsgIcon::Stop);
    } else if (!design->design_compiled()) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Design has not been compiled"),
                              platform::MsgIcon::Stop);
    } else if (logged_user_ && logged_user_->login_mode == 1) {
        // The password check window goes on line itself once the password is right.
        platform::debug_log(QStringLiteral("password check required before connecting"));
        emit password_check_requested();
    } else {
        connect_and_change_preset();
    }
    scanner_.set_probe_suspended(false);
}

void TConnect_Form::off_RzBitBtnClick() { go_off_line(); }

void TConnect_Form::RzComboBox1Select(int)
{
    // The link shows "Check" and the port here (port_checking, connect_status).
    scanner_.select_port(RzComboBox1->currentText());
}

// find returns a negative index for a name not in the scanner's list; such typed text is replaced
// by the scanner's current port.
void TConnect_Form::RzComboBox1Exit()
{
    if (scanner_.port_list.find(RzComboBox1->currentText()) < 0)
        show_port(scanner_.port_name());
}

void TConnect_Form::Timer1Timer()
{
    // With dot_count starting at 0, ticks one to three append ".", "..", "..." and count to 3; the
    // fourth tick resets the text to kDetecting and the count to 0.
    if (dot_count >= kDetectDots) {
        set_status_line(QLatin1String(kDetecting));
        dot_count = 0;
    } else {
        set_status_line(status_line() + QLatin1Char('.'));
        ++dot_count;
    }
}

void TConnect_Form::PWN_RzButtonClick()
{
    // Power On is ignored while the device is on line; otherwise the scanner writes the power
    // frame on its port.
    if (link_.device_on_line())
        return;
    scanner_.write_power_frame(true);
}

void TConnect_Form::PWO_RzButtonClick()
{
    // While on line, power off is queued on the link rather than written straight to the port; off
    // line, the scanner writes the frame itself.
    if (link_.device_on_line()) {
        link_.queue_power_off();
        return;
    }
    scanner_.write_power_frame(false);
}

void TConnect_Form::Debug_RzPanelClick()
{
    // The window only signals; whoever listens to link_window_requested shows the link window.
    emit link_window_requested();
}
