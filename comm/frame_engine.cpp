/*
 * Runs both directions of the serial frame protocol for a host that supplies the port, the timers
 * and the link events. Outgoing payloads wait in tx_queue_, and transmit() sends one frame at a
 * time that needs acknowledging, keeping it in last_frame for repeats, while our own
 * acknowledgements jump the queue and may pass at any time. The AckWait, Transmit and KeepAlive
 * timers drive repeats, the next frame and D0 01. receive() cuts incoming bytes into records,
 * possibly across calls, then checks, acknowledges and dispatches them, and handles the
 * processor's acknowledgements after each step. reset() bumps generation_ so that loops in
 * progress stop when a host callback resets the engine.
 */
#include "comm/frame_engine.h"

#include <algorithm>

using namespace frame;

bool is_off_line_frame(const QByteArray& payload)
{
    return payload.size() == 2 && byte_at(payload, 0) == kCodeMode && byte_at(payload, 1) == kModeOffLine;
}

int table_stream_ms(int length)
{
    // The bound is the line time of ceil(length / kUploadBytesPerFrame) + 2 frames, plus half
    // again, plus kStreamMarginMs. A length one byte over two full frames counts 3 + 2 = 5 frames,
    // and a negative length counts as 0.
    const int frames = (std::max(length, 0) + kUploadBytesPerFrame - 1) / kUploadBytesPerFrame + 2;
    const qint64 line_ms = qint64(frames) * kUploadFrameLineBytes * 1000 / kLineBytesPerSecond;
    return int(line_ms + line_ms / 2) + kStreamMarginMs;
}

namespace {
constexpr uint8_t kTableRequest = 0x40;
constexpr uint8_t kSpaceDsp = 2;
constexpr uint8_t kSpaceMcu = 4;
constexpr uint8_t kTableBegin = 0;
constexpr uint8_t kTableEnd = 1;
} // namespace

void FrameEngine::watch_stream_sent(const QByteArray& payload)
{
    // Sending C4 40 only starts waiting for the stream: if no E1 begin header arrives within
    // kStreamStartMs, stream_time() gives up.
    if (byte_at(payload, 0) == kCodeControl && byte_at(payload, 1) == kTableRequest) {
        stream_expected_ = true;
        stream_elapsed_ms_ = 0;
        stream_bound_ms_ = kStreamStartMs;
    }
}

void FrameEngine::watch_stream_received(const QByteArray& record)
{
    // Records are [n, sequence, code, data..., checksum], so the code is byte 2, and a header's
    // space and sub-code are bytes 3 and 4.
    const uint8_t code = byte_at(record, 2);
    if (code == kCodeTableUpload) {
        // An E3 frame adds no time, but it checks the running stream against its bound and ends it
        // if it is already overdue.
        if (stream_running_)
            stream_time(0);
        return;
    }
    if (code != kCodeTableHeader)
        return;
    const uint8_t space = byte_at(record, 3);
    const uint8_t sub = byte_at(record, 4);
    if (space != kSpaceDsp && space != kSpaceMcu)
        return;
    // The begin header must carry the big-endian length in bytes 5 and 6 before its checksum,
    // hence n of at least 7.
    if (sub == kTableBegin && byte_at(record, 0) >= 7) {
        stream_expected_ = false;
        stream_running_ = true;
        stream_elapsed_ms_ = 0;
        stream_bound_ms_ = table_stream_ms((byte_at(record, 5) << 8) | byte_at(record, 6));
        log(QStringLiteral("Table stream: %1 ms at most").arg(stream_bound_ms_));
    } else if (sub == kTableEnd) {
        end_stream();
        // The end header restarts an armed transmit timer so that the frames held back go out.
        wake_transmit();
    }
}

void FrameEngine::stream_time(int ms)
{
    if (!stream_expected_ && !stream_running_)
        return;
    stream_elapsed_ms_ += ms;
    if (stream_elapsed_ms_ < stream_bound_ms_)
        return;
    log(stream_running_ ? QStringLiteral("Table stream overdue") : QStringLiteral("Table stream not started"));
    end_stream();
}

