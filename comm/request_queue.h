#pragma once
// Client request queue, a part of the link's address access: windows register once and hand
// two-byte requests to the queue, which sends one at a time through rs232_send_request
// and runs the client's completion callback when the processor acknowledges it, or every
// client's failure callback when the link cannot be used. The queue opens the link itself
// when it is off line and closes it again when it has run empty. Each request names the
// operation the user started it for ("Save machine parameters", the preset window's request,
// a VR calibration press): one is queued only while no other operation holds the port (its
// own earlier requests wait before it; "Save machine parameters" also waits for the Options
// window's read or write and the link the window holds), and the queue tells the port's model
// (PortUse) that "Save machine parameters" and the preset request run while one of theirs is
// queued. A request goes out once no other access holds the sender.
#include "comm/port_use.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>

class AddressAccess;
class ClientLink;
class LinkReports;

struct comm_client_s {
    uint8_t request_code = 0xC4;     // 0xA0 or 0xC4
    std::function<void()> failure;
    std::function<void()> completion;
    int32_t word = 0;                // not read by the queue
};

constexpr int kMaxCommClients = 255;

class RequestQueue {
public:
    // Part of the link's address access; both outlive it, as does `reports`, where its
    // messages go.
    RequestQueue(AddressAccess& access, ClientLink& link, LinkReports& reports);

    // Empties the queue (main window creation).
    void comm_interface_init();
    // Registers a client (kept by pointer; the client outlives the queue); slot 0..254, or -1.
    int comm_interface_register(comm_client_s* client);
    // Queues a copy of the payload, a request of the operation `op`; sends it at once when the
    // queue was empty. False when another operation holds the port: nothing is queued, no
    // callback runs, and the refusal is reported.
    bool comm_interface_request(int slot, const uint8_t* payload, int length, PortOperation op);
    // Completion of the request in flight (code 0xA0 or 0xC4).
    void comm_interface_on_reply(uint8_t code);
    // Drops every request, oldest first, calling each client's failure callback.
    void comm_interface_flush();
    // The link reports "Com port can't open, please choose right com port", then flush.
    void comm_interface_port_error();
    // The link reports "Can't connect to device", then flush.
    void comm_interface_connect_error();
    // The request sender finished another operation: a head request it refused goes out now.
    void comm_interface_sender_free();

    int pending() const { return int(requests_.size()); }
    // A request of `op` waits or is in flight.
    bool queued(PortOperation op) const;
    bool queue_opened_link() const { return queue_opened_link_; }

private:
    struct comm_request_s {
        int slot = 0;
        QByteArray payload;
        PortOperation op = PortOperation::MachineSave;
    };

    comm_client_s* client_of(int slot) const;
    bool send_head();

    AddressAccess& access_;
    ClientLink& link_;
    LinkReports& reports_;
    std::array<comm_client_s*, kMaxCommClients> slots_{};
    int client_count_ = 0;
    std::deque<comm_request_s> requests_;
    bool queue_opened_link_ = false;
    bool head_refused_ = false; // the sender was busy with another operation
};
