/*
 * Runs supervised reads and writes of processor addresses over the link, one at a time, plus timed
 * reads of DSP values. An access starts with rs232_address_access or rs232_send_request, which
 * mark it busy and reset the shared marks. Its frames are queued on the frame engine, after an
 * optional Access_Timer pause, and cmdwait then waits first for the device to be on line and then
 * for the answer. The access ends in rs232_access_on_ack, rs232_access_on_reply, Wait_On_Time
 * giving up, or abandon_access; each clears the marks and frees the sender through requests_. DSP
 * value reads run beside this, polled by AdrTimer, while rs232_acquire_link and rs232_release_link
 * use the link_was_on_line and link_opened_for_operation marks to decide whether a link opened for
 * an operation is closed afterwards.
 */
#include "comm/address_access.h"

#include "comm/commands.h"
#include "comm/client_link.h"
#include "comm/frame_engine.h"
#include "comm/open_design_link.h"
#include "comm/port_scanner.h"
#include "comm/port_use.h"
#include "platform/clock_timer.h"

#include <utility>
#include <vector>

namespace {
// Tick of the supervision timer: the on-line and reply waits are counted in these ticks, so each
// wait lasts its tick limit times this interval.
constexpr int kCmdWaitIntervalMs = 100;
// Poll interval of the DSP read timer; kDspReadTicks of these ticks bound one read of DSP values.
constexpr int kAdrIntervalMs = 10;
// Memory space number given to read frames for MCU addresses; DSP reads use dsp + 2 instead.
constexpr uint8_t kMcuSpace = 4;
} // namespace

AddressAccess::AddressAccess(ClientLink& link, OpenDesignLink& design, PortScanner& ports, LinkReports& reports,
                             QObject* parent)
    : QObject(parent), link_(link), engine_(link.engine()), design_(design), ports_(ports), reports_(reports),
      requests_(*this, link, reports)
{
    setObjectName(QStringLiteral("address_access"));
    // Every timer runs on the link's clock and calls its member handler through the pointer, so
    // the waits follow whatever clock link_ provides.
    auto make_timer = [this](const char* name, int ms, void (AddressAccess::*handler)()) {
        auto* t = new platform::ClockTimer(this, ms, false, &link_.clock());
        t->setObjectName(QLatin1String(name));
        t->set_handler([this, handler] { (this->*handler)(); });
        return t;
    };
    cmdwait = make_timer("cmdwait", kCmdWaitIntervalMs, &AddressAccess::Wait_On_Time);
    AdrTimer = make_timer("AdrTimer", kAdrIntervalMs, &AddressAccess::AdrTimerTimer);
    Access_Timer = make_timer("Access_Timer", kAccessStartDelayMs, &AddressAccess::Access_TimerTimer);
}

AddressAccess::~AddressAccess()
{
    cmdwait->set_enabled(false);
    AdrTimer->set_enabled(false);
    Access_Timer->set_enabled(false);
}

// Called on leaving the line: both acquisition marks, any DSP read in flight and its tick count
// are dropped; an address access under supervision is left to its own timer.
void AddressAccess::reset_off_line()
{
    // An acquisition's marks end with the connection they were set for.
    marks.link_was_on_line = 0;
    marks.link_opened_for_operation = 0;
    AdrTimer->set_enabled(false);
    marks.adr_ticks = 0;
    marks.dsp_read_pending.clear();
    marks.dsp_read_done.clear();
}

// Trace lines reach the memo only while access_check_ is set; the leading digit names the stage (1
// start, 2 supervision tick or end, 3 acknowledgement, 4 read reply).
void AddressAccess::trace(const QString& line)
{
    if (access_check_)
        reports_.report_memo(line);
}

void AddressAccess::clear_supervision()
{
    marks.await_on_line = 0;
    marks.await_reply = 0;
    marks.access_finished = 0;
}

