#pragma once
// The MCU firmware transfer through the MCU's loader, on a port of its own: the start frame
// that sends the running firmware into its loader, the write pass over every segment (address,
// 16-byte data frames, end of entry), the read-back and compare, the rewrite of the 512-byte
// blocks that differ, and the end of the update. One frame is in flight at a time; Timer1
// (200 ms) sends it again, and thirty of its ticks in one update end the update. The window
// shows progress and the end through the signals.
#include "comm/firmware_files.h"
#include "comm/loader_frames.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class SerialPort;
class TimerClock;
class ClockTimer;
} // namespace platform

constexpr int kLoaderResendMs = 200;
constexpr int kLoaderResendLimit = 30;     // Timer1 ticks in one update
constexpr int kLoaderChecksumLimit = 10;   // frames with a wrong checksum in one update
constexpr int kLoaderRewritePasses = 4;    // compares with differences before the update fails

// The byte port the loader is reached through.
class LoaderPort {
public:
    virtual ~LoaderPort() = default;
    virtual bool open(const QString& name) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Where received bytes go.
    std::function<void(const QByteArray&)> on_receive;
};

// LoaderPort over the platform's serial port (115200 8N1, raw, DTR and RTS off).
class SerialLoaderLine : public LoaderPort {
public:
    SerialLoaderLine();
    ~SerialLoaderLine() override;
    bool open(const QString& name) override;
    void close() override;
    bool is_open() const override;
    void write(const QByteArray& bytes) override;
    QString error_text() const;

private:
    std::unique_ptr<platform::SerialPort> port_;
};

enum class McuTransferEnd {
    Success,
    OpenFailed,     // the port could not be opened
    NoAnswer,       // the resend limit
    ChecksumErrors, // too many frames with a wrong checksum
    VerifyFailed,   // blocks still differ after kLoaderRewritePasses rewrites
    NoData,         // no segment holds a byte
};
// The message of an end ("Firmware Update Successful" ...), and whether it is an error.
QString mcu_transfer_end_text(McuTransferEnd end);

class McuTransfer : public QObject {
    Q_OBJECT
public:
    enum LoaderState { Idle = 0, Started = 1, Writing = 2, Written = 3, Verifying = 4, Verified = 5 };

    // One entry of a write pass: a segment, or a block of one to write again.
    struct transm_s {
        int step = 0; // 0 none yet, 1 address, 2 data, 3 end of entry
        int32_t start_offset = 0;
        int32_t count = 0;
        int32_t segment = 0;
        int32_t bytes_sent = 0;
        uint32_t address = 0;
    };
    struct receive_s {
        int step = 2; // 2 reading, 3 complete
        QByteArray data;
    };
    struct rewrite_s {
        int32_t segment = 0;
        int32_t block = 0;
        uint32_t address = 0;
    };

    // The port outlives the transfer.
    // The port and the clock of Timer1 outlive the transfer.
    McuTransfer(LoaderPort& port, const platform::TimerClock& clock, QObject* parent = nullptr);
    ~McuTransfer() override;


    // Opens the port and starts the update of the segments for the target; the end comes
    // through finished().
    void start_transfer(const QString& port_name, const std::vector<firmware_segment_s>& segments, FirmwareTarget target);
    // Received bytes from the loader.
    void receive_loader_bytes(const QByteArray& bytes);
    // Timer1: resends the pending frame; the resend limit ends the update.
    void Timer1Timer();
    // Ends a running update (no message): Timer1 off, the port closed.
    void stop_transfer();

    bool running() const { return running_; }
    int loader_state() const { return loader_state_; }
    uint8_t frame_seq() const { return frame_seq_; }
    int timeout_count() const { return timeout_count_; }
    int checksum_errors() const { return receiver_.checksum_errors(); }
    int rewrite_passes() const { return rewrite_passes_; }
    const std::vector<rewrite_s>& last_rewrites() const { return rewrites_; }
    const QByteArray& tx_pending() const { return tx_pending_; }

    platform::ClockTimer* Timer1;

signals:
    // "Transfering", "Verifying" or empty.
    void status_text(const QString& text);
    void progress(int position, int maximum);
    void finished(McuTransferEnd end);

private:
    void send(const QByteArray& frame);
    uint8_t next_seq() { return frame_seq_++; }
    void handle(const QByteArray& f);
    bool handle_code(const QByteArray& f);
    void handle_writing();
    void handle_verifying(const QByteArray& f);
    void send_read(int entry);
    void compare();
    void finish(McuTransferEnd end);
    void timer1(bool on);

    LoaderPort& port_;
    loader::Receiver receiver_;
    std::vector<firmware_segment_s> segments_;
    std::vector<transm_s> transfers_;
    std::vector<receive_s> readbacks_;
    std::vector<rewrite_s> rewrites_;
    QByteArray tx_pending_;
    uint8_t frame_seq_ = 0;
    int current_entry_ = 0;
    int loader_state_ = Idle;
    int timeout_count_ = 0;
    int rewrite_passes_ = 0;
    int progress_max_ = 0;
    bool running_ = false;
};
