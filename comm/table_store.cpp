/*
 * Sends the open design's DSP table and then its MCU table to the processor, each as a begin mark,
 * the image as data frames and an end mark, and follows the status frames that answer them.
 * start() clears the marks and sends the DSP table; on_status() passes an answer to accepted() or
 * refused(), which send the next table, resend the same one or call fail(). Store_Timer runs while
 * a table waits for its answer, and tick() fails that table once the limit set at its send is
 * reached. The sending marks, resend count and answer ticks are shared by these steps and read by
 * the store steps.
 */
#include "comm/table_store.h"

#include "comm/commands.h"
#include "comm/frame_engine.h"
#include "platform/clock_timer.h"
#include "platform/debug_log.h"

#include <algorithm>

namespace {
constexpr uint8_t kTableBegin = 0;
constexpr uint8_t kTableEnd = 1;
constexpr uint8_t kAccepted = 1;
constexpr uint8_t kRefused = 0;
constexpr int kLampNormal = 1;
constexpr int kLampFailure = 2;

const char* table_name(StoreTable t) { return t == StoreTable::Dsp ? "DSP" : "MCU"; }
} // namespace

// Rounds up to whole ticks, and a negative size counts as zero. Example: 2048 bytes gives 10000 +
// 4000 = 14000 ms, so 28 ticks; 100 bytes gives 10000 + 195 = 10195 ms, so (10195 + 499) / 500 =
// 21 ticks.
int store_answer_ticks(int bytes)
{
    const qint64 ms = kStoreAnswerBaseMs + qint64(std::max(bytes, 0)) * kStoreWriteMsPerKByte / 1024;
    return int((ms + kStoreTimerMs - 1) / kStoreTimerMs);
}

TableStore::TableStore(TableStoreHost& host, FrameEngine& engine, const platform::TimerClock& clock)
    : Store_Timer(new platform::ClockTimer(nullptr, kStoreTimerMs, false, &clock)), host_(host), engine_(engine)
{
    Store_Timer->setObjectName(QStringLiteral("Store_Timer"));
    Store_Timer->set_handler([this] { tick(); });
}

TableStore::~TableStore() { delete Store_Timer; }

bool& TableStore::sending_mark(StoreTable table) { return table == StoreTable::Dsp ? dsp_sending_ : mcu_sending_; }

bool TableStore::send(StoreTable table)
{
    const QByteArray image = host_.store_image(table);
    if (image.isEmpty())
        return false;
    const uint8_t space = table == StoreTable::Dsp ? kStoreSpaceDsp : kStoreSpaceMcu;
    rs232_queue_table_mark(engine_, space, kTableBegin);
    rs232_queue_table_data(engine_, image);
    rs232_queue_table_mark(engine_, space, kTableEnd);
    ++(table == StoreTable::Dsp ? dsp_sends_ : mcu_sends_);
    sending_mark(table) = true;
    // Each send, a resend included, gets the full wait for its own size.
    answer_ticks_ = 0;
    answer_limit_ = store_answer_ticks(int(image.size()));
    host_.store_led(table, true, kLampNormal);
    Store_Timer->set_enabled(true);
    return true;
}

void TableStore::start()
{
    reset();
    host_.store_led(StoreTable::Dsp, false, kLampNormal);
    host_.store_led(StoreTable::Mcu, false, kLampNormal);
    if (!send(StoreTable::Dsp))
        fail(StoreTable::Dsp, StoreFailure::NoImage);
}

void TableStore::on_status(uint8_t status, uint8_t result)
{
    StoreTable table;
    if (status == kStoreStatusDsp)
        table = StoreTable::Dsp;
    else if (status == kStoreStatusMcu)
        table = StoreTable::Mcu;
    else
        return;
    // An answer with no table waiting reaches the host as a late answer only when it is 0 or 1;
    // other results are dropped.
    if (!sending(table)) {
        platform::debug_log(QStringLiteral("table store: %1 answer %2 without a %1 table being sent")
                                .arg(QLatin1String(table_name(table)))
                                .arg(result));
        if (result == kAccepted || result == kRefused)
            host_.store_late_answer(table, result == kAccepted);
        return;
    }
    if (result == kAccepted)
        accepted(table);
    else if (result == kRefused)
        refused(table);
}

void TableStore::accepted(StoreTable table)
{
    sending_mark(table) = false;
    resend_count_ = 0;
    answer_ticks_ = 0;
    host_.store_led(table, false, kLampNormal);
    // The MCU table follows only while a single-processor design is still open; otherwise the
    // store ends with the DSP table.
    if (table == StoreTable::Dsp && host_.store_design_open()) {
        if (!send(StoreTable::Mcu))
            fail(StoreTable::Mcu, StoreFailure::NoImage);
        return;
    }
    if (!running())
        Store_Timer->set_enabled(false);
}

void TableStore::refused(StoreTable table)
{
    // With kMaxTableSends at 4, resends are allowed while the count is 0, 1 or 2, so the fourth
    // refusal fails; a closed design fails on the first refusal.
    if (host_.store_design_open() && resend_count_ < kMaxTableSends - 1) {
        if (send(table)) {
            ++resend_count_;
            return;
        }
        fail(table, StoreFailure::NoImage);
        return;
    }
    fail(table, StoreFailure::Refused);
}

void TableStore::fail(StoreTable table, StoreFailure why)
{
    sending_mark(table) = false;
    (table == StoreTable::Dsp ? dsp_failed_ : mcu_failed_) = true;
    (table == StoreTable::Dsp ? dsp_failure_ : mcu_failure_) = why;
    resend_count_ = 0;
    answer_ticks_ = 0;
    host_.store_led(table, true, kLampFailure);
    if (!running())
        Store_Timer->set_enabled(false);
    // The host is told last, so it already reads failed() and failure() for this table.
    host_.store_failed(table, why);
}

void TableStore::tick()
{
    if (!running()) {
        Store_Timer->set_enabled(false);
        return;
    }
    // The table's frames still on their way: the link's own rules bound that wait.
    if (!engine_.tx_queue().empty())
        return;
    if (++answer_ticks_ < answer_limit_)
        return;
    // Only one table is sent at a time, so a DSP mark that is not set means the MCU table timed
    // out.
    fail(dsp_sending_ ? StoreTable::Dsp : StoreTable::Mcu, StoreFailure::NoAnswer);
}

void TableStore::reset()
{
    dsp_sending_ = mcu_sending_ = false;
    resend_count_ = 0;
    dsp_failed_ = mcu_failed_ = false;
    dsp_sends_ = mcu_sends_ = 0;
    answer_ticks_ = 0;
    Store_Timer->set_enabled(false);
}