// Drops every trace of an access, including one still waiting on Access_Timer and any DSP read,
// without emitting anything or freeing the sender.
void AddressAccess::rs232_clear_access_state()
{
    Access_Timer->set_enabled(false);
    delayed_access_ = {};
    marks.access_busy = marks.access_read_pending = marks.access_write_pending = 0;
    request_waits_ = false;
    marks.access_address = 0;
    marks.access_mode = 0;
    clear_supervision();
    marks.online_wait_ticks = marks.reply_wait_ticks = 0;
    marks.access_pending.clear();
    marks.dsp_read_pending.clear();
    marks.dsp_read_done.clear();
    marks.adr_ticks = 0;
    engine_.forget_wait_sequence();
}

// Returns 2 for a write flag other than 0 or 1, 3 for no addresses, 4 while another access or
// request is busy, and 0 once accepted; the outcome comes later by signal or through requests_. A
// write remembers only addresses[0] for address_write_done, and a read completes when any one of
// its addresses is answered.
uint8_t AddressAccess::rs232_address_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    if (write != 0 && write != 1)
        return 2;
    if (count <= 0)
        return 3;
    if (marks.access_busy)
        return 4;
    marks.access_busy = 1;
    ++access_number_;
    marks.access_read_pending = marks.access_write_pending = 0;
    clear_supervision();
    request_waits_ = false;
    reasks_ = 0;
    engine_.forget_wait_sequence();
    marks.online_wait_ticks = marks.reply_wait_ticks = 0;
    marks.access_mode = 1;
    trace(QStringLiteral("1 Address access run success!"));
    trace(QStringLiteral("1 mode change (%1)").arg(marks.access_mode));
    if (write) {
        request_waits_ = true;
        marks.access_address = addresses[0];
    } else {
        // Pushed to the front, so the deque holds the addresses reversed: {0x10, 0x20} is stored
        // as [0x20, 0x10].
        for (int i = 0; i < count; ++i)
            marks.access_pending.push_front(pending_address_s{addresses[i], 0});
    }
    // The frames go out after a pause of access_start_delay_ms_ (the link may just have been
    // opened for this access); the event loop runs meanwhile, and the access holds the
    // sender (a second one gets 4).
    delayed_access_ = delayed_access_s{std::vector<uint16_t>(addresses, addresses + count),
                                       std::vector<uint16_t>(values, values + count), write};
    // With no delay the frames are queued before this call returns.
    if (access_start_delay_ms_ <= 0) {
        start_delayed_access();
        return 0;
    }
    Access_Timer->set_interval(access_start_delay_ms_);
    Access_Timer->set_enabled(true);
    return 0;
}

void AddressAccess::Access_TimerTimer()
{
    Access_Timer->set_enabled(false);
    start_delayed_access();
}

void AddressAccess::start_delayed_access()
{
    // The saved access is taken out before the busy check, so an access cleared meanwhile is
    // dropped instead of being sent later.
    const delayed_access_s a = std::move(delayed_access_);
    delayed_access_ = {};
    if (!marks.access_busy || a.addresses.empty())
        return; // cleared meanwhile
    rs232_queue_mcu_access(a.addresses.data(), a.values.data(), int(a.addresses.size()), a.write);
    marks.await_on_line = 1;
    cmdwait->set_enabled(true);
    trace(QStringLiteral("1 wait clock on"));
}

// A write queues the address writes and then control 0x20 0x00, whose acknowledgement completes a
// supervised write; a read queues one read of all addresses in kMcuSpace. Only the pending flag is
// set, not access_busy, so read_design_variables can call this outside an access.
void AddressAccess::rs232_queue_mcu_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    if (count <= 0)
        return;
    if (write) {
        marks.access_write_pending = 1;
        queue_address_writes(engine_, addresses, count, values, 4, false, false);
        // Goes out with wait_for_reply when a supervised write asked for it.
        rs232_queue_control(engine_, 0x20, 0x00, 0, std::exchange(request_waits_, false));
    } else {
        marks.access_read_pending = 1;
        rs232_queue_read_addresses(engine_, kMcuSpace, addresses, count);
    }
}

