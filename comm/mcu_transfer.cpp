/*
 * Writes firmware segments to the MCU loader over a serial port and then verifies them by reading
 * them back. start_transfer turns the non-empty segments into transfer entries and sends the start
 * frame and the first address frame. Each good frame from the loader then advances a state
 * machine: Writing sends the address, data and end-of-entry frames for each entry; Written begins
 * the read-back; Verifying collects the read data; and compare either ends the update or writes
 * the differing 512-byte blocks again, for at most kLoaderRewritePasses passes. The last frame
 * sent is kept and sent again on each Timer1 tick or refusal until it is accepted, and too many
 * ticks or checksum errors end the transfer.
 */
#include "comm/mcu_transfer.h"

#include "comm/frame.h"
#include "platform/debug_log.h"
#include "platform/serial_port.h"
#include "platform/clock_timer.h"

// ---------------------------------------------------------------- port

SerialLoaderLine::SerialLoaderLine() : port_(std::make_unique<platform::SerialPort>())
{
    // Bytes reach on_receive only while it is set; McuTransfer's destructor clears it.
    port_->set_receive_handler([this](const QByteArray& bytes) {
        if (on_receive)
            on_receive(bytes);
    });
}

SerialLoaderLine::~SerialLoaderLine() = default;

bool SerialLoaderLine::open(const QString& name)
{
    // The port is closed first, so a new name always opens from a closed port.
    port_->close();
    port_->set_port_name(name);
    return port_->open();
}

void SerialLoaderLine::close() { port_->close(); }
bool SerialLoaderLine::is_open() const { return port_->is_open(); }
void SerialLoaderLine::write(const QByteArray& bytes) { port_->write(bytes); }
QString SerialLoaderLine::error_text() const { return port_->error_text(); }

// ---------------------------------------------------------------- transfer

QString mcu_transfer_end_text(McuTransferEnd end)
{
    switch (end) {
    case McuTransferEnd::Success:
        return QStringLiteral("Firmware Update Successful");
    case McuTransferEnd::OpenFailed:
        return QStringLiteral("Open COM port error");
    case McuTransferEnd::NoAnswer:
        return QStringLiteral("Can't commanicaie with device,\nPlease make sure the COM port is correct");
    case McuTransferEnd::ChecksumErrors:
        return QStringLiteral("MCU Error");
    case McuTransferEnd::VerifyFailed:
        // The number of rewrite passes is filled into the text.
        return QStringLiteral("The firmware could not be verified: the processor's memory still differs after "
                              "%1 rewrites.\nPlease click Update to try again.")
            .arg(kLoaderRewritePasses);
    case McuTransferEnd::NoData:
        return QStringLiteral("The MCU file holds no data.");
    }
    return {};
}

McuTransfer::McuTransfer(LoaderPort& port, const platform::TimerClock& clock, QObject* parent)
    : QObject(parent), port_(port)
{
    // Timer1 drives the resends and runs only between timer1(true) and timer1(false).
    Timer1 = new platform::ClockTimer(this, kLoaderResendMs, false, &clock);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });
    // This takes over the port's receive callback, and the destructor resets it so that the port
    // stops calling into this object.
    port_.on_receive = [this](const QByteArray& bytes) { receive_loader_bytes(bytes); };
}

McuTransfer::~McuTransfer() { port_.on_receive = nullptr; }


void McuTransfer::timer1(bool on) { Timer1->set_enabled(on); }

void McuTransfer::send(const QByteArray& frame)
{
    // The frame is kept so that Timer1 and a refusal can send it again.
    tx_pending_ = frame;
    port_.write(frame);
}

void McuTransfer::start_transfer(const QString& port_name, const std::vector<firmware_segment_s>& segments,
                                 FirmwareTarget target)
{
    // Stopping first closes the port and clears the read-backs; the counters then restart, so
    // every run begins at sequence 0.
    stop_transfer();
    segments_ = segments;
    transfers_.clear();
    readbacks_.clear();
    rewrites_.clear();
    receiver_.reset();
    frame_seq_ = 0;
    timeout_count_ = 0;
    rewrite_passes_ = 0;
    current_entry_ = 0;
    // A segment without bytes has nothing to write or read back.
    for (const firmware_segment_s& s : segments_) {
        if (s.bytes.isEmpty())
            continue;
        transm_s t;
        t.count = int32_t(s.bytes.size());
        t.segment = s.index;
        t.address = uint32_t(s.address);
        transfers_.push_back(t);
    }
    // A transfer with no data ends before the port is ever opened.
    if (transfers_.empty()) {
        emit finished(McuTransferEnd::NoData);
        return;
    }
    if (!port_.open(port_name)) {
        emit finished(McuTransferEnd::OpenFailed);
        return;
    }
    running_ = true;
    emit status_text(QStringLiteral("Transfering"));
    // The start frame and the first address frame go out without a pause.
    send(loader::start_frame(target));
    send(loader::address_frame(next_seq(), transfers_[0].address));
    timer1(true);
    loader_state_ = Started;
    // Progress counts the bytes of the current entry only.
    progress_max_ = transfers_[0].count;
    emit progress(0, progress_max_);
}

