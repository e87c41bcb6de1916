#pragma once
// Client request queue: windows register once and hand two-byte requests to the queue,
// which sends one at a time through rs232_send_request and runs the client's completion
// callback when the processor acknowledges it, or every client's failure callback when
// the link cannot be used. The queue opens the link itself when it is off line and
// closes it again when it has run empty.
#include <cstdint>
#include <functional>

struct comm_client_s {
    uint8_t request_code = 0xC4;     // 0xA0 or 0xC4
    std::function<void()> failure;
    std::function<void()> completion;
    int32_t word = 0;                // not read by the queue
};

constexpr int kMaxCommClients = 255;

// Empties the queue (main window creation).
void comm_interface_init();
// Registers a client (kept by pointer; the client outlives the queue); slot 0..254, or -1.
int comm_interface_register(comm_client_s* client);
// Queues a copy of the payload; sends it at once when the queue was empty.
void comm_interface_request(int slot, const uint8_t* payload, int length);
// Completion of the request in flight (code 0xA0 or 0xC4).
void comm_interface_on_reply(uint8_t code);
// Drops every request, oldest first, calling each client's failure callback.
void comm_interface_flush();
// "Com port can't open, please choose right com port", then flush.
void comm_interface_port_error();
// "Can't connect to device", then flush.
void comm_interface_connect_error();
// A processor status frame for the preset window (code 0xC2 only).
void comm_interface_forward_status(uint8_t code, const uint8_t* data, int length);
// The request sender finished another operation: a head request it refused goes out now.
void comm_interface_sender_free();

int comm_interface_pending();
bool comm_interface_queue_opened_link();
// Receiver of the preset reports (the preset window sets it).
void comm_interface_set_status_receiver(std::function<void(const uint8_t* data, int length)> r);
// Clears the client slots (tests).
void comm_interface_reset_clients();
