#pragma once
// The stop-and-wait link engine: transmit queue, sequence numbers, acknowledgement,
// resend, busy and time-out rules, keep-alive and the receive parser. It holds no port
// and no timer: bytes go out through LinkHost::link_write, timers are started and
// stopped through LinkHost::link_timer, and the host calls the three timer steps and
// receive() with the bytes that arrived. One frame awaits its acknowledgement at a time.
#include "comm/frame.h"
#include "comm/link_state.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>

enum class LinkTimer { Transmit, KeepAlive, AckWait };
// Why the link failed: ten time-outs in a row, 200 busy answers, or 200 send-again answers
// since the last accepted acknowledgement.
enum class LinkFailure { NoAcknowledgement, Busy, SendAgain };

constexpr int kTransmitIntervalMs = 10;
constexpr int kKeepAliveIntervalMs = 200;
constexpr int kAckWaitIntervalMs = 100;
constexpr int kMaxAckTimeouts = 10;
constexpr int kMaxBusyAnswers = 200;
constexpr int kMaxSendAgainAnswers = 200; // "send again" answers since the last accepted one
constexpr int kNoPresetNoticeAfter = 10;

// The line: 115200 baud, ten bits a byte.
constexpr int kLineBytesPerSecond = 11520;
// A table the processor sends after C4 40 comes as E3 frames of at most twelve table bytes
// (eighteen bytes on the line each), between an E1 begin that announces its length and an
// E1 end. While it streams, nothing but our acknowledgements goes out (a frame sent into it
// would wait for its acknowledgement behind the whole table).
constexpr int kUploadBytesPerFrame = 12;
constexpr int kUploadFrameLineBytes = 18;
constexpr int kStreamMarginMs = 1000;
// How long the processor may take to start a table it was asked for.
constexpr int kStreamStartMs = 1000;
// Milliseconds a table of `length` bytes takes on the line, with the margin (the bound of
// every wait that covers its transfer).
int table_stream_ms(int length);

// True for the payload D0 02.
bool is_off_line_frame(const QByteArray& payload);

// What the engine needs from its owner (the link object or a test wiring).
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // Writes the bytes of one frame to the port.
    virtual void link_write(const QByteArray& bytes) = 0;
    // Enables (a running timer keeps its count) or stops one of the three timers.
    virtual void link_timer(LinkTimer timer, bool on) = 0;
    // One line of the frame log (only called while frame logging is on).
    virtual void link_log(const QString&) {}
    // An accepted acknowledgement: whether it declares the processor on line (the host may
    // keep a connection that a sequence found on line from being declared again).
    virtual bool link_declares_on_line() { return true; }
    // An accepted acknowledgement declared the processor on line.
    virtual void link_on_line() {}
    // The twelfth acknowledgement with status 0x21: the processor holds no preset (once per
    // connection); the host decides whether the "No preset" notice is shown.
    virtual void link_no_preset() {}
    // Ten time-outs or 200 busy (or send-again) answers: the host closes the port and resets.
    virtual void link_failed(LinkFailure /*why*/) {}
    // The acknowledgement after D0 02 (or another disconnect) came: close and reset.
    virtual void link_closed(uint8_t /*status*/) {}
    // An acknowledgement of the frame in flight with a status that is neither accepted, nor
    // send again, nor busy (a device error); once per frame and status. The frame is
    // repeated at the time-out as for any unaccepted answer.
    virtual void link_device_error(uint8_t /*status*/) {}
    // Every accepted acknowledgement (status 00, 21 or 42) that was handled, for request
    // completion; busy, send-again and error answers complete nothing.
    virtual void link_ack_echo(uint8_t /*echo*/, uint8_t /*status*/) {}
    // A received frame other than an acknowledgement, checksum correct: the record
    // (n, sequence, code, data, checksum).
    virtual void link_dispatch(const QByteArray& /*record*/) {}
    // A received frame other than an acknowledgement failed its checksum: acknowledged with
    // error and dropped (its code byte may be damaged too).
    virtual void link_damaged_frame(uint8_t /*code*/) {}
};

// One queued frame: the payload (code followed by data) and whether the sequence number it
// goes out under is to be remembered as the wait sequence.
struct frame_node_s {
    QByteArray payload;
    bool wait_for_reply = false;
};

class FrameEngine {
public:
    // The host outlives its engine.
    explicit FrameEngine(LinkHost& host) : host_(host) {}

    // --- transmit queue
    void queue_frame(const QByteArray& payload, bool wait_for_reply = false);
    // At the head, for C0 acknowledgements only.
    void queue_frame_first(const QByteArray& payload);
    bool drop_head_frame();
    const std::deque<frame_node_s>& tx_queue() const { return tx_queue_; }

    // --- steps called by the host
    // One transmission step: a repeat the processor asked for, else the head frame.
    void transmit_next();
    // The transmit timer's step. While the link is idle (nothing queued, no repeat due) the
    // timer stops after enabling the keep-alive; a queued frame or a due repeat starts it
    // again, so frames still go out within one tick and an idle link does not wake every
    // 10 ms.
    void on_transmit_timer();
    // Runs (true) or stops the transmit timer for an open link; while armed, queueing a frame
    // starts the timer.
    void arm_transmit(bool on);
    bool transmit_armed() const { return transmit_armed_; }
    void on_keepalive_timer();
    void on_ack_timeout();
    // Receive event with the bytes that arrived.
    void receive(const QByteArray& bytes);
    // Prepares a fresh connection (keep-alive starts with the first acknowledgement).
    void prepare_connection();
    // Engine part of the return to off line: queues, counters, parser, sequence, the last
    // accepted status and the no-preset count.
    void reset();