void McuTransfer::stop_transfer()
{
    // The timer stops before the port closes, so no resend reaches a closed port.
    timer1(false);
    port_.close();
    readbacks_.clear();
    running_ = false;
    emit status_text(QString());
    emit progress(0, progress_max_);
}

void McuTransfer::finish(McuTransferEnd end)
{
    stop_transfer();
    emit finished(end);
}

void McuTransfer::Timer1Timer()
{
    if (!running_)
        return;
    // timeout_count_ is reset only here and in start_transfer, so it counts every tick of the run;
    // on reaching kLoaderResendLimit the run ends with NoAnswer.
    if (++timeout_count_ >= kLoaderResendLimit) {
        timeout_count_ = 0;
        frame_seq_ = 0;
        finish(McuTransferEnd::NoAnswer);
        return;
    }
    if (!tx_pending_.isEmpty())
        port_.write(tx_pending_);
}

void McuTransfer::receive_loader_bytes(const QByteArray& bytes)
{
    for (char c : bytes) {
        // A finish inside handle clears running_, and the rest of the bytes are then dropped.
        if (!running_)
            return;
        const int errors = receiver_.checksum_errors();
        if (receiver_.push(uint8_t(c))) {
            handle(receiver_.frame());
            continue;
        }
        // A checksum error shows up as the receiver's count rising during this push.
        if (receiver_.checksum_errors() != errors) {
            platform::debug_log(QStringLiteral("loader frame with a wrong checksum"));
            if (receiver_.checksum_errors() >= kLoaderChecksumLimit) {
                finish(McuTransferEnd::ChecksumErrors);
                return;
            }
        }
    }
}

void McuTransfer::handle(const QByteArray& f)
{
    if (!handle_code(f))
        return; // a refused frame was sent again; nothing else moves on
    switch (loader_state_) {
    case Writing:
        handle_writing();
        break;
    case Written:
        // After the answer to the last end-of-entry frame, the read-back starts at entry 0 with a
        // fresh read-back record.
        emit progress(0, progress_max_);
        current_entry_ = 0;
        readbacks_.push_back(receive_s{});
        send_read(0);
        loader_state_ = Verifying;
        break;
    case Verifying:
        handle_verifying(f);
        break;
    case Verified:
        // The answer to the end-of-update frame completes the update.
        finish(McuTransferEnd::Success);
        break;
    default:
        break;
    }
}

bool McuTransfer::handle_code(const QByteArray& f)
{
    // The code is at byte 3, after the start byte, L and the sequence.
    const uint8_t code = uint8_t(f[3]);
    // A refusal sends the pending frame again, restarts the timer and returns false, so the state
    // machine stays where it is.
    auto refused = [this] {
        port_.write(tx_pending_);
        timer1(true);
        return false;
    };
    switch (code) {
    case loader::kAddress:
        if (frame::byte_at(f, 6) != loader::kAccepted)
            return refused();
        if (loader_state_ == Started || loader_state_ == Writing) {
            loader_state_ = Writing;
            // Step 2 makes the next handle_writing send data for this entry.
            if (current_entry_ < int(transfers_.size()))
                transfers_[size_t(current_entry_)].step = 2;
        }
        tx_pending_.clear();
        timer1(false);
        break;
    case loader::kAcknowledge:
        if (frame::byte_at(f, 4) != loader::kAccepted)
            return refused();
        timer1(false);
        tx_pending_.clear();
        break;
    case loader::kReadData:
        timer1(false);
        loader_state_ = Verifying;
        break;
    case loader::kEndOfUpdate:
        // The loader's end of update closes the current read-back: step 3 makes handle_verifying
        // move on to the next read or to the compare, and the end of update is acknowledged.
        if (loader_state_ == Verifying && !readbacks_.empty()) {
            readbacks_.back().step = 3;
            send(loader::acknowledge_frame(next_seq()));
            timer1(false);
        }
        break;
    case loader::kRead:
        timer1(false);
        break;
    default:
        break;
    }
    return true;
}