void FrameEngine::end_stream()
{
    stream_expected_ = stream_running_ = false;
    stream_elapsed_ms_ = stream_bound_ms_ = 0;
}

void FrameEngine::queue_frame(const QByteArray& payload, bool wait_for_reply)
{
    tx_queue_.push_back(frame_node_s{payload, wait_for_reply});
    // off_line_queued marks that D0 02 waits in the queue; transmit() clears it when that frame
    // goes out.
    if (is_off_line_frame(payload))
        off_line_queued = true;
    wake_transmit();
}

void FrameEngine::queue_frame_first(const QByteArray& payload)
{
    // Front insertion lets an acknowledgement pass any frames already queued; it never waits for a
    // reply.
    tx_queue_.push_front(frame_node_s{payload, false});
    wake_transmit();
}

void FrameEngine::wake_transmit()
{
    if (transmit_armed_)
        host_.link_timer(LinkTimer::Transmit, true); // a running timer keeps its count
}

void FrameEngine::arm_transmit(bool on)
{
    transmit_armed_ = on;
    host_.link_timer(LinkTimer::Transmit, on);
}

bool FrameEngine::drop_head_frame()
{
    if (tx_queue_.empty())
        return false;
    tx_queue_.pop_front();
    return true;
}

void FrameEngine::log(const QString& line)
{
    if (frame_log_on_)
        host_.link_log(line);
}

void FrameEngine::write_frame(const QByteArray& bytes)
{
    ++frames_written_;
    host_.link_write(bytes);
    if (frame_log_on_)
        log(QStringLiteral("A   P=>")
            + hex_with_code(reinterpret_cast<const uint8_t*>(bytes.constData()) + 1, int(bytes.size()) - 1, 2));
}

void FrameEngine::transmit_next() { transmit(true); }

void FrameEngine::transmit(bool may_repeat)
{
    // A repeat resends last_frame byte for byte, under its original sequence number, so the echo
    // in the processor's acknowledgement still matches last_frame.
    if (resend_pending && !last_frame.isEmpty()) {
        if (may_repeat && !stream_running_) {
            write_frame(last_frame);
            resend_pending = false;
            awaiting_ack = true;
            host_.link_timer(LinkTimer::AckWait, true);
            return;
        }
        // The repeat waits for a timer step; our own acknowledgements go out meanwhile.
        if (!tx_queue_.empty() && byte_at(tx_queue_.front().payload, 0) == kCodeAck)
            send_head_ack();
        return;
    }
    // A pending repeat with no last frame has nothing to repeat, so it is dropped and the queue
    // goes on.
    resend_pending = false;
    if (tx_queue_.empty())
        return;
    const frame_node_s& head = tx_queue_.front();
    const uint8_t code = byte_at(head.payload, 0);
    // While the processor's table streams, only our acknowledgements go out.
    if (stream_holds_sending() && code != kCodeAck)
        return;
    if (!awaiting_ack) {
        // Each frame takes the next sequence number, with 255 wrapping to 0; acknowledgements sent
        // by send_head_ack() use numbers from the same counter.
        const uint8_t seq = static_cast<uint8_t>(tx_sequence);
        QByteArray bytes = build(seq, head.payload);
        if (head.wait_for_reply)
            wait_sequence_ = seq;
        if (is_off_line_frame(head.payload)) {
            // The frames queued before D0 02 have gone out: the close waits for the
            // acknowledgement of this very frame.
            off_line_queued = false;
            disconnect_after_ack = true;
        }
        if (++tx_sequence > 255)
            tx_sequence = 0;
        last_frame = bytes;
        // The payload is copied before pop_front(), which destroys the element that head refers
        // to.
        const QByteArray sent_payload = head.payload;
        tx_queue_.pop_front();
        write_frame(bytes);
        watch_stream_sent(sent_payload);
        // Acknowledgements expect nothing back, so awaiting_ack stays clear and the next frame may
        // follow at once.
        if (code != kCodeAck) {
            awaiting_ack = true;
            host_.link_timer(LinkTimer::AckWait, true);
        }
        return;
    }
    // Awaiting an acknowledgement: only our own acknowledgements may pass.
    if (code == kCodeAck)
        send_head_ack();
}

