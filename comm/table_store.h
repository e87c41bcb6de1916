#pragma once
// Storing the open design's tables into the processor: the DSP table goes first
// (E0 02 00, E2 frames, E0 02 01); the processor answers each table with a status frame
// (C2 0x40 for the DSP table, C2 0x20 for the MCU table, result 1 accepted, 0 refused). An
// accepted DSP table is followed by the MCU table (E0 04 00, E2 frames, E0 04 01); a refused
// table is sent again, at most kMaxTableSends times in all, and its last refusal marks the
// store failed. The resend count belongs to the table being sent: it starts again when a
// table is accepted. A table that has gone out and gets no answer within
// store_answer_ticks(its size) ticks (the processor's write time, with a margin) fails the
// same way; the processor may then hold an incomplete preset. An answer after that is logged. The store
// keeps its own marks (which table is being sent, which failed, the resend count); the store
// steps read them.
//
// Plain code: the images, the frames and the lamps come through TableStoreHost; the store
// owns the timer that bounds the wait for an answer (Store_Timer, on the link's clock). The
// link object owns one TableStore.
#include "comm/link_state.h"

#include <QByteArray>
#include <cstdint>

class FrameEngine;
namespace platform {
class ClockTimer;
class TimerClock;
} // namespace platform

enum class StoreTable { Dsp, Mcu };
// Why a store of a table ended without success.
enum class StoreFailure { Refused, NoAnswer, NoImage };

constexpr int kMaxTableSends = 4;        // the first send and three resends
constexpr int kStoreTimerMs = 500;
// The wait for the processor's answer after a table went out: a base and the processor's
// write time for the table's size (2 s a kilobyte).
constexpr int kStoreAnswerBaseMs = 10000;
constexpr int kStoreWriteMsPerKByte = 2000;
// Store_Timer ticks (500 ms) for the answer to a table of `bytes` bytes.
int store_answer_ticks(int bytes);
constexpr uint8_t kStoreStatusDsp = 0x40;
constexpr uint8_t kStoreStatusMcu = 0x20;
constexpr uint8_t kStoreSpaceDsp = 2;
constexpr uint8_t kStoreSpaceMcu = 4;
// What the status log and the store window add when a table got no answer in time.
inline constexpr const char* kIncompletePresetText = "The processor may hold an incomplete preset: store it again.";

class TableStoreHost {
public:
    virtual ~TableStoreHost() = default;
    // A single-processor design is open (its tables are the ones stored).
    virtual bool store_design_open() const = 0;
    // The table's image of the open design (DSP0 or MCU); empty when there is none.
    virtual QByteArray store_image(StoreTable table) = 0;
    // The table's configuration lamp: lit, and its colour type (1 normal, 2 failure).
    virtual void store_led(StoreTable table, bool lit, int type) = 0;
    // A store ended without success: the processor refused the table kMaxTableSends times,
    // did not answer it, or there was no image to send.
    virtual void store_failed(StoreTable table, StoreFailure why) = 0;
    // An answer of the processor for a table that is not being sent (late, or never asked
    // for): accepted or refused.
    virtual void store_late_answer(StoreTable table, bool accepted) = 0;
};

class TableStore {
public:
    // The store's timer runs on `clock` (the link's), which outlives the store.
    TableStore(TableStoreHost& host, FrameEngine& engine, const platform::TimerClock& clock);
    ~TableStore();
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    // Sends the DSP table of the open design (both lamps to type 1, dsp_table_sending set,
    // the DSP lamp lit). A store already running is replaced. No image: the store fails at
    // once.
    void start();
    // A status frame of the processor (0x40 DSP table, 0x20 MCU table; others are not
    // ours). An answer for a table that is not being sent (late, or never asked for)
    // changes nothing.
    void on_status(uint8_t status, uint8_t result);
    // Store_Timer (500 ms): counts while nothing of the table waits to go out; at
    // kStoreAnswerTicks the table being sent fails.
    void tick();
    // Runs while a table waits for the processor's answer; its expiry calls tick().
    platform::ClockTimer* const Store_Timer;
    // Back to no store (the return to off line): marks cleared, timer stopped.
    void reset();

    bool running() const { return dsp_sending_ || mcu_sending_; }
    // The table waits for the processor's answer.
    bool sending(StoreTable table) const { return table == StoreTable::Dsp ? dsp_sending_ : mcu_sending_; }
    // The table's store failed (until the next store starts).
    bool failed(StoreTable table) const { return table == StoreTable::Dsp ? dsp_failed_ : mcu_failed_; }
    // Sends again of the table being sent.
    int resend_count() const { return resend_count_; }
    // How often each table went out in the current store.
    int sends(StoreTable table) const { return table == StoreTable::Dsp ? dsp_sends_ : mcu_sends_; }
    int answer_ticks() const { return answer_ticks_; }
    // Why the table's store failed (as last reported), for the store window.
    StoreFailure failure(StoreTable table) const { return table == StoreTable::Dsp ? dsp_failure_ : mcu_failure_; }

private:
    // Queues E0 s 00, the image as E2 frames, E0 s 01; false when there is no image.
    bool send(StoreTable table);
    void accepted(StoreTable table);
    void refused(StoreTable table);
    void fail(StoreTable table, StoreFailure why);
    bool& sending_mark(StoreTable table);

    TableStoreHost& host_;
    FrameEngine& engine_;
    bool dsp_sending_ = false;
    bool mcu_sending_ = false;
    bool dsp_failed_ = false;
    bool mcu_failed_ = false;
    int resend_count_ = 0;
    int dsp_sends_ = 0;
    int mcu_sends_ = 0;
    int answer_ticks_ = 0;
    int answer_limit_ = 0; // ticks for the table that went out last
    StoreFailure dsp_failure_ = StoreFailure::Refused;
    StoreFailure mcu_failure_ = StoreFailure::Refused;
};
