#pragma once
// Address access: the single operations of the link whose end the caller must know (MCU
// address reads and writes, client requests through the request queue, DSP read-back), the
// supervision that ends each of them by success or time-out (cmdwait, 100 ms; AdrTimer,
// 10 ms), and the link acquisition of a window's operation. It owns its marks and timers; the
// link hands it the acknowledgements and replies it waits for.
#include "comm/link_reports.h"
#include "comm/link_state.h"
#include "comm/request_queue.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

class ClientLink;
class FrameEngine;
class OpenDesignLink;
class PortScanner;

namespace platform {
class ClockTimer;
}

constexpr int kOnLineWaitTicks = 30;   // cmdwait ticks (100 ms) for the processor to answer
constexpr int kReplyWaitTicks = 70;    // cmdwait ticks for the acknowledgement or reply
constexpr int kDspReadTicks = 2999;    // AdrTimer ticks (10 ms) for a DSP read-back
constexpr int kAccessStartDelayMs = 200;
constexpr int kAccessReasks = 3;       // reads that ask again for words a damaged frame lost

// The marks of the operation under way (written by AddressAccess only).
struct access_marks_s {
    uint8_t access_busy = 0;
    uint8_t access_read_pending = 0;
    uint8_t access_write_pending = 0;
    uint16_t access_address = 0;      // first address written, or the request's code
    uint8_t access_mode = 0;          // 1 address access, 2 client request, 0 none
    uint8_t await_on_line = 0;
    uint8_t await_reply = 0;
    uint8_t access_finished = 0;
    int32_t online_wait_ticks = 0;
    int32_t reply_wait_ticks = 0;
    std::deque<pending_address_s> access_pending;
    // Link acquisition for a window's operation.
    uint8_t link_was_on_line = 0;
    uint8_t link_opened_for_operation = 0;
    // DSP read-back.
    std::deque<pending_address_s> dsp_read_pending;
    std::deque<pending_address_s> dsp_read_done;
    int32_t adr_ticks = 0;
};

class AddressAccess : public QObject {
    Q_OBJECT
public:
    // The link, the design's side and the port scanner (whose remembered port an operation
    // opens) outlive the address access; the timers run on the link's clock, the messages go
    // to `reports`.
    AddressAccess(ClientLink& link, OpenDesignLink& design, PortScanner& ports, LinkReports& reports, QObject* parent);
    ~AddressAccess() override;

    // 0 started, 2 bad write flag, 3 no addresses, 4 another operation holds the sender.
    uint8_t rs232_address_access(const uint16_t* addresses, const uint16_t* values, int count, int write);
    void rs232_queue_mcu_access(const uint16_t* addresses, const uint16_t* values, int count, int write);
    uint8_t rs232_send_request(uint8_t code, const uint8_t* payload, int length);
    void rs232_read_dsp_values(int dsp, const uint16_t* addresses, int count);
    // 0 opened, 1 could not open (or a failed operation still holds its marks), 2 already on
    // line, 3 a stale acquisition was dropped.
    uint8_t rs232_acquire_link();
    void rs232_release_link();
    // The "System Status" line of an operation that an MCU update's hold of the port refuses.
    void report_port_held();
    // Replies and acknowledgements the operation waits for.
    void rs232_access_on_ack(uint8_t echo);
    bool rs232_access_on_reply(const uint16_t* addresses, int count);
    bool rs232_access_reads(uint16_t address) const;
    // An MCU read of this access is under way.
    bool reading() const { return marks.access_busy && marks.access_read_pending; }
    // The number of the last address access or client request started (each start counts
    // one): with marks.access_busy, whether the access a caller started still runs.
    uint32_t access_number() const { return access_number_; }
    // A frame from the processor failed its checksum: while an MCU read waits for its reply,
    // the words still pending are asked for again (at most kAccessReasks times an access),
    // within the same supervision time.
    void on_damaged_frame();
    int reasks() const { return reasks_; }
    void rs232_dsp_reply(const uint16_t* addresses, const uint16_t* values, int count);
    // Clears the access and read-back state.
    void rs232_clear_access_state();
    // The caller no longer waits for the running address access (its window closed): the
    // supervision stops without a report, the access's marks go, and a link that the
    // acquisition opened for it goes off line. A reply that still arrives is no longer the
    // access's and goes where unasked replies go.
    void abandon_access();
    // The return to off line: the read-back ends, and the link acquisition's marks with the
    // connection.
    void reset_off_line();
    RequestQueue& requests() { return requests_; }
    // Asks for the hardware-kind word 0x101E for a firmware update: true when the read
    // started (the update then waits for the reply); otherwise the link is released and
    // UpdateNotSuccessful or ReadAddressError is reported.
    bool request_hardware_kind();
    // The variables of the open single-processor design are read back (DSP read-back and
    // MCU reads); nothing without one.
    void read_design_variables();

    // Timer steps of cmdwait (100 ms), AdrTimer (10 ms) and Access_Timer.
    void Wait_On_Time();
    void AdrTimerTimer();
    void Access_TimerTimer();

    // The pause before an address access's frames go out (Access_Timer); 0 starts at once.
    void set_access_start_delay_ms(int ms) { access_start_delay_ms_ = ms; }
    // "Access check" of the link window: the supervision's steps go to the connection memo.
    void set_access_check(bool on) { access_check_ = on; }
    bool access_check() const { return access_check_; }
    access_marks_s marks;

    platform::ClockTimer* cmdwait;
    platform::ClockTimer* AdrTimer;
    platform::ClockTimer* Access_Timer; // single shot: an address access starts

signals:
    // End of an address access: the write was acknowledged, or the access failed.
    void address_write_done(quint16 address);
    void address_access_failed();
    // The read of the design's function values ended: the preset selector may be used again.
    void preset_selector_enabled(bool on);
    // The link opened for an operation never answered: the connection ends.
    void operation_link_unanswered();

private:
    bool access_check_ = false;
    int reasks_ = 0;
    uint32_t access_number_ = 0;
    int access_start_delay_ms_ = kAccessStartDelayMs;
    // The supervised write's C4 20 00 goes out with wait_for_reply.
    bool request_waits_ = false;
    struct delayed_access_s {
        std::vector<uint16_t> addresses;
        std::vector<uint16_t> values;
        int write = 0;
    };
    void start_delayed_access();
    void trace(const QString& line);
    void clear_supervision();

    // The session's acquisition and port; the frames and their wait sequence; the values read
    // back go to the design's side.
    ClientLink& link_;
    FrameEngine& engine_;
    OpenDesignLink& design_;
    PortScanner& ports_;
    LinkReports& reports_;
    RequestQueue requests_;
    delayed_access_s delayed_access_;
};