// Sends a two-byte A0 or C4 request as a mode 2 access; returns 2 for another code or a length
// other than 2, 3 for a length of 0 or less, 4 while busy. Unlike an address access it has no
// start delay.
uint8_t AddressAccess::rs232_send_request(uint8_t code, const uint8_t* payload, int length)
{
    if (code != 0xA0 && code != 0xC4)
        return 2;
    if (length <= 0)
        return 3;
    if (marks.access_busy)
        return 4;
    marks.access_busy = 1;
    ++access_number_;
    marks.access_write_pending = 0;
    clear_supervision();
    request_waits_ = false;
    engine_.forget_wait_sequence();
    marks.online_wait_ticks = marks.reply_wait_ticks = 0;
    // The busy mark and the reset above have already happened, so a wrong length undoes only the
    // busy mark before returning 2.
    if (length != 2) {
        marks.access_busy = 0;
        return 2;
    }
    marks.access_write_pending = 1;
    marks.access_mode = 2;
    marks.access_address = code;
    // The request goes out with wait_for_reply: its acknowledgement completes it.
    if (code == 0xA0)
        rs232_queue_a0_request(engine_, payload[0], payload[1], true);
    else
        rs232_queue_control(engine_, payload[0], payload[1], 0, true);
    marks.await_on_line = 1;
    cmdwait->set_enabled(true);
    return 0;
}

// Completes a write or request only when the acknowledgement echoes the sequence the engine waits
// for; acknowledgements of other frames, or ones arriving with no write pending, are ignored.
void AddressAccess::rs232_access_on_ack(uint8_t echo)
{
    if (echo != engine_.wait_sequence() || !marks.access_busy || !marks.access_write_pending || marks.access_mode == 0)
        return;
    const uint8_t mode = marks.access_mode;
    trace(QStringLiteral("3 get wait cmd (%1)").arg(mode));
    engine_.forget_wait_sequence();
    cmdwait->set_enabled(false);
    trace(QStringLiteral("3 wait time close"));
    marks.access_busy = marks.access_read_pending = marks.access_write_pending = 0;
    clear_supervision();
    request_waits_ = false;
    marks.reply_wait_ticks = 0;
    marks.access_pending.clear();
    trace(QStringLiteral("3 mode 1 wait write cmd success"));
    marks.access_mode = 0;
    trace(QStringLiteral("3 mode change (%1)").arg(marks.access_mode));
    // Mode 1 reports the remembered first address and frees the sender; mode 2 passes the request
    // code, the low byte of access_address, to requests_ instead.
    if (mode == 1) {
        emit address_write_done(marks.access_address);
        requests_.comm_interface_sender_free();
    } else if (mode == 2) {
        requests_.comm_interface_on_reply(uint8_t(marks.access_address & 0xFF));
    }
}

bool AddressAccess::rs232_access_reads(uint16_t address) const
{
    for (const auto& p : marks.access_pending)
        if (p.address == address)
            return true;
    return false;
}

// The first reply address that matches a pending one completes the whole read, and every other
// pending address is dropped with it. True tells the caller the reply belonged to the access;
// false means nothing matched.
bool AddressAccess::rs232_access_on_reply(const uint16_t* addresses, int count)
{
    trace(QStringLiteral("4 get read cmd"));
    for (int i = 0; i < count; ++i) {
        for (auto it = marks.access_pending.begin(); it != marks.access_pending.end(); ++it) {
            if (it->address != addresses[i])
                continue;
            marks.access_pending.erase(it);
            cmdwait->set_enabled(false);
            trace(QStringLiteral("4 wait time close"));
            marks.access_busy = marks.access_read_pending = marks.access_write_pending = 0;
            clear_supervision();
            request_waits_ = false;
            marks.reply_wait_ticks = 0;
            engine_.forget_wait_sequence();
            marks.access_pending.clear();
            trace(QStringLiteral("4 read cmd success"));
            requests_.comm_interface_sender_free();
            return true;
        }
    }
    return false;
}

