#include "comm/third_party_store.h"

#include "comm/link_errors.h"
#include "platform/clock_timer.h"

ThirdPartyStore::ThirdPartyStore(ThirdPartyHost& host, const platform::TimerClock& clock)
    : third_party_Timer(new platform::ClockTimer(nullptr, kThirdPartyTimerMs, false, &clock)), host_(host)
{
    third_party_Timer->setObjectName(QStringLiteral("third_party_Timer"));
    third_party_Timer->set_handler([this] { tick(); });
}

ThirdPartyStore::~ThirdPartyStore() { delete third_party_Timer; }

void ThirdPartyStore::start(const QByteArray& block)
{
    // Asked before this store counts as running: pressed again while it runs, it is refused.
    if (const auto refusal = host_.third_party_refusal()) {
        // The store that runs (if it is one) goes on: only the refusal is reported.
        refusal_ = *refusal;
        host_.third_party_report(third_party_port_in_use);
        return;
    }
    third_party_result = kThirdPartyUnknown;
    const bool on_line = host_.third_party_on_line();
    was_on_line_ = on_line;
    third_party_connecting = 0;
    third_party_connected = on_line ? 1 : 0;
    third_party_ticks = 0;
    third_party_failed = third_party_waiting = third_party_stored = 0;
    third_party_block = block;
    opened_link_ = false;
    running_ = true;
    if (block.isEmpty()) {
        third_party_failed = 1;
        third_party_result = third_party_no_connection;
        finish();
        return;
    }
    third_party_Timer->set_enabled(true);
}

void ThirdPartyStore::tick()
{
    if (!running_) {
        third_party_Timer->set_enabled(false);
        return;
    }
    const bool on_line = host_.third_party_on_line();
    if (third_party_stored) {
        third_party_result = third_party_stored_ok;
        finish();
        return;
    }
    if (host_.third_party_port_held() && !third_party_waiting) {
        // The update's link is not ours: the table does not go out on it.
        third_party_failed = 1;
        third_party_result = third_party_port_in_use;
        refusal_ = port_refusal_s{PortOperation::McuUpdate, PortOperation::ThirdPartyStore};
    } else if (third_party_waiting) {
        // A link that dropped meanwhile is not opened again: the wait ends by its time-out.
        if (++third_party_ticks > kThirdPartyAnswerTicks) {
            third_party_failed = 1;
            third_party_result = on_line ? third_party_no_answer_on_line : third_party_no_answer_off_line;
        }
    } else if (third_party_connected && !on_line) {
        // The link went off line before the table went out.
        third_party_failed = 1;
        third_party_result = third_party_no_connection;
    } else if (third_party_connected) {
        host_.third_party_send(third_party_block);
        third_party_block.clear();
        third_party_connected = 0;
        third_party_waiting = 1;
        third_party_ticks = 0;
    } else if (third_party_connecting) {
        if (on_line) {
            third_party_connecting = 0;
            third_party_connected = 1;
        } else if (++third_party_ticks > kThirdPartyConnectTicks) {
            third_party_failed = 1;
            third_party_result = third_party_no_connection;
        }
    } else if (!on_line) {
        if (host_.third_party_open_link()) {
            opened_link_ = true;
            third_party_connecting = 1;
            third_party_ticks = 0;
        } else {
            third_party_failed = 1;
            third_party_result = third_party_no_connection;
        }
    } else {
        // On line meanwhile (opened by someone else): the table goes at the next tick.
        third_party_connected = 1;
    }
    if (third_party_failed)
        finish();
}

void ThirdPartyStore::on_status(uint8_t result)
{
    if (!running_ || !third_party_waiting)
        return;
    third_party_waiting = 0;
    if (result != 0) {
        third_party_stored = 1;
        return;
    }
    // A refusal is no confirmation.
    third_party_failed = 1;
    third_party_result = host_.third_party_on_line() ? third_party_no_answer_on_line : third_party_no_answer_off_line;
    finish();
}

void ThirdPartyStore::finish()
{
    running_ = false;
    third_party_Timer->set_enabled(false);
    third_party_block.clear();
    if (opened_link_)
        host_.third_party_close_link();
    opened_link_ = false;
    // Left set, the mark would keep every later connection from being declared on line.
    was_on_line_ = false;
    third_party_connecting = third_party_connected = third_party_waiting = 0;
    host_.third_party_report(third_party_result);
}
