// The "Options" window through the real serial link against the processor simulator on a
// pseudo-terminal: the auto-save interval and the flash-save count read on showing and by
// the poll, the interval written with its limits, the preset-control pins written and read
// back, the messages when the port cannot be opened or the processor stays silent, a link
// held by another access, and the link released on closing.
#include "comm/device_options.h"
#include "comm/link_fixture.h"
#include "comm/recording_design.h"
#include "core/ui/fm_option_form.h"
#include "support/file_bytes.h"
#include "support/gallery.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {
// A path no port answers at, so every handler meets a port that cannot open.
const char* const kNoSuchPort = "/dev/tessaly-no-such-port";
} // namespace

// Builds one options window on the fixture's link for each test; the helpers wait on the window's
// DeviceOptions and the link engine, and drive their timers one tick at a time.
class OptionsWindow : public LinkFixture {
protected:
    // The design is set and handed to the link before the window exists, so the window is built
    // while a single-processor design is already open.
    void make_windows() override
    {
        // Values reach the windows while a single-processor design is open.
        design.kind = 1;
        design.window_open = true;
        link->open_design().set_design_port(design);
        form = std::make_unique<TFm_option>(*link);
    }
    // The window is built on *link, so it goes before the base teardown takes the link down.
    void TearDown() override
    {
        form.reset();
        LinkFixture::TearDown();
    }
    // The window's request state, its poll timer Timer1 and its wait timer AccessWait live here;
    // the tests read and tick them directly.
    DeviceOptions& options() { return form->options(); }
    // Until the pending request has its reply and the link has nothing left to send.
    bool settle()
    {
        // Settled means all four at once: no option request pending, nothing queued to send, no
        // acknowledgement awaited and no access holding the link.
        return run_until([this] {
            return options().option_request_state == option_none && link->engine().tx_queue().empty()
                   && !link->engine().awaiting_ack && !link->access().marks.access_busy;
        });
    }
    // One tick of Timer1, the poll that reads the flash-save count on the auto-save tab.
    bool poll() { return tick(options().Timer1); }
    // The window shown and its first read answered.
    void show_and_settle()
    {
        form->show();
        ASSERT_TRUE(settle());
    }
    // Supervision ticks until the pending access fails.
    void time_out_access()
    {
        // The loop runs kOnLineWaitTicks + 1 ticks, since i goes from 0 to kOnLineWaitTicks
        // inclusive, one past the wait's count; each tick must be delivered.
        for (int i = 0; i <= kOnLineWaitTicks; ++i)
            ASSERT_TRUE(tick(link->access().cmdwait)) << i;
    }

    // The design handed to the link in make_windows.
    RecordingDesign design;
    std::unique_ptr<TFm_option> form;
};

TEST_F(OptionsWindow, ShowingOffLineOpensTheLinkReadsTheIntervalThenPollsTheCount)
{
    // The interval is stored as minutes times 24: 45 minutes is stored as 1080 and must show as
    // "45".
    sim().set_mcu_word(kAutoSaveIntervalAddress, 45 * 24);
    sim().set_mcu_word(kFlashSaveCountAddress, 37);
    // Index 1 is the auto-save tab and 0 the preset-pin tab; nothing has been read yet, so the
    // count still shows "0".
    EXPECT_EQ(form->RzPC_option->currentIndex(), 1) << "the auto-save tab comes first";
    EXPECT_EQ(form->Lab_times->text(), "0");
    form->show();
    // The interval read is pending as soon as the window shows; the count waits for the poll.
    EXPECT_EQ(options().option_request_state, option_interval_read);
    EXPECT_TRUE(link->Series_Comm->is_open()) << "the window opened the link";
    ASSERT_TRUE(settle());
    EXPECT_EQ(form->Set_edit->text(), "45");
    EXPECT_TRUE(options().Timer1->enabled());

    ASSERT_TRUE(poll());
    EXPECT_EQ(options().option_request_state, option_flash_count_read);
    ASSERT_TRUE(settle());
    EXPECT_EQ(form->Lab_times->text(), "37");
    EXPECT_EQ(form->Status_lab->text(), "Read flash times -->successful");
    EXPECT_TRUE(options().Timer1->enabled()) << "the poll goes on";
    // Exactly these frames and no more: showing and one poll send nothing else, such as a second
    // interval read.
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("d0 01"), hex("f0 04 10 12"), hex("f0 04 10 14")}));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    // Saves an image of the window on the auto-save tab under this name.
    save_gallery(form.get(), QStringLiteral("options_autosave"));

    // Exit stops the poll and blanks both fields at once; the port closes later, so the test waits
    // for it before checking the last frame.
    form->Exit->click();
    EXPECT_FALSE(options().Timer1->enabled());
    EXPECT_EQ(form->Set_edit->text(), "");
    EXPECT_EQ(form->Lab_times->text(), "");
    ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(sent().back(), hex("d0 02")) << "closing released the link the window opened";
}

