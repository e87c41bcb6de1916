#pragma once
// Storing the "3rd Party Control" address table into the processor: the link is opened on the
// remembered port when it is off line, the block goes out (E0 08 00, E2 frames, E0 08 01),
// the processor confirms it with a C2 0x22 status, and a link the store opened is closed
// again. Every wait is bounded by ticks of third_party_Timer (500 ms): kThirdPartyConnectTicks
// for the link, kThirdPartyAnswerTicks for the confirmation. The result goes to the
// "3rd Party Control" window: 0 stored, 1 could not connect, 2 no confirmation and off line,
// 3 no confirmation while on line, 4 another operation holds the port (nothing is sent;
// refusal() says which).
//
// Plain code: the link operations come through ThirdPartyHost; the store owns the timer that
// paces it (third_party_Timer, on the link's clock). The link object owns one ThirdPartyStore.
#include "comm/link_state.h"
#include "comm/port_use.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {
class ClockTimer;
class TimerClock;
} // namespace platform

constexpr int kThirdPartyTimerMs = 500;
constexpr int kThirdPartyConnectTicks = 10;
constexpr int kThirdPartyAnswerTicks = 20;
constexpr uint8_t kThirdPartyStatus = 0x22;
constexpr uint8_t kThirdPartySpace = 8;
constexpr uint8_t kThirdPartyUnknown = 0xFF;

enum ThirdPartyResult : uint8_t {
    third_party_stored_ok = 0,
    third_party_no_connection = 1,
    third_party_no_answer_off_line = 2,
    third_party_no_answer_on_line = 3,
    third_party_port_in_use = 4,
};

class ThirdPartyHost {
public:
    virtual ~ThirdPartyHost() = default;
    virtual bool third_party_on_line() const = 0;
    // An MCU firmware update holds the port: the store neither opens nor uses the link.
    virtual bool third_party_port_held() const = 0;
    // What holds the port at the store's start (PortUse::refusal); none when it is free.
    virtual std::optional<port_refusal_s> third_party_refusal() const = 0;
    // Opens the link on the remembered port; false when the port cannot be opened.
    virtual bool third_party_open_link() = 0;
    // Ends the connection (D0 02).
    virtual void third_party_close_link() = 0;
    // Queues E0 08 00, the block as E2 frames, E0 08 01.
    virtual void third_party_send(const QByteArray& block) = 0;
    // The store ended with this result.
    virtual void third_party_report(uint8_t result) = 0;
};

class ThirdPartyStore {
public:
    // The store's timer runs on `clock` (the link's), which outlives the store.
    ThirdPartyStore(ThirdPartyHost& host, const platform::TimerClock& clock);
    ~ThirdPartyStore();
    ThirdPartyStore(const ThirdPartyStore&) = delete;
    ThirdPartyStore& operator=(const ThirdPartyStore&) = delete;

    // rs232_store_third_party: copies the block and starts the timer. An empty block is
    // reported at once as not stored (result 1); so is a store pressed while another operation
    // holds the port (result 4), a store that runs included.
    void start(const QByteArray& block);
    // third_party_Timer (500 ms).
    void tick();
    // Runs while a store runs; its expiry calls tick().
    platform::ClockTimer* const third_party_Timer;
    // The processor's C2 0x22 (result 0: refused). Only a store that waits for it takes it.
    void on_status(uint8_t result);
    bool running() const { return running_; }
    // The store started while the link was on line: its acknowledgements do not declare the
    // processor on line again.
    bool was_on_line() const { return was_on_line_; }
    // What held the port when the last store ended with result 4.
    const port_refusal_s& refusal() const { return refusal_; }

    // The sequence's marks, by their names.
    uint8_t third_party_connecting = 0;
    uint8_t third_party_connected = 0;
    uint8_t third_party_waiting = 0;
    uint8_t third_party_stored = 0;
    uint8_t third_party_failed = 0;
    uint8_t third_party_result = kThirdPartyUnknown;
    int32_t third_party_ticks = 0;
    QByteArray third_party_block;

private:
    // The end: the link closed again when the store opened it, the result reported.
    void finish();

    ThirdPartyHost& host_;
    bool running_ = false;
    bool was_on_line_ = false;
    bool opened_link_ = false;
    port_refusal_s refusal_;
};
