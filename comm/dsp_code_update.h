#pragma once
// The DSP code update over the main link: the link opens, the code image goes out as E4 02 00,
// E6 data frames and E4 02 01, and the processor's C2 42 status reports the result. Either way
// the link then closes at once, without D0 02, and probing stays off so that an MCU update
// can take the port. Update_Timer (200 ms) runs the steps; its timer runs on the link's clock.
// Once the code is sent, a link that ends ends the update at the next tick as a failure.
// A client of the link session: it holds the link busy with the update while it runs, and
// starts only while no other operation holds the port (PortUse).
#include "comm/port_use.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class ClientLink;
class LinkSession;
class PortScanner;

namespace platform {
class ClockTimer;
} // namespace platform

constexpr int kDspUpdateTimerMs = 200;
constexpr int kDspConnectTicks = 10; // the eleventh tick without a connection ends the update
constexpr int kDspResultTicks = 600; // ticks after the first frame for the result (120 s)

// dsp_update_state.
enum class DspUpdateState : uint8_t {
    Done = 0,
    Running = 1,
    Failed = 2,     // the processor reported failure, a result other than 0 or 1, or none in time
    Refused = 3,    // the program was on line
    NoConnection = 4,
    PortInUse = 5,  // another operation held the port (refusal() says which); nothing was sent
    Preparing = 255,
};

class DspCodeUpdate : public QObject {
    Q_OBJECT
public:
    // The link outlives the update; its C2 42 results reach on_result().
    explicit DspCodeUpdate(LinkSession& link, QObject* parent = nullptr);
    ~DspCodeUpdate() override;

    // Starts an update of the image (two bytes per code word, low byte first). An empty image
    // fails at once. While another operation holds the port (its link opening or closing
    // included) it ends at once as PortInUse; on line, as Refused. Nothing while it runs.
    void start_update(const QByteArray& image);
    // The C2 42 result byte from the processor.
    void on_result(int result);
    void Update_TimerTimer();

    DspUpdateState state() const { return state_; }
    // What held the port when the update ended as PortInUse (the window words it).
    const port_refusal_s& refusal() const { return refusal_; }
    bool running() const { return state_ == DspUpdateState::Running; }
    int update_ticks() const { return update_ticks_; }
    platform::ClockTimer* Update_Timer;

signals:
    // The update ended in this state (Done, Failed, Refused, NoConnection).
    void ended(DspUpdateState state);

private:
    enum class Step { None, Connecting, Sending, AwaitingResult };
    void end(DspUpdateState state, bool close_link);
    // Queues E4 02 00, the image in E6 frames and E4 02 01.
    void send_code();
    // The connection the update opened is gone: no result can come.
    bool link_ended() const;

    ClientLink& link_;
    PortScanner& ports_;
    QByteArray image_;
    port_refusal_s refusal_;
    Step step_ = Step::None;
    DspUpdateState state_ = DspUpdateState::Done;
    int update_ticks_ = 0;
};

// The one message of an ended update ("DSP update successful", caption empty; the others
// with caption "Error").
QString dsp_update_end_text(DspUpdateState state);