// 600 minutes is written as 600 × 24 = 14400 = 0x3840, the last two bytes of the first frame; a
// second frame follows the write.
TEST_F(OptionsWindow, IntervalIsWrittenAsMinutesTimes24WithinItsLimits)
{
    show_and_settle();
    const std::vector<QByteArray> before = sent();
    form->Set_edit->setText(QStringLiteral("600"));
    form->Save_btn->click();
    // The poll is off while the write is under way and back on after it, as each case below also
    // checks.
    EXPECT_FALSE(options().Timer1->enabled()) << "no poll while writing";
    ASSERT_TRUE(settle());
    const std::vector<QByteArray> s = sent();
    EXPECT_EQ(std::vector<QByteArray>(s.begin() + std::ptrdiff_t(before.size()), s.end()),
              (std::vector<QByteArray>{hex("f2 04 10 12 38 40"), hex("c4 20 00")}));

    // Typed minutes are clamped to 1..600 before the ×24: 0 and -5 both write 24, 601 writes 14400
    // and rewrites the field to "600"; spaces around a number are accepted and left in the field;
    // with auto-save disabled the field is greyed, its text kept, and 0xFFFF is written.
    struct Case {
        const char* typed;
        bool disabled;
        uint16_t written;
        const char* shown;
    } cases[] = {
        {"1", false, 24, "1"},
        {"0", false, 24, "1"},
        {"601", false, 14400, "600"},
        {"-5", false, 24, "1"}, // below the range, not a wrapped 16-bit value
        {" 30 ", false, 720, " 30 "},
        {"45", true, 0xFFFF, "45"},
    };
    // The count shown starts from the write of 600 above; each successful write raises it by one.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A word no case writes, so each case's stored value must come from its own write.
        sim().set_mcu_word(kAutoSaveIntervalAddress, 0x1234);
        form->CheckBox1->setChecked(c.disabled);
        // setChecked does not emit clicked, so the click handler that greys the field is called
        // directly.
        form->CheckBox1Click();
        EXPECT_EQ(form->Set_edit->isEnabled(), !c.disabled);
        form->Set_edit->setText(QLatin1String(c.typed));
        form->Save_btn->click();
        // The word to write is worked out on the click itself, before any frame goes out.
        EXPECT_EQ(options().pending_interval, c.written);
        ASSERT_TRUE(settle());
        EXPECT_EQ(sim().mcu_word(kAutoSaveIntervalAddress), c.written);
        EXPECT_EQ(form->Set_edit->text(), c.shown);
        EXPECT_EQ(form->Status_lab->text(), "Save time write--> success ");
        EXPECT_EQ(form->Lab_times->text(), QString::number(++count)) << "one more flash save";
        EXPECT_TRUE(options().Timer1->enabled());
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// An empty field only sets the status; text that is not a number brings up a Stop box; in both
// cases no request starts and, once the link is quiet, no frame has been added.
TEST_F(OptionsWindow, IntervalThatIsNotANumberIsRefusedAndNothingIsWritten)
{
    show_and_settle();
    const size_t frames = sent().size();
    form->Set_edit->setText(QString());
    form->Save_btn->click();
    EXPECT_EQ(form->Status_lab->text(), "key in value");
    form->Set_edit->setText(QStringLiteral("ten"));
    form->Save_btn->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "'ten' is not a valid integer value");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(options().option_request_state, option_none);
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_EQ(sent().size(), frames);
}