    // Sequence number of the last frame sent with wait_for_reply (0xFFFF: none); the request
    // that waits for its acknowledgement forgets it once answered.
    uint16_t wait_sequence() const { return wait_sequence_; }
    void forget_wait_sequence() { wait_sequence_ = 0xFFFF; }
    // Status of the last accepted acknowledgement (0x00, 0x21 or 0x42; 0 after a reset or
    // once the "No preset" notice was reported).
    int last_ack_status() const { return last_ack_status_; }
    void clear_last_ack_status() { last_ack_status_ = 0; }

    // --- protocol counters and marks: public for tests and benchmarks to read; only the
    // engine writes them.
    int32_t tx_sequence = 0;
    QByteArray last_frame;
    bool resend_pending = false;
    bool awaiting_ack = false;
    int32_t ack_timeout_count = 0;
    int32_t busy_count = 0;
    int32_t send_again_count = 0;
    bool busy_answer = false;
    bool keepalive_sent = false;
    // The next accepted acknowledgement closes the link: set when D0 02 goes out (the
    // frames queued before it are sent first), or at once by a refusal that ends the
    // connection without D0 02 (close_at_next_ack).
    bool disconnect_after_ack = false;
    void close_at_next_ack() { disconnect_after_ack = true; }
    // The port closes at once, without D0 02: no acknowledgement is awaited, none closes the
    // link, no repeat is due.
    void abandon_connection()
    {
        rx_ack_pending = false;
        disconnect_after_ack = false;
        resend_pending = false;
    }
    // D0 02 waits in the transmit queue.
    bool off_line_queued = false;
    bool closing() const { return disconnect_after_ack || off_line_queued; }
    // Frame logging: every frame and dropped byte goes to the host's log.
    bool frame_log_on() const { return frame_log_on_; }
    void set_frame_log_on(bool on) { frame_log_on_ = on; }
    // A table the processor was asked for is expected (a C4 40 went out) or streams (its
    // begin came, its end not yet): only acknowledgements go out meanwhile.
    bool table_stream_expected() const { return stream_expected_; }
    bool table_streaming() const { return stream_running_; }
    bool stream_holds_sending() const { return stream_expected_ || stream_running_; }

    // Receive state.
    bool rx_partial = false;
    bool rx_ack_pending = false;
    bool rx_checksum_error = false;
    int32_t rx_device_sequence = 0;

    uint8_t last_frame_sequence() const { return frame::byte_at(last_frame, 2); }
    quint64 frames_written() const { return frames_written_; }

private:
    // A transmission step; without may_repeat a pending repeat waits (only acknowledgements
    // at the head go out), so repeats are paced by the timers, never by the receive step.
    void transmit(bool may_repeat);
    void send_head_ack();
    // Ten time-outs, 200 busy or 200 send-again answers: the host closes the port.
    void fail(LinkFailure why);
    int parse_received(int count);
    int end_step(int count);
    uint8_t read_byte();
    void check_record(const QByteArray& record, bool completed_from_partial);
    void handle_frame(const QByteArray& record);
    void send_ack(int sequence, uint8_t code);
    void handle_ack(const QByteArray& record);
    void write_frame(const QByteArray& bytes);
    void log(const QString& line);
    // While frame logging is on, the bytes the parser drops are logged with the reason.
    void log_skipped();
    void log_bad_length(uint8_t length);
    static constexpr qsizetype kMaxSkippedLogged = 64; // bytes shown of one run outside a frame

    LinkHost& host_;
    bool frame_log_on_ = false;
    uint16_t wait_sequence_ = 0xFFFF;
    int32_t last_ack_status_ = 0;
    uint8_t no_preset_count_ = 0;  // accepted 0x21 acknowledgements not reported yet
    bool no_preset_reported_ = false; // once per connection
    std::deque<frame_node_s> tx_queue_;
    std::deque<QByteArray> rx_queue_;

    QByteArray rx_partial_frame_; // empty while only the start byte has been seen
    int32_t rx_partial_count_ = 0;
    bool rx_ack_received_ = false;
    QByteArray rx_ack_record_;

    QByteArray rx_skipped_; // bytes outside a frame not logged yet (frame logging on)
    qsizetype rx_skipped_count_ = 0;
    QByteArray rx_buf_;
    int rx_pos_ = 0;
    quint64 generation_ = 0; // grows with every reset; a receive step stops when it changes
    quint64 frames_written_ = 0;
    bool transmit_armed_ = false;
    void wake_transmit();
    int reported_error_ = -1; // (echo << 8) | status of the last device error reported

    // The processor's table stream: expected after C4 40 until its begin (bounded by
    // kStreamStartMs), running until its end (bounded by table_stream_ms of its length).
    void watch_stream_sent(const QByteArray& payload);
    void watch_stream_received(const QByteArray& record);
    // Time passes for the stream's bounds (counted by the transmit tick).
    void stream_time(int ms);
    void end_stream();
    bool stream_expected_ = false;
    bool stream_running_ = false;
    int stream_elapsed_ms_ = 0;
    int stream_bound_ms_ = 0;
};
