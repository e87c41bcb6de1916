/*
 * Builds the MCU loader's frames and reassembles received bytes into checked frames. Each builder
 * lays out a payload and hands it to build, which adds the start byte, the length and the
 * checksum; start_frame instead uses the main link's frame builder. Receiver keeps a partial frame
 * across push calls and holds the last good frame until another one completes.
 */
#include "comm/loader_frames.h"

#include "comm/frame.h"

namespace loader {

namespace {
// The payload is 01 31 followed by the address high byte first, so 0x08004000 gives 01 31 08 00 40
// 00.
QByteArray address_payload(uint32_t address)
{
    QByteArray p;
    p.append(char(0x01));
    p.append(char(0x31));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.append(char((address >> shift) & 0xFF));
    return p;
}
} // namespace

QByteArray build(uint8_t sequence, uint8_t code, const QByteArray& payload)
{
    QByteArray f;
    f.reserve(int(payload.size()) + 5);
    f.append(char(kStart));
    // L is the payload size plus 3, so a data frame's 16 bytes plus its block byte give L = 20,
    // the largest the receiver takes.
    f.append(char(payload.size() + 3));
    f.append(char(sequence));
    f.append(char(code));
    f.append(payload);
    // The checksum covers every byte after the start byte appended so far, that is, L through the
    // payload.
    f.append(char(frame::checksum(reinterpret_cast<const uint8_t*>(f.constData()) + 1, int(f.size()) - 1)));
    return f;
}

QByteArray address_frame(uint8_t sequence, uint32_t address) { return build(sequence, kAddress, address_payload(address)); }

QByteArray data_frame(uint8_t sequence, const QByteArray& data, uint8_t block)
{
    // Longer data is cut to 16 bytes and shorter data is padded with zeros; the block number comes
    // last.
    QByteArray p = data.left(kDataBytes);
    p.append(QByteArray(kDataBytes - p.size(), '\0'));
    p.append(char(block));
    return build(sequence, kData, p);
}

QByteArray end_of_entry_frame(uint8_t sequence) { return build(sequence, kEndOfEntry, {}); }

QByteArray read_frame(uint8_t sequence, uint32_t address, uint16_t count)
{
    QByteArray p = address_payload(address);
    // The count follows the address, high byte first.
    p.append(char(count >> 8));
    p.append(char(count & 0xFF));
    return build(sequence, kRead, p);
}

QByteArray acknowledge_frame(uint8_t sequence) { return build(sequence, kAcknowledge, QByteArray(1, char(kAccepted))); }

QByteArray end_of_update_frame(uint8_t sequence) { return build(sequence, kEndOfUpdate, {}); }

QByteArray start_frame(FirmwareTarget target)
{
    QByteArray p;
    p.append(char(frame::kCodeDspCodeMark));
    p.append(char(0x04));
    p.append(char(0x00));
    if (target == FirmwareTarget::Advanced)
        p.append(char(0x95));
    return frame::build(0, p);
}

bool Receiver::push(uint8_t byte)
{
    if (!in_frame_) {
        if (byte == kStart) {
            rx_ = QByteArray(1, char(byte));
            in_frame_ = true;
        }
        return false;
    }
    rx_.append(char(byte));
    // The length byte is checked as it arrives; outside 3..20 the frame is dropped, and that byte
    // is not itself taken as a new start byte.
    if (rx_.size() == 2 && (byte < kMinLength || byte > kMaxFrameBytes - 2)) {
        ++dropped_;
        in_frame_ = false;
        rx_.clear();
        return false;
    }
    // A frame is complete when its size reaches L + 2, the start and length bytes included.
    if (rx_.size() < 2 || rx_.size() < uint8_t(rx_[1]) + 2)
        return false;
    in_frame_ = false;
    // The sum runs from L to the byte before the checksum and is compared with the last byte.
    const uint8_t sum = frame::checksum(reinterpret_cast<const uint8_t*>(rx_.constData()) + 1, int(rx_.size()) - 2);
    if (sum != uint8_t(rx_.back())) {
        ++checksum_errors_;
        rx_.clear();
        return false;
    }
    frame_ = rx_;
    rx_.clear();
    return true;
}

void Receiver::reset()
{
    rx_.clear();
    frame_.clear();
    in_frame_ = false;
    checksum_errors_ = 0;
    dropped_ = 0;
}

} // namespace loader
