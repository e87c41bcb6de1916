#pragma once
// The serial frame: AA, L = C0 + n, sequence, code, data, checksum. Constants, the
// checksum and the text forms used by the frame log.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace frame {

constexpr uint8_t kStart = 0xAA;
constexpr uint8_t kLengthBase = 0xC0;
constexpr uint8_t kMinRxLength = 0xC4;    // processor frames: one to thirteen data bytes
constexpr uint8_t kMaxRxLength = 0xD0;
constexpr uint8_t kMinTxLength = 0xC3;    // a code alone
constexpr int kMaxTxPayload = 12;         // code and eleven data bytes
constexpr int kLastFrameSize = 19;

// Command codes.
enum Code : uint8_t {
    kCodeRequest = 0xA0,
    kCodeIdentify = 0xB0,
    kCodeAck = 0xC0,
    kCodeStatus = 0xC2,
    kCodeControl = 0xC4,
    kCodeMode = 0xD0,
    kCodeTableMark = 0xE0,
    kCodeTableHeader = 0xE1,
    kCodeTableData = 0xE2,
    kCodeTableUpload = 0xE3,
    kCodeDspCodeMark = 0xE4,
    kCodeDspCodeData = 0xE6,
    kCodeDisplayAdd = 0xE8,
    kCodeDisplayResend = 0xE9,
    kCodeDisplayDelete = 0xEA,
    kCodeDisplayValues = 0xEB,
    kCodeRead = 0xF0,
    kCodeWrite = 0xF2,
    kCodeReadBlock = 0xF4,
    kCodeAddressValues = 0xFA,
    kCodeIgnoreFC = 0xFC,
};

// Modes of D0.
constexpr uint8_t kModeOnLine = 1;   // D0 01: on line, also the keep-alive
constexpr uint8_t kModeOffLine = 2;  // D0 02: off line

// Acknowledgement statuses.
enum AckStatus : uint8_t {
    kAckOk = 0x00,
    kAckSendAgain = 0x01,
    kAckBusy = 0x02,
    kAckNoPreset = 0x21,
    kAckDspUpdate = 0x42,
};

// The statuses with which the processor took the frame: only these complete it.
constexpr bool ack_accepted(uint8_t status)
{
    return status == kAckOk || status == kAckNoPreset || status == kAckDspUpdate;
}

// Sum of the bytes modulo 256.
uint8_t checksum(const uint8_t* p, int n);
inline uint8_t checksum(const QByteArray& b)
{
    return checksum(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
}

// The whole frame for a payload (code followed by data) under a sequence number.
QByteArray build(uint8_t sequence, const QByteArray& payload);

// "XX XX @XX ..." with the code byte (index code_at) marked by '@'.
QString hex_with_code(const uint8_t* p, int n, int code_at);

inline uint8_t byte_at(const QByteArray& b, qsizetype i)
{
    return (i >= 0 && i < b.size()) ? static_cast<uint8_t>(b[i]) : 0;
}

} // namespace frame