void FrameEngine::send_head_ack()
{
    QByteArray bytes = build(static_cast<uint8_t>(tx_sequence), tx_queue_.front().payload);
    if (++tx_sequence > 255)
        tx_sequence = 0;
    tx_queue_.pop_front();
    write_frame(bytes);
}

void FrameEngine::on_transmit_timer()
{
    host_.link_timer(LinkTimer::Transmit, false);
    // The transmit tick keeps the time of a table stream's bounds: it runs while one holds
    // the sending.
    stream_time(kTransmitIntervalMs);
    // stream_time() runs first so that an overdue stream ends before this tick decides whether
    // anything is held back.
    if (tx_queue_.empty() && !resend_pending && !stream_holds_sending()) {
        host_.link_timer(LinkTimer::KeepAlive, true);
        if (!transmit_armed_)
            host_.link_timer(LinkTimer::Transmit, true); // a host that never arms it: always on
        return; // idle: the next queued frame starts the timer again
    }
    transmit_next();
    host_.link_timer(LinkTimer::Transmit, true);
}

void FrameEngine::on_keepalive_timer()
{
    host_.link_timer(LinkTimer::KeepAlive, false);
    // No keep-alive interleaves with a table stream: the stream itself shows the processor
    // is there.
    if (stream_holds_sending()) {
        host_.link_timer(LinkTimer::KeepAlive, true);
        return;
    }
    // The keep-alive goes through the queue like any frame, so it waits behind an unacknowledged
    // one. keepalive_sent makes the acknowledgement that follows restart the keep-alive timer.
    queue_frame(QByteArray::fromRawData("\xD0\x01", 2));
    keepalive_sent = true;
    transmit_next();
}

void FrameEngine::on_ack_timeout()
{
    host_.link_timer(LinkTimer::AckWait, false);
    // An acknowledgement behind a table stream waits as long as the stream's bound allows.
    if (stream_running_) {
        host_.link_timer(LinkTimer::AckWait, true);
        return;
    }
    resend_pending = true;
    awaiting_ack = false;
    // busy_answer comes from a 02 acknowledgement, which leaves AckWait running; this time-out
    // then repeats the frame, and only the log text tells the two cases apart.
    log(busy_answer ? QStringLiteral("MCU Busy ") : QStringLiteral("Time Out "));
    busy_answer = false;
    ++ack_timeout_count;
    // busy_count is reset only by an accepted or send-again answer, and ack_timeout_count also by
    // a busy one, so each limit counts failures in a row.
    if (ack_timeout_count >= kMaxAckTimeouts || busy_count >= kMaxBusyAnswers) {
        fail(busy_count >= kMaxBusyAnswers ? LinkFailure::Busy : LinkFailure::NoAcknowledgement);
        return;
    }
    // resend_pending is set and no stream runs here, so this repeats last_frame at once.
    transmit_next();
}

void FrameEngine::fail(LinkFailure why)
{
    disconnect_after_ack = false;
    off_line_queued = false;
    host_.link_failed(why);
}

void FrameEngine::prepare_connection()
{
    // With keepalive_sent set, the first acknowledgement restarts the keep-alive timer.
    keepalive_sent = true;
    awaiting_ack = false;
    resend_pending = false;
}

