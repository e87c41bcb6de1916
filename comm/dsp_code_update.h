#pragma once
// The DSP code update over the main link: the link opens, the code image goes out as E4 02 00,
// E6 data frames and E4 02 01, and the processor's C2 42 status reports the result. Either way
// the link then closes at once, without D0 02, and probing stays off so that an MCU update
// can take the port. Update_Timer (200 ms) runs the steps; its timer runs on the link's clock.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {
class TimerClock;
class VclTimer;
} // namespace platform

constexpr int kDspUpdateTimerMs = 200;
constexpr int kDspConnectTicks = 10; // the eleventh tick without a connection ends the update
constexpr int kDspResultTicks = 600; // ticks after the first frame for the result (120 s)

// What the update needs of the main link.
class DspUpdateLink {
public:
    virtual ~DspUpdateLink() = default;
    virtual bool device_on_line() const = 0;
    // Opens the link on the remembered port (a port that does not open shows as no connection).
    virtual void open_link() = 0;
    // Queues E4 02 00, the image in E6 frames and E4 02 01.
    virtual void send_dsp_code(const QByteArray& image) = 0;
    // Closes the port at once, without D0 02, returns the link to off line and stops probing.
    virtual void close_link_at_once() = 0;
    // Starts the port probing again.
    virtual void resume_probing() = 0;
    // The link's dsp_update_running mark (no "no preset" notice while it is set).
    virtual void set_update_running(bool running) = 0;
    // The clock of the update's timer.
    virtual const platform::TimerClock& clock() const = 0;
};

// dsp_update_state.
enum class DspUpdateState : uint8_t {
    Done = 0,
    Running = 1,
    Failed = 2,     // the processor reported failure, a result other than 0 or 1, or none in time
    Refused = 3,    // the program was on line
    NoConnection = 4,
    Preparing = 255,
};

class DspCodeUpdate : public QObject {
    Q_OBJECT
public:
    explicit DspCodeUpdate(DspUpdateLink& link, QObject* parent = nullptr);
    ~DspCodeUpdate() override;

    // Starts an update of the image (two bytes per code word, low byte first). An empty image
    // fails at once.
    void start_update(const QByteArray& image);
    // The C2 42 result byte from the processor.
    void on_result(int result);
    void Update_TimerTimer();

    DspUpdateState state() const { return state_; }
    bool running() const { return state_ == DspUpdateState::Running; }
    int update_ticks() const { return update_ticks_; }
    platform::VclTimer* Update_Timer;

signals:
    // The update ended in this state (Done, Failed, Refused, NoConnection).
    void ended(DspUpdateState state);

private:
    enum class Step { None, Connecting, Sending, AwaitingResult };
    void end(DspUpdateState state, bool close_link);

    DspUpdateLink& link_;
    QByteArray image_;
    Step step_ = Step::None;
    DspUpdateState state_ = DspUpdateState::Done;
    int update_ticks_ = 0;
};

// The one message of an ended update ("DSP update successful", caption empty; the others
// with caption "Error").
QString dsp_update_end_text(DspUpdateState state);
