#include "comm/request_queue.h"

#include "comm/address_access.h"
#include "comm/client_link.h"
#include "comm/link_reports.h"
#include "platform/debug_log.h"

RequestQueue::RequestQueue(AddressAccess& access, ClientLink& link, LinkReports& reports)
    : access_(access), link_(link), reports_(reports)
{
    // (A VR calibration press tells the model itself, from its press on.)
    for (PortOperation op : {PortOperation::MachineSave, PortOperation::PresetRequest})
        link_.port_use().add(op, &access_, [this, op] { return queued(op); });
}

bool RequestQueue::queued(PortOperation op) const
{
    for (const comm_request_s& r : requests_)
        if (r.op == op)
            return true;
    return false;
}

comm_client_s* RequestQueue::client_of(int slot) const
{
    return slot >= 0 && slot < client_count_ ? slots_[size_t(slot)] : nullptr;
}

// Sends the head request, opening the link first when it is off line. False when the
// queue was flushed because the link could not be opened.
bool RequestQueue::send_head()
{
    head_refused_ = false;
    if (requests_.empty())
        return true;
    // The port is an MCU update's until it ends: no request goes out, and the clients learn
    // why (not that the port could not be opened).
    if (link_.port_use().runs(PortOperation::McuUpdate)) {
        access_.report_port_held();
        reports_.report_error(LinkError::PortHeldByUpdate);
        comm_interface_flush();
        return false;
    }
    // Another access holds the sender (the Options window's read, on the link it may still be
    // opening): the request goes out when it ends.
    if (access_.marks.access_busy) {
        head_refused_ = true;
        return true;
    }
    // A link the queue is still opening is not opened twice.
    if (!link_.device_on_line() && !(queue_opened_link_ && access_.marks.link_opened_for_operation)) {
        queue_opened_link_ = true;
        uint8_t acquired = access_.rs232_acquire_link();
        if (acquired == 3) // marks of an earlier operation were dropped: the link is still off
            acquired = access_.rs232_acquire_link();
        if (acquired == 1) {
            comm_interface_port_error();
            return false;
        }
    }
    const comm_request_s& head = requests_.front();
    comm_client_s* client = client_of(head.slot);
    const uint8_t code = client ? client->request_code : 0;
    const uint8_t result = access_.rs232_send_request(code, reinterpret_cast<const uint8_t*>(head.payload.constData()),
                                                    int(head.payload.size()));
    if (result == 0)
        return true;
    if (result == 4) {
        // Another operation holds the sender: the request goes out when it ends.
        head_refused_ = true;
        return true;
    }
    // A malformed request can never be sent: it fails alone and the next one goes.
    platform::debug_log(QStringLiteral("request refused (%1)").arg(result));
    const comm_request_s dropped = requests_.front();
    requests_.pop_front();
    if (comm_client_s* c = client_of(dropped.slot); c && c->failure)
        c->failure();
    if (!requests_.empty())
        return send_head();
    return true;
}

void RequestQueue::comm_interface_init()
{
    requests_.clear();
    head_refused_ = false;
}

int RequestQueue::comm_interface_register(comm_client_s* client)
{
    if (client_count_ >= kMaxCommClients)
        return -1;
    slots_[size_t(client_count_)] = client;
    return client_count_++;
}

bool RequestQueue::comm_interface_request(int slot, const uint8_t* payload, int length, PortOperation op)
{
    // Another operation's link (opening, open or closing) is not taken; the operation's own
    // earlier requests, and the link the queue opens for them, are waited for. "Save machine
    // parameters" goes out on the link the Options window holds, also while it is opening, and
    // after the window's read or write that holds the sender (the window's poll waits for it).
    const PortUse& use = link_.port_use();
    const bool machine_save = op == PortOperation::MachineSave;
    const PortOperation shared_link = machine_save ? PortOperation::OptionsLink : op;
    const PortOperation shared_access = machine_save ? PortOperation::Options : op;
    const bool link_waited_for = !requests_.empty() || (machine_save && use.runs(PortOperation::OptionsLink));
    const auto refusal = link_waited_for
                             ? use.refusal(op, {op, shared_link, shared_access, PortOperation::Connection})
                             : use.refusal(op, {op, shared_link, shared_access});
    if (refusal) {
        reports_.report_port_in_use(*refusal);
        return false;
    }
    const bool was_empty = requests_.empty();
    requests_.push_back(comm_request_s{
        slot, length > 0 ? QByteArray(reinterpret_cast<const char*>(payload), length) : QByteArray(), op});
    if (was_empty)
        send_head();
    return true;
}

void RequestQueue::comm_interface_on_reply(uint8_t code)
{
    if (requests_.empty())
        return;
    comm_client_s* client = client_of(requests_.front().slot);
    if (!client || client->request_code != code)
        return;
    requests_.pop_front();
    if (client->completion)
        client->completion();
    if (!requests_.empty()) {
        send_head();
    } else if (queue_opened_link_) {
        access_.rs232_release_link();
        queue_opened_link_ = false;
    }
}

void RequestQueue::comm_interface_sender_free()
{
    if (head_refused_ && !requests_.empty() && !access_.marks.access_busy)
        send_head();
}

void RequestQueue::comm_interface_flush()
{
    head_refused_ = false;
    while (!requests_.empty()) {
        const comm_request_s r = requests_.front();
        requests_.pop_front();
        if (comm_client_s* c = client_of(r.slot); c && c->failure)
            c->failure();
    }
}

void RequestQueue::comm_interface_port_error()
{
    reports_.report_error(LinkError::PortCantOpen);
    comm_interface_flush();
}

void RequestQueue::comm_interface_connect_error()
{
    reports_.report_error(LinkError::CantConnect);
    comm_interface_flush();
}