// Asks again for the pending reads after a damaged frame, at most kAccessReasks times per access;
// reasks_ restarts at each rs232_address_access.
void AddressAccess::on_damaged_frame()
{
    // Only once the read's frames are out (a delayed access has sent nothing yet).
    if (!reading() || marks.access_pending.empty() || Access_Timer->enabled() || reasks_ >= kAccessReasks)
        return;
    ++reasks_;
    std::vector<uint16_t> addresses;
    // Walking the deque backwards restores the caller's order: [0x20, 0x10] is asked as 0x10,
    // 0x20.
    for (auto it = marks.access_pending.rbegin(); it != marks.access_pending.rend(); ++it)
        addresses.push_back(it->address);
    trace(QStringLiteral("4 read asked again (%1)").arg(reasks_));
    rs232_queue_read_addresses(engine_, kMcuSpace, addresses.data(), int(addresses.size()));
}

// Moves each answered DSP address from the pending list to the done list with its value; only the
// first two entries of a reply are looked at, and addresses not pending are ignored.
void AddressAccess::rs232_dsp_reply(const uint16_t* addresses, const uint16_t* values, int count)
{
    for (int i = 0; i < count && i < 2; ++i) {
        for (auto it = marks.dsp_read_pending.begin(); it != marks.dsp_read_pending.end(); ++it) {
            if (it->address == addresses[i]) {
                pending_address_s node = *it;
                node.value = values[i];
                marks.dsp_read_pending.erase(it);
                marks.dsp_read_done.push_back(node);
                break;
            }
        }
    }
}

// On each tick the timer stops itself and is started again only while the access still waits.
// Phase one waits up to kOnLineWaitTicks for the device to come on line, phase two up to
// kReplyWaitTicks for the answer. Running out of either reports failure by mode; a tick with
// neither phase set ends the access without a report.
void AddressAccess::Wait_On_Time()
{
    cmdwait->set_enabled(false);
    trace(QStringLiteral("2 wait on time"));
    const uint8_t mode = marks.access_mode;
    // Mode 1 (address access) signals address_access_failed; mode 2 (request) tells requests_ of a
    // connection error.
    auto report_failure = [this, mode] {
        if (mode == 1)
            emit address_access_failed();
        else if (mode == 2)
            requests_.comm_interface_connect_error();
    };
    if (marks.await_on_line) {
        if (link_.device_on_line()) {
            marks.await_on_line = 0;
            marks.await_reply = 1;
            trace(QStringLiteral("2 mode 2 online success"));
        } else if (marks.online_wait_ticks >= kOnLineWaitTicks) {
            marks.online_wait_ticks = 0;
            marks.await_on_line = 0;
            marks.access_finished = 1;
            trace(mode == 1 ? QStringLiteral("2 mode 1 online fail") : QStringLiteral("2 mode 2 online fail"));
            report_failure();
        } else {
            ++marks.online_wait_ticks;
        }
    } else if (marks.await_reply) {
        if (marks.reply_wait_ticks >= kReplyWaitTicks) {
            trace(mode == 1 ? QStringLiteral("2 mode 1 wait cmd fail") : QStringLiteral("2 mode 2 wait cmd fail"));
            report_failure();
            marks.await_reply = 0;
            marks.access_finished = 1;
        } else {
            ++marks.reply_wait_ticks;
        }
    } else {
        trace(QStringLiteral("2 wait time error"));
        marks.access_finished = 1;
    }
    if (!marks.access_finished) {
        trace(QStringLiteral("2 wait on time end"));
        cmdwait->set_enabled(true);
        return;
    }
    // A link opened just for this access is closed again if the device answered, or reported
    // through operation_link_unanswered if the port is open but the device never came on line.
    if (!marks.link_was_on_line && marks.link_opened_for_operation) {
        if (link_.device_on_line())
            link_.go_off_line();
        else if (link_.port_open())
            emit operation_link_unanswered(); // opened for the operation, never answered
    }
    // Clean-up shared by every ending here: background busy is released, both acquisition marks
    // end, and the sender is freed for the next access.
    marks.access_busy = marks.access_read_pending = marks.access_write_pending = 0;
    clear_supervision();
    request_waits_ = false;
    link_.set_busy(LinkBusy::Background, false);
    marks.link_was_on_line = 0;
    marks.link_opened_for_operation = 0;
    marks.reply_wait_ticks = 0;
    marks.access_mode = 0;
    engine_.forget_wait_sequence();
    trace(QStringLiteral("2 mode change (%1)").arg(marks.access_mode));
    marks.access_pending.clear();
    trace(QStringLiteral("2 wait time close"));
    requests_.comm_interface_sender_free();
}