void McuTransfer::handle_writing()
{
    // There is nothing to write once the index is past the last entry.
    if (current_entry_ >= int(transfers_.size()))
        return;
    transm_s& t = transfers_[size_t(current_entry_)];
    const firmware_segment_s& s = segments_[size_t(t.segment)];
    switch (t.step) {
    case 1:
        // Step 1 sends the entry's address, and its accepted answer sets step 2.
        send(loader::address_frame(next_seq(), t.address));
        timer1(true);
        break;
    case 2: {
        if (t.bytes_sent >= t.count)
            break;
        QByteArray data;
        // Each frame takes 16 bytes; with a count of 20, the second frame carries bytes 17 to 20
        // and then 12 zeros, and step 3 is set once byte 20 is sent.
        for (int k = 0; k < loader::kDataBytes; ++k) {
            ++t.bytes_sent;
            if (t.bytes_sent > t.count) {
                data.append('\0');
                t.step = 3;
            } else {
                data.append(s.bytes[t.start_offset + t.bytes_sent - 1]);
                if (t.bytes_sent == t.count)
                    t.step = 3;
            }
        }
        emit progress(std::min(t.bytes_sent, t.count), progress_max_);
        // The block number counts from the start of the segment.
        const int block = (t.start_offset + t.bytes_sent - 1) / loader::kBlockBytes;
        send(loader::data_frame(next_seq(), data, uint8_t(block)));
        timer1(true);
        break;
    }
    case 3:
        // On the last entry the state becomes Written, so the next answer starts the verification;
        // otherwise the next entry begins at step 1 with its own progress maximum.
        send(loader::end_of_entry_frame(next_seq()));
        timer1(true);
        if (current_entry_ + 1 >= int(transfers_.size())) {
            loader_state_ = Written;
            break;
        }
        ++current_entry_;
        transfers_[size_t(current_entry_)].step = 1;
        progress_max_ = transfers_[size_t(current_entry_)].count;
        break;
    default:
        break;
    }
}

void McuTransfer::send_read(int entry)
{
    const transm_s& t = transfers_[size_t(entry)];
    progress_max_ = t.count;
    // The count is cut to 16 bits for the read frame.
    send(loader::read_frame(next_seq(), t.address, uint16_t(t.count)));
    timer1(true);
}

void McuTransfer::handle_verifying(const QByteArray& f)
{
    emit status_text(QStringLiteral("Verifying"));
    if (readbacks_.empty())
        return;
    receive_s& r = readbacks_.back();
    if (r.step == 2) {
        // Bytes 4 to 19 of any frame are read-back data.
        r.data.append(f.mid(4, std::min<qsizetype>(loader::kDataBytes, f.size() - 5)));
        emit progress(int(r.data.size()), progress_max_);
        send(loader::acknowledge_frame(next_seq()));
        timer1(true);
        return;
    }
    // Each transfer entry gets one read-back, and reading goes on until every entry has one.
    if (readbacks_.size() < transfers_.size()) {
        ++current_entry_;
        readbacks_.push_back(receive_s{});
        send_read(current_entry_);
        return;
    }
    compare();
}

void McuTransfer::compare()
{
    rewrites_.clear();
    for (size_t i = 0; i < transfers_.size(); ++i) {
        const transm_s& t = transfers_[i];
        const firmware_segment_s& s = segments_[size_t(t.segment)];
        const QByteArray& back = readbacks_[i].data;
        // Read data that is missing counts as a difference, and each differing byte lists its
        // segment's 512-byte block once.
        for (int j = 0; j < t.count; ++j) {
            const int offset = t.start_offset + j;
            if (j < back.size() && back[j] == s.bytes[offset])
                continue;
            const int block = offset / loader::kBlockBytes;
            bool listed = false;
            for (const rewrite_s& w : rewrites_)
                listed = listed || (w.segment == t.segment && w.block == block);
            if (!listed)
                rewrites_.push_back({t.segment, block, uint32_t(s.address) + uint32_t(block * loader::kBlockBytes)});
        }
    }
    if (rewrites_.empty()) {
        // With no differences, end of update is sent, and its answer in Verified finishes with
        // success.
        send(loader::end_of_update_frame(next_seq()));
        timer1(true);
        loader_state_ = Verified;
        return;
    }
    // The pass count rises before the check, so the blocks are rewritten at most
    // kLoaderRewritePasses times.
    if (++rewrite_passes_ > kLoaderRewritePasses) {
        finish(McuTransferEnd::VerifyFailed);
        return;
    }
    platform::debug_log(QStringLiteral("MCU verify: %1 block(s) to write again").arg(rewrites_.size()));
    transfers_.clear();
    readbacks_.clear();
    for (const rewrite_s& w : rewrites_) {
        const firmware_segment_s& s = segments_[size_t(w.segment)];
        transm_s t;
        // Rewrite entries begin at step 2 because the first entry's address frame is sent below,
        // and later entries go through step 1 from step 3.
        t.step = 2;
        t.address = w.address;
        t.start_offset = w.block * loader::kBlockBytes;
        // A block near the segment's end is shorter; block 2 of a 1300-byte segment holds 276
        // bytes.
        t.count = std::min<int32_t>(loader::kBlockBytes, int32_t(s.bytes.size()) - t.start_offset);
        t.segment = w.segment;
        transfers_.push_back(t);
    }
    current_entry_ = 0;
    progress_max_ = transfers_[0].count;
    emit status_text(QStringLiteral("Transfering"));
    send(loader::address_frame(next_seq(), transfers_[0].address));
    timer1(true);
    loader_state_ = Writing;
}