void FrameEngine::reset()
{
    // Bumping generation_ stops the loops in receive() and handle_frame() when the host resets the
    // engine from inside one of its callbacks.
    ++generation_;
    transmit_armed_ = false;
    tx_queue_.clear();
    rx_queue_.clear();
    tx_sequence = 0;
    last_frame.clear();
    resend_pending = false;
    awaiting_ack = false;
    ack_timeout_count = 0;
    busy_count = 0;
    send_again_count = 0;
    reported_error_ = -1;
    busy_answer = false;
    keepalive_sent = false;
    disconnect_after_ack = false;
    off_line_queued = false;
    rx_partial = false;
    rx_partial_frame_.clear();
    rx_partial_count_ = 0;
    rx_skipped_.clear();
    rx_skipped_count_ = 0;
    rx_ack_received_ = false;
    rx_ack_record_.clear();
    rx_ack_pending = false;
    rx_checksum_error = false;
    rx_device_sequence = 0;
    rx_buf_.clear();
    rx_pos_ = 0;
    end_stream();
    last_ack_status_ = 0;
    no_preset_count_ = 0;
    no_preset_reported_ = false;
}

// ---------------------------------------------------------------- receive

void FrameEngine::receive(const QByteArray& bytes)
{
    log(QStringLiteral("Even ACT:") + QString::number(bytes.size()));
    const quint64 gen = generation_;
    rx_buf_ = bytes;
    rx_pos_ = 0;
    int count = int(bytes.size());
    while (count > 0 && gen == generation_)
        count = parse_received(count);
    if (gen == generation_) {
        log_skipped();
        rx_buf_.clear();
    }
}

void FrameEngine::log_skipped()
{
    if (rx_skipped_count_ == 0)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(rx_skipped_.constData());
    log(QStringLiteral("MCU=>") + hex_with_code(p, int(rx_skipped_.size()), -1)
        + (rx_skipped_count_ > rx_skipped_.size() ? QStringLiteral("... ") : QString())
        + QStringLiteral("dropped %1: no frame start").arg(rx_skipped_count_));
    rx_skipped_.clear();
    rx_skipped_count_ = 0;
}

void FrameEngine::log_bad_length(uint8_t length)
{
    if (!frame_log_on_)
        return;
    const uint8_t bytes[] = {kStart, length};
    log(QStringLiteral("MCU=>") + hex_with_code(bytes, 2, -1) + QStringLiteral("dropped: length out of range"));
}

uint8_t FrameEngine::read_byte()
{
    return rx_pos_ < rx_buf_.size() ? static_cast<uint8_t>(rx_buf_[rx_pos_++]) : 0;
}

static bool length_ok(uint8_t l) { return l >= kMinRxLength && l <= kMaxRxLength; }

int FrameEngine::parse_received(int count)
{
    // A frame may arrive split across receive() calls. rx_partial with an empty rx_partial_frame_
    // means AA was the last byte; otherwise the record is partly filled and rx_partial_count_ of
    // its bytes are in.
    if (!rx_partial) {
        const uint8_t b = read_byte();
        --count;
        if (b != kStart) {
            // Bytes before AA are counted only while the log is on, and at most kMaxSkippedLogged
            // of them are kept for showing.
            if (frame_log_on_) {
                if (rx_skipped_.size() < kMaxSkippedLogged)
                    rx_skipped_.append(char(b));
                ++rx_skipped_count_;
            }
            return end_step(count);
        }
        log_skipped();
        if (count <= 0) {
            rx_partial = true;
            rx_partial_frame_.clear();
            rx_partial_count_ = 0;
            return end_step(count);
        }
        const uint8_t l = read_byte();
        --count;
        // A bad length drops AA and the length byte; the next call reads the following byte as a
        // possible AA.
        if (!length_ok(l)) {
            log_bad_length(l);
            return count;
        }
        // n counts the sequence, code, data and checksum bytes: C5 gives n = 5 and a record [5,
        // seq, code, d1, d2, chk].
        const int n = l - kLengthBase;
        QByteArray record(n + 1, '\0');
        record[0] = char(n);
        if (count < n) {
            for (int i = 0; i < count; ++i)
                record[1 + i] = char(read_byte());
            rx_partial_count_ = count;
            rx_partial_frame_ = record;
            rx_partial = true;
            return end_step(0);
        }
        for (int i = 1; i <= n; ++i)
            record[i] = char(read_byte());
        count -= n;
        check_record(record, false);
        handle_frame(record);
        return end_step(count);
    }

    if (rx_partial_frame_.isEmpty()) {
        const uint8_t l = read_byte();
        --count;
        if (!length_ok(l)) {
            log_bad_length(l);
            rx_partial = false;
            rx_partial_count_ = 0;
            return count;
        }
        const int n = l - kLengthBase;
        rx_partial_frame_ = QByteArray(n + 1, '\0');
        rx_partial_frame_[0] = char(n);
        rx_partial_count_ = 0;
    }
    const int n = static_cast<uint8_t>(rx_partial_frame_[0]);
    // Example: AA C5 07 in one call and C2 42 01 chk in the next. The first call leaves one of
    // five bytes filled, and the second adds four and completes the record.
    while (rx_partial_count_ < n && count > 0) {
        rx_partial_frame_[1 + rx_partial_count_] = char(read_byte());
        ++rx_partial_count_;
        --count;
    }
    if (rx_partial_count_ == n) {
        const QByteArray record = rx_partial_frame_;
        rx_partial = false;
        rx_partial_frame_.clear();
        rx_partial_count_ = 0;
        check_record(record, true);
        handle_frame(record);
    }
    return end_step(count);
}