// Cancels whatever access is running or waiting to start, in any phase, without reporting failure;
// a link opened for it, and not on line before, is taken off line unless already closing.
void AddressAccess::abandon_access()
{
    const bool opened_for_it = marks.link_opened_for_operation && !marks.link_was_on_line;
    cmdwait->set_enabled(false);
    Access_Timer->set_enabled(false);
    delayed_access_ = {};
    marks.access_busy = marks.access_read_pending = marks.access_write_pending = 0;
    clear_supervision();
    request_waits_ = false;
    marks.online_wait_ticks = marks.reply_wait_ticks = 0;
    marks.access_mode = 0;
    marks.access_pending.clear();
    marks.link_was_on_line = 0;
    marks.link_opened_for_operation = 0;
    engine_.forget_wait_sequence();
    link_.set_busy(LinkBusy::Background, false);
    trace(QStringLiteral("2 wait time close"));
    // Answered or not yet, the connection opened for the access ends with D0 02 (a processor
    // that never answers ends it by the acknowledgement time-outs).
    if (opened_for_it && link_.port_open() && !link_.closing())
        link_.go_off_line();
    requests_.comm_interface_sender_free();
}

// The addresses join the pending list and go out in one read frame on space dsp + 2 (2 for DSP 0);
// AdrTimer then polls for the answers, its tick count restarting even if earlier reads are still
// pending.
void AddressAccess::rs232_read_dsp_values(int dsp, const uint16_t* addresses, int count)
{
    AdrTimer->set_enabled(true);
    marks.adr_ticks = 0;
    for (int i = 0; i < count; ++i)
        marks.dsp_read_pending.push_back(pending_address_s{addresses[i], 0});
    rs232_queue_read_addresses(engine_, uint8_t(dsp + 2), addresses, count);
}

// Past kDspReadTicks ticks with answers missing, the link goes off line and ReadFunctionValues is
// reported; once nothing is pending, every collected value goes to the design in one call and the
// preset selector is enabled.
void AddressAccess::AdrTimerTimer()
{
    if (marks.adr_ticks > kDspReadTicks) {
        AdrTimer->set_enabled(false);
        link_.go_off_line();
        reports_.report_error(LinkError::ReadFunctionValues);
        return;
    }
    // Only the first tick of a read shows the reading status.
    if (marks.adr_ticks == 0)
        reports_.report_status(QStringLiteral("Read function values...."), 0);
    if (!marks.dsp_read_pending.empty()) {
        ++marks.adr_ticks;
        return;
    }
    marks.adr_ticks = 0;
    AdrTimer->set_enabled(false);
    std::vector<uint16_t> a, v;
    for (const auto& n : marks.dsp_read_done) {
        a.push_back(n.address);
        v.push_back(n.value);
    }
    marks.dsp_read_done.clear();
    design_.forward_dsp_values(0, a.data(), v.data(), int(a.size()));
    reports_.report_status(QStringLiteral("Read function values success "), 0);
    emit preset_selector_enabled(true);
}