// Reading divides the stored word by 24 and drops the remainder: 25 and 24 both show "1", 14400
// shows "600", 0 shows "0"; the off value is shown as "2730".
TEST_F(OptionsWindow, StoredIntervalsReadBackInMinutes)
{
    const struct {
        uint16_t stored;
        const char* shown;
    } cases[] = {{kAutoSaveOff, "2730"}, {14400, "600"}, {24, "1"}, {25, "1"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        sim().set_mcu_word(kAutoSaveIntervalAddress, c.stored);
        form->show();
        ASSERT_TRUE(settle());
        EXPECT_EQ(form->Set_edit->text(), c.shown);
        // Closing lets the port close, so the next show opens it again and reads anew.
        form->close();
        ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    }
}

// With auto-save disabled before showing, showing neither opens the port nor reads; posted events
// are delivered first so anything the show queued has run.
TEST_F(OptionsWindow, ShowingWithAutoSaveDisabledReadsNothing)
{
    form->CheckBox1->setChecked(true);
    form->show();
    deliver_posted();
    EXPECT_EQ(options().option_request_state, option_none);
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_TRUE(sent().empty());
}

TEST_F(OptionsWindow, PresetControlPinsAreWrittenAndReadBack)
{
    show_and_settle();
    form->RzPC_option->setCurrentIndex(0);
    // Each pin is stored less one, the A pin in the high byte and the B pin in the low byte: A 8,
    // B 3 gives 0x0702, A 1, B 2 gives 0x0001, A 2, B 1 gives 0x0100; with preset control off the
    // word is 0 whatever the pins.
    const struct {
        bool on;
        int a_pin, b_pin;
        uint16_t word;
    } cases[] = {{true, 8, 3, 0x0702}, {true, 1, 2, 0x0001}, {true, 2, 1, 0x0100}, {false, 5, 6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        form->RzCB_set_control->setChecked(c.on);
        form->RzSE_hi_pin->setValue(c.a_pin);
        form->RzSE_low_pin->setValue(c.b_pin);
        form->RzBtn_set->click();
        // The status changes at once on the click, before any reply.
        EXPECT_EQ(form->RzLb_status->text(), "Connecting...");
        ASSERT_TRUE(settle());
        EXPECT_EQ(sim().mcu_word(kPresetPinsAddress), c.word);
        EXPECT_EQ(form->RzLb_status->text(), "Set successful");

        // Read back into changed fields.
        form->RzCB_set_control->setChecked(!c.on);
        // Every field is changed first so the read must restore it; after reading, both pin boxes
        // are enabled only with control on, and their values are checked only then.
        form->RzSE_hi_pin->setValue(4);
        form->RzSE_low_pin->setValue(7);
        form->RzButton1->click();
        ASSERT_TRUE(settle());
        EXPECT_EQ(form->RzLb_status->text(), "Read value successful");
        EXPECT_EQ(form->RzCB_set_control->isChecked(), c.on);
        EXPECT_EQ(form->RzSE_hi_pin->isEnabled(), c.on);
        EXPECT_EQ(form->RzSE_low_pin->isEnabled(), c.on);
        if (c.on) {
            EXPECT_EQ(form->RzSE_hi_pin->value(), c.a_pin);
            EXPECT_EQ(form->RzSE_low_pin->value(), c.b_pin);
        }
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    // A word the processor holds: A pin 8, B pin 3.
    sim().set_mcu_word(kPresetPinsAddress, 0x0702);
    // The word was put in the simulator directly, not by the window, and reading it alone sets the
    // check box and both pins.
    form->RzButton1->click();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(form->RzCB_set_control->isChecked());
    EXPECT_EQ(form->RzSE_hi_pin->value(), 8);
    EXPECT_EQ(form->RzSE_low_pin->value(), 3);
    // Saves an image of the window on the preset-pin tab under this name.
    save_gallery(form.get(), QStringLiteral("options_logic"));
}

TEST_F(OptionsWindow, EqualPinsAreRefusedWithAWarning)
{
    show_and_settle();
    const size_t frames = sent().size();
    // Equal pins with preset control on are refused before anything is sent: a Warning box with no
    // caption, no request started, no frame added.
    form->RzSE_hi_pin->setValue(3);
    form->RzSE_low_pin->setValue(3);
    form->RzBtn_set->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Hi pin can't be the same with low pin");
    EXPECT_EQ(boxes.calls[0].caption, "");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(options().option_request_state, option_none);
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_EQ(sent().size(), frames);
    // Without preset control equal pins do not matter: 0 is written.
    form->RzCB_set_control->setChecked(false);
    // A stored 0x0304 is overwritten with 0, showing the write happened although both pins are
    // still 3.
    sim().set_mcu_word(kPresetPinsAddress, 0x0304);
    form->RzBtn_set->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(sim().mcu_word(kPresetPinsAddress), 0);
}

// Each handler words the port it cannot open in its own way, in a box or in the status.
TEST_F(OptionsWindow, PortThatCannotOpenIsReportedByEachHandler)
{
    // Every later step meets a port that will not open; each handler's text is matched exactly as
    // that handler words it.
    link->scanner().set_port_name(QLatin1String(kNoSuchPort));
    form->show();
    // Showing reports the failure in the status and starts no read.
    EXPECT_EQ(form->Status_lab->text(), "Com port can't opemn, please choose right com port");
    EXPECT_EQ(options().option_request_state, option_none);

    // Leaving the auto-save tab and coming back restarts the poll, so the next tick reaches the
    // poll's own handler.
    form->RzPC_option->setCurrentIndex(0);
    form->RzPC_option->setCurrentIndex(1);
    ASSERT_TRUE(poll());
    EXPECT_EQ(form->Status_lab->text(), "Com port can't open, please rught com port");

    // The save reports in the status, like show and poll; the two preset-pin buttons below report
    // in Warning boxes with no caption.
    form->Set_edit->setText(QStringLiteral("20"));
    form->Save_btn->click();
    EXPECT_EQ(form->Status_lab->text(), "Com port can't open, please choose right com port");

    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    form->RzBtn_set->click();
    form->RzButton1->click();
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, "Com port can't opten, please choose right com port");
    EXPECT_EQ(boxes.calls[1].text, "Com port can't open, please choose right com port");
    for (const auto& b : boxes.calls) {
        EXPECT_EQ(b.caption, "");
        EXPECT_EQ(b.icon, platform::MsgIcon::Warning);
    }
    // After all five attempts no request is pending and the port stays closed.
    EXPECT_EQ(options().option_request_state, option_none);
    EXPECT_FALSE(link->Series_Comm->is_open());
}

TEST_F(OptionsWindow, SilentProcessorFailsEachReadOnTheSupervisionTimeOut)
{
    // The simulator stays silent, so every access ends only by the supervision time-out; the field
    // is pre-filled to show that a failed read blanks it.
    sim().faults.silent = true;
    form->Set_edit->setText(QStringLiteral("12"));
    form->show();
    // Waiting until the show's read has reached the simulator makes the time-out count from a sent
    // request.
    ASSERT_TRUE(wait_received(1));
    time_out_access();
    EXPECT_EQ(options().option_request_state, option_none);
    EXPECT_EQ(form->Set_edit->text(), "") << "the interval is unknown";
    EXPECT_TRUE(options().Timer1->enabled());

    // The poll stays on after a failed read, and its own failed count read shows "N/A".
    ASSERT_TRUE(poll());
    EXPECT_EQ(options().option_request_state, option_flash_count_read);
    time_out_access();
    EXPECT_EQ(form->Lab_times->text(), "N/A");
    EXPECT_EQ(form->Status_lab->text(), "Read flash times -->fail");
    EXPECT_EQ(options().option_request_state, option_none);

    form->RzButton1->click();
    time_out_access();
    EXPECT_EQ(form->RzLb_status->text(), "Read value fail");
    form->RzBtn_set->click();
    time_out_access();
    EXPECT_EQ(form->RzLb_status->text(), "Set fail");
    form->Set_edit->setText(QStringLiteral("5"));
    form->Save_btn->click();
    time_out_access();
    EXPECT_EQ(form->Status_lab->text(), "Save time write -->fail ");
    // A failed write leaves "N/A" rather than counting a save, and the poll is back on.
    EXPECT_EQ(form->Lab_times->text(), "N/A") << "a failed write adds no save";
    EXPECT_TRUE(options().Timer1->enabled());
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A poll tick that finds the count reply still pending turns the poll off; the late reply is still
// shown but does not turn it back on.
TEST_F(OptionsWindow, PollStopsWhenAReplyIsStillPendingAtTheNextTick)
{
    show_and_settle();
    ASSERT_TRUE(poll());
    EXPECT_EQ(options().option_request_state, option_flash_count_read);
    ASSERT_TRUE(poll()) << "the reply has not come yet";
    EXPECT_FALSE(options().Timer1->enabled());
    sim().set_mcu_word(kFlashSaveCountAddress, 9);
    ASSERT_TRUE(settle());
    EXPECT_EQ(form->Lab_times->text(), "9");
    EXPECT_FALSE(options().Timer1->enabled()) << "the count reply does not restart the poll";

    // The poll runs on the auto-save tab only; a tab change drops what was pending.
    form->RzPC_option->setCurrentIndex(0);
    // Leaving the auto-save tab stops the poll; the pending state set by hand next shows that
    // coming back clears it and restarts the poll.
    EXPECT_FALSE(options().Timer1->enabled());
    options().option_request_state = option_interval_read;
    form->RzPC_option->setCurrentIndex(1);
    EXPECT_TRUE(options().Timer1->enabled());
    EXPECT_EQ(options().option_request_state, option_none);
}

// Another window's read holds the link: "Read value" waits for it and reads after it; the
// poll's ticks meanwhile pass without a read and without stopping it, and it reads once the
// window's own read has ended.
TEST_F(OptionsWindow, ReadValueWaitsWhileAnotherHoldsTheLinkAndThePollRunsAfter)
{
    show_and_settle();
    const size_t frames = sent().size();
    // A one-word read by another caller, started with a 1 s delay so it holds the link without
    // running; being queued returns 0.
    const uint16_t other[] = {0x0100};
    const uint16_t none[] = {0};
    link->access().set_access_start_delay_ms(1000);
    ASSERT_EQ(link->access().rs232_address_access(other, none, 1, 0), 0);

    form->RzPC_option->setCurrentIndex(0);
    sim().set_mcu_word(kPresetPinsAddress, 0x0702);
    // "Read value" finds the link held: it waits with no request state, shows "Connecting..." and
    // raises no failure.
    form->RzButton1->click();
    EXPECT_EQ(form->RzLb_status->text(), "Connecting...") << "it waits, it does not fail";
    EXPECT_TRUE(options().waiting());
    EXPECT_EQ(options().option_request_state, option_none);

    form->RzPC_option->setCurrentIndex(1);
    form->Status_lab->setText(QStringLiteral("before"));
    // A poll tick meanwhile neither reads nor stops the poll, so the status keeps the text set
    // just before.
    ASSERT_TRUE(poll());
    EXPECT_EQ(options().option_request_state, option_none);
    EXPECT_EQ(form->Status_lab->text(), "before") << "the poll reads after \"Read value\"";
    EXPECT_TRUE(options().Timer1->enabled());

    // With the delay gone, one Access_Timer tick starts the other read; each loop pass then ticks
    // the window's wait until its own read has run and the link is free.
    link->access().set_access_start_delay_ms(0);
    ASSERT_TRUE(tick(link->access().Access_Timer));
    ASSERT_TRUE(run_until([this] {
        tick(options().AccessWait);
        return !options().waiting() && options().option_request_state == option_none
               && !link->access().marks.access_busy && link->engine().tx_queue().empty();
    }));
    EXPECT_EQ(form->RzLb_status->text(), "Read value successful");
    EXPECT_EQ(form->RzSE_hi_pin->value(), 8);
    EXPECT_EQ(form->RzSE_low_pin->value(), 3);
    const std::vector<QByteArray> s = sent();
    // Only two frames since the mark: the other read, then the window's pin read; the skipped poll
    // tick sent nothing.
    EXPECT_EQ(std::vector<QByteArray>(s.begin() + std::ptrdiff_t(frames), s.end()),
              (std::vector<QByteArray>{hex("f0 04 01 00"), hex("f0 04 10 16")}))
        << "the other read, then the window's";
    // The poll reads normally once the link is free again.
    ASSERT_TRUE(poll());
    ASSERT_TRUE(settle());
    EXPECT_EQ(form->Status_lab->text(), "Read flash times -->successful");
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// "Save" pressed while the poll's own read still holds the link waits for that read to end
// and then writes; a link held past the wait's bound ends as a write that failed.
TEST_F(OptionsWindow, SaveWaitsForTheReadThatHoldsTheLink)
{
    // The count is set so the read under way shows 37 before the save adds one.
    sim().set_mcu_word(kFlashSaveCountAddress, 37);
    show_and_settle();
    const size_t frames = sent().size();
    ASSERT_TRUE(poll());
    // The poll's count read holds the link when Save is pressed, so Save waits instead of failing.
    ASSERT_TRUE(link->access().marks.access_busy) << "the count read is under way";
    form->Set_edit->setText(QStringLiteral("30"));
    form->Save_btn->click();
    EXPECT_NE(form->Status_lab->text(), "Save time write -->fail ");
    // The save's wait ticks once the read has ended (a tick while it runs counts toward the
    // wait's bound).
    ASSERT_TRUE(run_until([this] {
        // AccessWait is ticked only once the link is free, since a tick while the read runs would
        // use up the wait's bound.
        if (!link->access().marks.access_busy)
            tick(options().AccessWait);
        return options().option_request_state == option_none && !options().waiting() && !link->access().marks.access_busy;
    }));
    ASSERT_TRUE(settle());
    // 30 minutes is 720 = 0x02d0, the last two bytes of the write frame, which is sent after the
    // count read; the shown count goes 37, then 38.
    EXPECT_EQ(sim().mcu_word(kAutoSaveIntervalAddress), 30 * 24);
    EXPECT_EQ(form->Status_lab->text(), "Save time write--> success ");
    EXPECT_EQ(form->Lab_times->text(), "38") << "the count read, then one more save";
    EXPECT_TRUE(options().Timer1->enabled());
    const std::vector<QByteArray> s = sent();
    EXPECT_EQ(std::vector<QByteArray>(s.begin() + std::ptrdiff_t(frames), s.end()),
              (std::vector<QByteArray>{hex("f0 04 10 14"), hex("f2 04 10 12 02 d0"), hex("c4 20 00")}));

    // Another access holds the link and does not end: the write gives up at the bound.
    const uint16_t other[] = {0x0100};
    const uint16_t none[] = {0};
    // A 60 s start delay keeps the other access holding the link for the whole wait.
    link->access().set_access_start_delay_ms(60000);
    ASSERT_EQ(link->access().rs232_address_access(other, none, 1, 0), 0);
    form->Set_edit->setText(QStringLiteral("31"));
    form->Save_btn->click();
    // kAccessWaitTicks - 1 ticks still leave the save waiting; the tick that makes
    // kAccessWaitTicks gives up, reports the failed write, restarts the poll and leaves 720
    // stored.
    for (int i = 0; i < kAccessWaitTicks - 1; ++i)
        ASSERT_TRUE(tick(options().AccessWait)) << i;
    EXPECT_NE(form->Status_lab->text(), "Save time write -->fail ");
    ASSERT_TRUE(tick(options().AccessWait));
    EXPECT_FALSE(options().waiting());
    EXPECT_EQ(form->Status_lab->text(), "Save time write -->fail ");
    EXPECT_EQ(options().option_request_state, option_none);
    EXPECT_TRUE(options().Timer1->enabled());
    EXPECT_EQ(sim().mcu_word(kAutoSaveIntervalAddress), 30 * 24) << "nothing written";
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// Two ways the link is on line before the window opens: by the connect window, or held through
// rs232_acquire_link; either way the window reads over it, and closing sends no release and leaves
// the device on line.
TEST_F(OptionsWindow, ClosingLeavesALinkTheWindowDidNotOpen)
{
    // On line by the connect window, then also held by the link window's "On".
    for (bool acquired_elsewhere : {false, true}) {
        SCOPED_TRACE(acquired_elsewhere);
        if (acquired_elsewhere) {
            ASSERT_EQ(link->access().rs232_acquire_link(), 0);
        } else {
            ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
        }
        ASSERT_TRUE(wait_on_line());
        show_and_settle();
        EXPECT_EQ(form->Set_edit->text(), "10");
        form->close();
        ASSERT_TRUE(wait_link_quiet(*link));
        EXPECT_TRUE(link->device_on_line());
        EXPECT_EQ(count_sent(hex("d0 02")), 0);
        // The link is taken off line and the simulator's received frames cleared, so the next pass
        // starts from a closed port and counts only its own frames.
        link->go_off_line();
        ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
        sim().received.clear();
    }
}

// Closed before the link it opened is on line, the window still releases it: exactly one release
// frame is sent and the port closes, leaving the device off line.
TEST_F(OptionsWindow, ClosingWhileTheLinkStillOpensReleasesItOnceOnLine)
{
    form->show();
    EXPECT_FALSE(link->device_on_line());
    form->close();
    ASSERT_TRUE(run_until([this] { return count_sent(hex("d0 02")) == 1 && !link->Series_Comm->is_open(); }));
    EXPECT_FALSE(link->device_on_line());
}