void FrameEngine::check_record(const QByteArray& record, bool completed_from_partial)
{
    const int n = static_cast<uint8_t>(record[0]);
    const auto* p = reinterpret_cast<const uint8_t*>(record.constData());
    // Starting from C0 + n adds back the length byte L, so the sum covers L, sequence, code and
    // data, as frame::build() computes it.
    unsigned sum = kLengthBase + n;
    for (int i = 1; i < n; ++i)
        sum += p[i];
    const uint8_t computed = static_cast<uint8_t>(sum & 0xFF);
    rx_checksum_error = computed != p[n];
    if (frame_log_on_) {
        QString line = QStringLiteral("MCU=>") + hex_with_code(p, n + 1, 2);
        if (!rx_checksum_error)
            line += completed_from_partial ? QStringLiteral(" CHS OK!!") : QStringLiteral(" CHS OK");
        else
            line += (completed_from_partial ? QStringLiteral(" CHS Error!! ") : QStringLiteral(" CHS Error "))
                    + hex_with_code(&computed, 1, -1).trimmed();
        log(line);
    }
}

void FrameEngine::handle_frame(const QByteArray& record)
{
    const uint8_t code = static_cast<uint8_t>(record[2]);
    if (code == kCodeAck) {
        // A damaged acknowledgement says nothing reliable: it is left to the time-out.
        if (rx_checksum_error) {
            rx_checksum_error = false;
            return;
        }
        // The acknowledgement is only stored here; end_step() handles it after the rest of this
        // parsing step.
        rx_ack_received_ = true;
        rx_ack_record_ = record;
        return;
    }
    const bool damaged = rx_checksum_error;
    rx_ack_pending = true;
    rx_device_sequence = static_cast<uint8_t>(record[1]);
    // A damaged frame is still acknowledged, with status 1, because send_ack() reads
    // rx_checksum_error.
    send_ack(rx_device_sequence, code);
    if (damaged) {
        host_.link_damaged_frame(code);
        return; // acknowledged with error; the processor may send it again
    }
    watch_stream_received(record);
    rx_queue_.push_back(record);
    const quint64 gen = generation_;
    // Each record is popped before the host sees it, and the loop stops once a reset inside
    // link_dispatch() changes generation_.
    while (!rx_queue_.empty() && gen == generation_) {
        const QByteArray head = rx_queue_.front();
        rx_queue_.pop_front();
        host_.link_dispatch(head);
    }
}

void FrameEngine::send_ack(int sequence, uint8_t code)
{
    if (!rx_ack_pending)
        return;
    // C0, EB and D0 frames get no acknowledgement, except while disconnect_after_ack waits for the
    // close, when every frame gets one.
    const bool silent = code == kCodeAck || code == kCodeDisplayValues || code == kCodeMode;
    if (disconnect_after_ack || !silent) {
        QByteArray ack(3, '\0');
        ack[0] = char(kCodeAck);
        // The payload is C0, then a status (0 when taken, 1 to send again after a checksum error),
        // then the processor's sequence as the echo.
        ack[1] = char(rx_checksum_error ? 1 : 0);
        ack[2] = char(sequence);
        queue_frame_first(ack);
    }
    rx_ack_pending = false;
    rx_checksum_error = false;
}