// ---------------------------------------------------------------- link acquisition

uint8_t AddressAccess::rs232_acquire_link()
{
    // The port is the MCU update's until it ends: the operation finds no connection.
    if (link_.port_use().runs(PortOperation::McuUpdate)) {
        // While the MCU firmware update holds the port, the operation gets 1 and a red status
        // message.
        report_port_held();
        return 1;
    }
    // Background busy is set before the branches; the failed open below clears it, as do
    // Wait_On_Time, abandon_access and rs232_release_link.
    link_.set_busy(LinkBusy::Background, true);
    // With both marks set they are dropped, a device on line is taken off line, and 3 is returned.
    if (marks.link_opened_for_operation && marks.link_was_on_line) {
        marks.link_opened_for_operation = 0;
        marks.link_was_on_line = 0;
        if (link_.device_on_line())
            link_.go_off_line();
        return 3;
    }
    // Off line with no marks: the link is opened on the scanner's port for this operation, and 0
    // tells the caller it was opened for it.
    if (!link_.device_on_line() && !marks.link_opened_for_operation && !marks.link_was_on_line) {
        const bool ok = link_.go_on_line_for_sequence(ports_.port_name());
        if (!ok) {
            link_.set_busy(LinkBusy::Background, false);
            return 1;
        }
        marks.link_opened_for_operation = 1;
        return 0;
    }
    // Already on line gives 2; with no marks set, the link is remembered as on line before the
    // operation, so it is left open afterwards.
    if (link_.device_on_line()) {
        if (!marks.link_opened_for_operation && !marks.link_was_on_line)
            marks.link_was_on_line = 1;
        return 2;
    }
    // Off line while a mark is still set gives 1.
    marks.link_was_on_line = 0;
    return 1;
}

void AddressAccess::report_port_held()
{
    reports_.report_status(QStringLiteral("The MCU firmware update is using the port: the operation waits "
                                          "until it has ended."),
                           kStatusColourRed);
}

// Closes the link only when this operation opened it and the device is on line; background busy is
// released only then.
void AddressAccess::rs232_release_link()
{
    if (link_.device_on_line() && !marks.link_was_on_line && marks.link_opened_for_operation) {
        link_.go_off_line();
        marks.link_opened_for_operation = 0;
        link_.set_busy(LinkBusy::Background, false);
    }
}

// ---------------------------------------------------------------- reads for other parts

bool AddressAccess::request_hardware_kind()
{
    const uint16_t addresses[1] = {0x101E};
    const uint16_t values[1] = {0};
    LinkError failure;
    // The read goes ahead only when rs232_acquire_link returns 0; any other result, including 2
    // for a link already on line, is reported as UpdateNotSuccessful.
    if (rs232_acquire_link() != 0)
        failure = LinkError::UpdateNotSuccessful;
    else if (rs232_address_access(addresses, values, 1, 0) != 0)
        failure = LinkError::ReadAddressError;
    else
        return true;
    // On either failure the link is released if it was opened for the read, and the error is
    // reported.
    rs232_release_link();
    reports_.report_error(failure);
    return false;
}

// Only for a single design with a design port. DSP variables are read through the AdrTimer path on
// DSP 0, and MCU variables are queued as one read outside the busy and supervised access.
void AddressAccess::read_design_variables()
{
    LinkDesignPort* design = design_.single_design() ? design_.design_port() : nullptr;
    if (!design)
        return;
    const variable_reads_s reads = design->read_variables();
    rs232_read_dsp_values(0, reads.dsp_addresses.data(), int(reads.dsp_addresses.size()));
    if (!reads.mcu_addresses.empty()) {
        // Zeros fill the values argument, which a read does not use.
        const std::vector<uint16_t> zeros(reads.mcu_addresses.size(), 0);
        rs232_queue_mcu_access(reads.mcu_addresses.data(), zeros.data(), int(reads.mcu_addresses.size()), 0);
    }
}
