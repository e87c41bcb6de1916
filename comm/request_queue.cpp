#include "comm/request_queue.h"

#include "comm/address_access.h"
#include "core/globe.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QByteArray>
#include <array>
#include <deque>

namespace {
struct comm_request_s {
    int slot = 0;
    QByteArray payload;
};

std::array<comm_client_s*, kMaxCommClients> g_slots{};
int g_client_count = 0;
std::deque<comm_request_s> g_requests;
bool g_queue_opened_link = false;
bool g_head_refused = false; // the sender was busy with another operation
std::function<void(const uint8_t*, int)> g_status_receiver;

comm_client_s* client_of(int slot)
{
    return slot >= 0 && slot < g_client_count ? g_slots[slot] : nullptr;
}

// Sends the head request, opening the link first when it is off line. False when the
// queue was flushed because the link could not be opened.
bool send_head()
{
    g_head_refused = false;
    if (g_requests.empty())
        return true;
    // A link the queue is still opening is not opened twice.
    if (!device_on_line && !(g_queue_opened_link && link_opened_for_operation)) {
        g_queue_opened_link = true;
        if (rs232_acquire_link() == 1) {
            comm_interface_port_error();
            return false;
        }
    }
    const comm_request_s& head = g_requests.front();
    comm_client_s* client = client_of(head.slot);
    const uint8_t code = client ? client->request_code : 0;
    const uint8_t result = rs232_send_request(code, reinterpret_cast<const uint8_t*>(head.payload.constData()),
                                              int(head.payload.size()));
    if (result == 0)
        return true;
    if (result == 4) {
        // Another operation holds the sender: the request goes out when it ends.
        g_head_refused = true;
        return true;
    }
    // A malformed request can never be sent: it fails alone and the next one goes.
    platform::debug_log(QStringLiteral("request refused (%1)").arg(result));
    const comm_request_s dropped = g_requests.front();
    g_requests.pop_front();
    if (comm_client_s* c = client_of(dropped.slot); c && c->failure)
        c->failure();
    if (!g_requests.empty())
        return send_head();
    return true;
}
} // namespace

void comm_interface_init()
{
    g_requests.clear();
    g_head_refused = false;
}

void comm_interface_reset_clients()
{
    g_slots.fill(nullptr);
    g_client_count = 0;
    g_requests.clear();
    g_queue_opened_link = false;
    g_head_refused = false;
}

int comm_interface_register(comm_client_s* client)
{
    if (g_client_count >= kMaxCommClients)
        return -1;
    g_slots[g_client_count] = client;
    return g_client_count++;
}

void comm_interface_request(int slot, const uint8_t* payload, int length)
{
    const bool was_empty = g_requests.empty();
    g_requests.push_back(comm_request_s{
        slot, length > 0 ? QByteArray(reinterpret_cast<const char*>(payload), length) : QByteArray()});
    if (was_empty)
        send_head();
}

void comm_interface_on_reply(uint8_t code)
{
    if (g_requests.empty())
        return;
    comm_client_s* client = client_of(g_requests.front().slot);
    if (!client || client->request_code != code)
        return;
    g_requests.pop_front();
    if (client->completion)
        client->completion();
    if (!g_requests.empty()) {
        send_head();
    } else if (g_queue_opened_link) {
        rs232_release_link();
        g_queue_opened_link = false;
    }
}

void comm_interface_sender_free()
{
    if (g_head_refused && !g_requests.empty() && !access_busy)
        send_head();
}

void comm_interface_flush()
{
    g_head_refused = false;
    while (!g_requests.empty()) {
        const comm_request_s r = g_requests.front();
        g_requests.pop_front();
        if (comm_client_s* c = client_of(r.slot); c && c->failure)
            c->failure();
    }
}

void comm_interface_port_error()
{
    platform::message_box(QStringLiteral("Error"), QStringLiteral("Com port can't open, please choose right com port"),
                          platform::MsgIcon::Stop);
    comm_interface_flush();
}

void comm_interface_connect_error()
{
    platform::message_box(QStringLiteral("Error"), QStringLiteral("Can't connect to device"), platform::MsgIcon::Stop);
    comm_interface_flush();
}

void comm_interface_set_status_receiver(std::function<void(const uint8_t*, int)> r)
{
    g_status_receiver = std::move(r);
}

void comm_interface_forward_status(uint8_t code, const uint8_t* data, int length)
{
    if (code == 0xC2 && g_status_receiver)
        g_status_receiver(data, length);
}

int comm_interface_pending() { return int(g_requests.size()); }
bool comm_interface_queue_opened_link() { return g_queue_opened_link; }
