#pragma once
// Frames of the MCU's loader: AA, L (bytes after L: sequence, code, payload, checksum),
// sequence, code, payload, checksum = sum of the bytes from L through the payload, modulo
// 256. L carries no offset (unlike the main link's frames). The builders make the frames the
// program sends; the receiver turns the loader's bytes into whole frames.
#include "comm/firmware_files.h"

#include <QByteArray>
#include <cstdint>

namespace loader {

constexpr uint8_t kStart = 0xAA;
constexpr int kDataBytes = 16;     // data bytes per data frame
constexpr int kBlockBytes = 512;   // rewrite unit
constexpr int kMaxFrameBytes = 22; // longest frame the loader sends (L at most 20)
constexpr int kMinLength = 3;      // sequence, code, checksum
constexpr uint8_t kAccepted = 0x06;

enum Code : uint8_t {
    kAddress = 0x80,
    kEndOfEntry = 0x84,
    kRead = 0x86,
    kEndOfUpdate = 0x8A,
    kData = 0x8C,
    kReadData = 0x8D,
    kAcknowledge = 0x9B,
};

// A whole frame for a code and payload under a sequence number.
QByteArray build(uint8_t sequence, uint8_t code, const QByteArray& payload);
QByteArray address_frame(uint8_t sequence, uint32_t address);
// 16 data bytes (shorter input is filled with zeros) and the block number.
QByteArray data_frame(uint8_t sequence, const QByteArray& data, uint8_t block);
QByteArray end_of_entry_frame(uint8_t sequence);
QByteArray read_frame(uint8_t sequence, uint32_t address, uint16_t count);
QByteArray acknowledge_frame(uint8_t sequence);
QByteArray end_of_update_frame(uint8_t sequence);
// The main-link frame that sends the running firmware into its loader.
QByteArray start_frame(FirmwareTarget target);

// Bytes in, whole frames out. A start byte opens a frame; a length byte outside 3..20 drops
// the frame (the receiver looks for the next start byte); a complete frame with a wrong
// checksum is counted and dropped.
class Receiver {
public:
    // Takes one byte; true when it completed a frame with a good checksum (then frame()).
    bool push(uint8_t byte);
    const QByteArray& frame() const { return frame_; }
    int checksum_errors() const { return checksum_errors_; }
    int dropped_frames() const { return dropped_; }
    void reset();

private:
    QByteArray rx_;
    QByteArray frame_;
    bool in_frame_ = false;
    int checksum_errors_ = 0;
    int dropped_ = 0;
};

} // namespace loader