int FrameEngine::end_step(int count)
{
    if (rx_ack_received_) {
        rx_ack_received_ = false;
        const QByteArray record = rx_ack_record_;
        rx_ack_record_.clear();
        handle_ack(record);
    }
    // Queued frames go on; a repeat asked for by the processor waits for a timer step.
    if (!tx_queue_.empty())
        transmit(false);
    return count;
}

void FrameEngine::handle_ack(const QByteArray& record)
{
    // n = 5 for [C0, status, echo]; a shorter acknowledgement carries no echo.
    if (static_cast<uint8_t>(record[0]) < 5)
        return;
    const uint8_t status = static_cast<uint8_t>(record[3]);
    const uint8_t echo = static_cast<uint8_t>(record[4]);
    // An echo other than the last frame's sequence skips this block and changes only the busy
    // count and the keep-alive timer, yet an accepted status still reaches link_ack_echo() below.
    if (!last_frame.isEmpty() && echo == last_frame_sequence()) {
        if (ack_accepted(status)) {
            last_ack_status_ = status;
            // Closing ends here: AckWait and the flags are cleared and link_closed() is reported,
            // and the keep-alive and link_ack_echo() steps below are skipped.
            if (disconnect_after_ack) {
                host_.link_timer(LinkTimer::AckWait, false);
                rx_ack_pending = false;
                disconnect_after_ack = false;
                resend_pending = false;
                host_.link_closed(status);
                return;
            }
            if (status == kAckNoPreset && !no_preset_reported_) {
                // no_preset_count_ starts at 0 and rises with each matching 21 answer, so the
                // notice comes with answer kNoPresetNoticeAfter + 2, and only once until reset().
                if (no_preset_count_ > kNoPresetNoticeAfter) {
                    no_preset_reported_ = true;
                    last_ack_status_ = 0;
                    no_preset_count_ = 0;
                    host_.link_no_preset();
                } else {
                    ++no_preset_count_;
                }
            }
            if (host_.link_declares_on_line())
                host_.link_on_line();
            busy_answer = false;
            busy_count = 0;
            send_again_count = 0;
            ack_timeout_count = 0;
            reported_error_ = -1;
            host_.link_timer(LinkTimer::AckWait, false);
            resend_pending = false;
            awaiting_ack = false;
            if (!tx_queue_.empty())
                transmit_next();
        } else if (status == kAckSendAgain) {
            busy_answer = false;
            host_.link_timer(LinkTimer::AckWait, false);
            resend_pending = true;
            wake_transmit();
            awaiting_ack = false;
            busy_count = 0;
            ack_timeout_count = 0;
            // Like busy answers, repeats without an accepted acknowledgement are bounded.
            if (++send_again_count >= kMaxSendAgainAnswers) {
                fail(LinkFailure::SendAgain);
                return;
            }
        } else if (status != kAckBusy) {
            // Other statuses are reported once per echo and status pair, so the same answer to a
            // repeat is not reported again until an accepted acknowledgement clears
            // reported_error_.
            const int report = (echo << 8) | status;
            if (report != reported_error_) {
                reported_error_ = report;
                host_.link_device_error(status);
            }
        }
    }
    if (status == kAckBusy) {
        busy_answer = true;
        ++busy_count;
        ack_timeout_count = 0;
    }
    if (keepalive_sent) {
        host_.link_timer(LinkTimer::KeepAlive, true);
        keepalive_sent = false;
    } else {
        // The transmit tick enables it again once nothing is queued: the keep-alive runs
        // whenever nothing else is due.
        host_.link_timer(LinkTimer::KeepAlive, false);
        wake_transmit();
    }
    // Only a frame the processor took completes the request that waits for it.
    if (ack_accepted(status))
        host_.link_ack_echo(echo, status);
}
