#pragma once
// The MCU's loader, simulated: entered by the main-link frame E4 04 00 [95], it takes the
// loader frames (address, data, end of entry, read, acknowledge, end of update), writes
// the data into its flash image, answers each frame, and sends the read-back data one frame
// per acknowledgement. Faults: silence, wrong checksums, refusals, one corrupted byte in
// the read-back.
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <vector>

struct ProcSimLoaderFaults {
    bool silent = false;      // answers nothing
    int bad_checksum = 0;     // answers sent with a wrong checksum (-1: all)
    int refuse = 0;           // data frames answered with a negative status (-1: all)
    int64_t corrupt_address = -1; // this flash byte is read back inverted ...
    int corrupt_reads = 0;        // ... this many times (-1: always)
};

class ProcSimLoader {
public:
    static constexpr uint32_t kFlashBytes = 0x20000;
    static constexpr uint8_t kRefusedStatus = 0x15;

    ProcSimLoader();

    // The running firmware jumped into the loader; target byte 0x95 for the advanced start.
    void enter(bool advanced_start);
    bool active() const { return active_; }
    void feed(const QByteArray& bytes);
    std::function<void(const QByteArray&)> output;

    // Flash bytes (0xFF where nothing was written).
    QByteArray flash(uint32_t address, int count) const;
    ProcSimLoaderFaults faults;
    int updates_completed = 0;
    bool advanced_start = false;
    std::vector<QByteArray> received; // every good frame from the PC
    int data_frames = 0;              // data frames received
    quint64 bytes_out = 0;            // bytes of every answer sent
    quint64 bytes_in = 0;             // bytes of every good frame received
    quint64 bytes_fed = 0;            // every byte the loader took, frames or not
    std::vector<uint32_t> address_frames; // addresses of the address frames received

private:
    // False when the frame was refused (a repeat of it is run).
    bool handle(const QByteArray& f);
    void put(QByteArray f);
    void answer(uint8_t code, const QByteArray& payload);
    void send_read_data();
    static bool take(int& counter);

    bool active_ = false;
    QByteArray in_;
    QByteArray last_frame_;
    QByteArray last_answer_;
    std::vector<uint8_t> flash_;
    uint32_t pointer_ = 0;
    uint8_t sequence_ = 0;
    // Read-back in progress.
    bool reading_ = false;
    uint32_t read_address_ = 0;
    int read_left_ = 0;
    bool read_end_sent_ = false;
};
