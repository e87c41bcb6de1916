// The device-options model's reply routing: which reply the pending request takes, what a
// reply for another address or with nothing pending leaves alone, and the main window's
// "Save machine parameters" request holding the poll. The replies through the real link are
// tested with the window (tests/core/ui/fm_option_form_test.cpp).
#include "comm/device_options.h"
#include "comm/link_session.h"
#include "platform/clock_timer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// A DeviceOptions model over a session with a manual clock, with a spy on each of its five display
// signals.
class Options : public ::testing::Test {
protected:
    void SetUp() override { link.clock().set_manual(true); }
    // Every text signal the window follows.
    int signals_seen() const
    {
        // A zero sum means no reply reached any display.
        return int(interval.count() + count.count() + status.count() + logic.count() + pins.count());
    }

    LinkSession link;
    DeviceOptions options{link};
    QSignalSpy interval{&options, &DeviceOptions::interval_text_changed};
    QSignalSpy count{&options, &DeviceOptions::count_text_changed};
    QSignalSpy status{&options, &DeviceOptions::status_changed};
    QSignalSpy logic{&options, &DeviceOptions::logic_status_changed};
    QSignalSpy pins{&options, &DeviceOptions::preset_control_read};
};

enum class Reply { Value, Written, Failed };

// Routes one reply kind to its handler; a failed reply carries neither address nor value, and a
// written reply no value.
void send(DeviceOptions& o, Reply r, uint16_t address, uint16_t value)
{
    switch (r) {
    case Reply::Value: o.option_reply_value(address, value); break;
    case Reply::Written: o.option_reply_written(address); break;
    case Reply::Failed: o.option_reply_failed(); break;
    }
}
} // namespace

// Replies that do not belong to the pending request leave it pending and show nothing.
TEST_F(Options, RepliesThatDoNotFitThePendingRequestChangeNothing)
{
    // Each case pairs a pending request with a reply of the wrong kind or for another address, all
    // sent with the same value 0x0702.
    const struct {
        int32_t state;
        Reply reply;
        uint16_t address;
        const char* name;
    } cases[] = {
        {option_interval_write, Reply::Written, kFlashSaveCountAddress, "interval write, other address"},
        {option_interval_write, Reply::Value, kAutoSaveIntervalAddress, "interval write, a value"},
        {option_interval_read, Reply::Value, kFlashSaveCountAddress, "interval read, other address"},
        {option_interval_read, Reply::Written, kAutoSaveIntervalAddress, "interval read, a write"},
        {option_flash_count_read, Reply::Value, kAutoSaveIntervalAddress, "count read, other address"},
        {option_pins_write, Reply::Value, kPresetPinsAddress, "pins write, a value"},
        {option_pins_read, Reply::Value, kFlashSaveCountAddress, "pins read, other address"},
        {option_pins_read, Reply::Written, kPresetPinsAddress, "pins read, a write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.option_request_state = c.state;
        send(options, c.reply, c.address, 0x0702);
        EXPECT_EQ(options.option_request_state, c.state);
        EXPECT_EQ(signals_seen(), 0);
        // A rejected reply does not start the poll timer either.
        EXPECT_FALSE(options.Timer1->enabled());
    }
}

TEST_F(Options, NothingPendingOrAnUnknownStateTakesNoReply)
{
    // option_none and the states outside the known requests take none of the three reply kinds.
    for (int32_t state : {int32_t(option_none), int32_t(-1), int32_t(kOptionRequestKinds), int32_t(0x7FFFFFFF)}) {
        SCOPED_TRACE(state);
        options.option_request_state = state;
        for (Reply r : {Reply::Value, Reply::Written, Reply::Failed})
            send(options, r, kAutoSaveIntervalAddress, 1);
        EXPECT_EQ(options.option_request_state, state);
        EXPECT_EQ(signals_seen(), 0);
    }
}

TEST_F(Options, PinsWriteTakesTheAcknowledgementOfAnyAddress)
{
    options.option_request_state = option_pins_write;
    // 0x2000 is not kPresetPinsAddress, yet the pins write completes and the state returns to
    // option_none.
    options.option_reply_written(0x2000);
    EXPECT_EQ(options.option_request_state, option_none);
    EXPECT_EQ(options.logic_status(), "Set successful");
}

TEST_F(Options, IntervalWriteCountsOneMoreSaveOnlyWhenTheCountIsKnown)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"0", "1"}, {"41", "42"}, {"N/A", "N/A"}, {"", ""}};
    // Each case first sets the count text through a count read: a value shows its number, a
    // failure shows "N/A" and form_close leaves the text empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        options.option_request_state = option_flash_count_read;
        if (QString(c.before) == "N/A")
            options.option_reply_failed();
        else if (QString(c.before).isEmpty())
            options.form_close();
        else
            options.option_reply_value(kFlashSaveCountAddress, uint16_t(QString(c.before).toInt()));
        ASSERT_EQ(options.count_text(), c.before);
        options.option_request_state = option_interval_write;
        // The interval acknowledgement adds one only to a number, so "41" becomes "42" while "N/A"
        // and the empty text stay; the success status and the poll timer follow in every case.
        options.option_reply_written(kAutoSaveIntervalAddress);
        EXPECT_EQ(options.count_text(), c.after);
        EXPECT_EQ(options.status_text(), "Save time write--> success ");
        EXPECT_TRUE(options.Timer1->enabled());
    }
}

TEST_F(Options, PinWordsReadBackAsTheirTwoInputs)
{
    const struct {
        uint16_t word;
        bool on;
        int a_pin, b_pin;
    } cases[] = {{0x0702, true, 8, 3}, {0x0001, true, 1, 2}, {0x0706, true, 8, 7}, {0, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        pins.clear();
        options.option_request_state = option_pins_read;
        options.option_reply_value(kPresetPinsAddress, c.word);
        ASSERT_EQ(pins.count(), 1);
        // The preset_control_read arguments are the on flag and then the two pin numbers.
        EXPECT_EQ(pins[0][0].toBool(), c.on);
        if (c.on) {
            EXPECT_EQ(pins[0][1].toInt(), c.a_pin);
            EXPECT_EQ(pins[0][2].toInt(), c.b_pin);
        }
        EXPECT_EQ(options.option_request_state, option_none);
        EXPECT_EQ(options.logic_status(), "Read value successful");
    }
}

// The main window's request holds the poll while it runs; its end restarts the poll only
// while the window is showing.
TEST_F(Options, SaveMachineParametersHoldsThePoll)
{
    for (bool showing : {true, false}) {
        SCOPED_TRACE(showing);
        // Selecting the auto-save page starts the poll, so each pass begins with the timer running
        // before the save holds it.
        options.page_changed(kAutoSavePage);
        ASSERT_TRUE(options.Timer1->enabled());
        options.machine_save_started();
        EXPECT_EQ(options.option_request_state, option_pins_write);
        EXPECT_FALSE(options.Timer1->enabled());
        options.machine_save_ended(showing);
        EXPECT_EQ(options.option_request_state, option_none);
        EXPECT_EQ(options.Timer1->enabled(), showing);
    }
}
