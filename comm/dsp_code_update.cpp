/*
 * Runs one DSP code update over a link it opens itself. start_update refuses when another
 * operation holds the port or a device is already on line; otherwise it opens the scanner's port
 * and arms Update_Timer. Each tick then moves through the steps: wait to come on line, queue the
 * code, and wait for the processor's status frame. on_result or a timeout calls end(), which stops
 * the timer, drops the image, closes the link when asked and emits ended.
 */
#include "comm/dsp_code_update.h"

#include "comm/commands.h"
#include "comm/link_session.h"
#include "platform/debug_log.h"
#include "platform/clock_timer.h"

namespace {
constexpr uint8_t kDspUpdateStatus = 0x42;
}

DspCodeUpdate::DspCodeUpdate(LinkSession& link, QObject* parent) : QObject(parent), link_(link), ports_(link.scanner())
{
    // C2 42 with the processor's result.
    link_.subscribe(frame::kCodeStatus, this, [this](const QByteArray& r) {
        // At least five bytes are needed because the result is read from r[4], and the status byte
        // must name the DSP update.
        if (r.size() > 4 && uint8_t(r[0]) >= 5 && uint8_t(r[3]) == kDspUpdateStatus)
            on_result(uint8_t(r[4]));
    });
    Update_Timer = new platform::ClockTimer(this, kDspUpdateTimerMs, false, &link_.clock());
    Update_Timer->setObjectName(QStringLiteral("Update_Timer"));
    Update_Timer->set_handler([this] { Update_TimerTimer(); });
    // The port model calls running() to learn whether this update holds the port.
    link_.port_use().add(PortOperation::DspUpdate, this, [this] { return running(); });
}

DspCodeUpdate::~DspCodeUpdate() = default;


void DspCodeUpdate::start_update(const QByteArray& image)
{
    // A second start while this update runs would leave it without its steps.
    if (running())
        return;
    Update_Timer->set_enabled(false);
    image_ = image;
    step_ = Step::None;
    // A link that another operation opened (or is still opening) is not taken from it.
    if (const auto refusal = link_.port_use().refusal(PortOperation::DspUpdate)) {
        refusal_ = *refusal;
        end(DspUpdateState::PortInUse, false);
        return;
    }
    // An existing connection is left alone and the user is asked to disconnect first.
    if (link_.device_on_line()) {
        end(DspUpdateState::Refused, false);
        return;
    }
    state_ = DspUpdateState::Running;
    // A port that does not open shows as no connection.
    link_.go_on_line(ports_.port_name());
    step_ = Step::Connecting;
    update_ticks_ = 0;
    Update_Timer->set_enabled(true);
}

void DspCodeUpdate::Update_TimerTimer()
{
    // The timer is switched off on entry and re-armed at the end of the switch only when the step
    // goes on. Every path that calls end() therefore leaves it off.
    Update_Timer->set_enabled(false);
    switch (step_) {
    case Step::Connecting:
        if (link_.device_on_line()) {
            step_ = Step::Sending;
            update_ticks_ = 0;
        } else if (++update_ticks_ > kDspConnectTicks) {
            end(DspUpdateState::NoConnection, true);
            return;
        }
        break;
    case Step::Sending:
        if (link_ended()) {
            end(DspUpdateState::Failed, true);
            return;
        }
        if (image_.isEmpty()) {
            end(DspUpdateState::Failed, true);
            return;
        }
        send_code();
        step_ = Step::AwaitingResult;
        update_ticks_ = 0; // the limit counts from the first frame
        break;
    case Step::AwaitingResult:
        // A link that ended (time-outs, busy or send-again answers) brings no result.
        if (link_ended() || ++update_ticks_ > kDspResultTicks) {
            end(DspUpdateState::Failed, true);
            return;
        }
        break;
    case Step::None:
        // With no update running, the timer stays off.
        return;
    }
    Update_Timer->set_enabled(true);
}

bool DspCodeUpdate::link_ended() const { return !link_.device_on_line(); }

void DspCodeUpdate::on_result(int result)
{
    // A status frame that arrives before the code is queued, or after end(), is ignored.
    if (step_ != Step::AwaitingResult)
        return;
    // Only 1 counts as success. A 0 and any other value both fail, and other values are also
    // logged.
    if (result != 0 && result != 1)
        platform::debug_log(QStringLiteral("DSP code update: result %1").arg(result));
    end(result == 1 ? DspUpdateState::Done : DspUpdateState::Failed, true);
}

void DspCodeUpdate::end(DspUpdateState state, bool close_link)
{
    Update_Timer->set_enabled(false);
    step_ = Step::None;
    image_.clear();
    // Refusals pass false, so a link that this update did not open is not closed.
    if (close_link)
        link_.close_at_once();
    state_ = state;
    emit ended(state);
}

void DspCodeUpdate::send_code()
{
    FrameEngine& e = link_.engine();
    // All three go into the engine's queue at once and in order: the opening mark, the image, then
    // the closing mark.
    rs232_queue_dsp_code_mark(e, 0x02, 0x00);
    rs232_queue_dsp_code_data(e, image_);
    rs232_queue_dsp_code_mark(e, 0x02, 0x01);
}

QString dsp_update_end_text(DspUpdateState state)
{
    switch (state) {
    case DspUpdateState::Done:
        return QStringLiteral("DSP update successful");
    case DspUpdateState::Failed:
        return QStringLiteral("Communication UNstable.\nPlease Click update to try again.");
    case DspUpdateState::Refused:
        return QStringLiteral("You must first disconnect from the device.");
    case DspUpdateState::NoConnection:
        return QStringLiteral("Can't connect to device .");
    // PortInUse and Running have no text here.
    default:
        return {};
    }
}
