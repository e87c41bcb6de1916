// The hidden developer windows of the running program against the processor simulator on a
// pseudo-terminal: the developer test window's preset requests, table dumps, kept tables and
// their compare, overload thresholds that reach the next compile only, and MCU word accesses;
// the DSP test window's sweep written to the processor, its stop on the watched value and its
// refusal of fields that make no sweep.
#include "program_with_processor.h"
#include "support/edition_texts.h"
#include "support/gallery.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include "comm/link_session.h"
#include "core/ui/debug_form.h"
#include "core/ui/fm_dsp_test_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/fm_test_form.h"
#include "dsp/compile_driver.h"
#include "dsp/fn_library.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"
#include "tools/procsim/procsim_pty.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cstring>

namespace {

// Code and data of a frame from the PC.
QByteArray frame_payload(const QByteArray& f) { return f.mid(3, f.size() - 4); }

// Returns the four bytes of `v` in host memory order. `indexOf` can then find a threshold in the
// MCU image as it is stored there, which the overload test expects to be little-endian.
QByteArray float_bytes(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}
} // namespace

// Fixture helpers build and compile a design, go on line to the simulator, and read back the
// frames the simulator received. An ASSERT inside a helper returns only from that helper, so the
// calling test carries on after a fatal failure there.
class TestWindows : public ProgramWithProcessor {
protected:
    TFm_test* test() { return shell.windows.Fm_test; }
    TFm_dsp_test* dsp_test() { return shell.windows.Fm_dsp_test; }

    // Input -> Delay -> Output, compiled.
    void compile_design()
    {
        // Builds Input, Delay and Output at x = 20, 150 and 300. Each module gets its component
        // form before the two wires are connected, and the change is reported before the compile.
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        dsp_node_s* delay = d.add_module(kDelayType, QByteArray(), false, 0, 150, 20);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_TRUE(in && delay && out);
        for (dsp_node_s* m : {in, delay, out})
            d.create_component_form(m, QByteArray());
        ASSERT_NE(d.connect(in, 0, delay, 0), nullptr);
        ASSERT_NE(d.connect(delay, 0, out, 0), nullptr);
        d.design_changed(0);
        recompile();
    }
    void recompile()
    {
        QString error;
        // Compiles in mode 1 and puts the compiler's error text on the failure. Both the return
        // code and the context's compiled flag must agree that the design compiled.
        ASSERT_EQ(::compile_design(current_dsp_window()->design(), 1, nullptr, &error), 0) << error.toStdString();
        ASSERT_EQ(ctx.design_compiled(), 1);
    }
    QByteArray mcu_image()
    {
        QByteArray out;
        // Fills `out` with the MCU table of the open design without sending anything. The overload
        // test compares two of these images byte by byte.
        link().open_design().forward_build_mcu_table(&out);
        return out;
    }
    // Payloads the processor received since `from`.
    std::vector<QByteArray> payloads(size_t from = 0)
    {
        std::vector<QByteArray> out;
        // `received` holds whole frames. `frame_payload` drops the first three bytes and the last
        // one, so a 10-byte frame gives the 6-byte payload at offsets 3..8.
        const auto& r = sim().received;
        for (size_t i = from; i < r.size(); ++i)
            out.push_back(frame_payload(r[i]));
        return out;
    }
    bool received(const QByteArray& payload, size_t from = 0)
    {
        const auto p = payloads(from);
        // Only an exact match of the whole payload counts, so a longer frame with the same prefix
        // is not found.
        return std::find(p.begin(), p.end(), payload) != p.end();
    }
    void go_on_line()
    {
        // Opens the port the scanner found, then pumps events until the link reports the device on
        // line.
        ASSERT_TRUE(link().go_on_line(link().scanner().port_name()));
        ASSERT_TRUE(run_until([this] { return link().device_on_line(); }));
    }
    // The values written to DSP word `address` (space 1, or 2 for an address with bit 15 set), in
    // order.
    std::vector<uint16_t> dsp_writes(uint16_t address)
    {
        std::vector<uint16_t> out;
        // Keeps only 6-byte 0xF2 payloads for space 1 or 2 whose big-endian address in bytes 2..3
        // matches. For example, F2 01 00 10 00 02 is recorded as a write of 2 to address 0x0010.
        for (const QByteArray& p : payloads())
            if (p.size() == 6 && uint8_t(p[0]) == 0xF2 && (uint8_t(p[1]) == 0x01 || uint8_t(p[1]) == 0x02)
                && uint16_t((uint8_t(p[2]) << 8) | uint8_t(p[3])) == address)
                out.push_back(uint16_t((uint8_t(p[4]) << 8) | uint8_t(p[5])));
        return out;
    }
    // A whole-word variable of the compiled design, made a plain integer row of -100 .. 100 so
    // that the values written are the values swept.
    uint16_t whole_word_variable()
    {
        // Takes the first hash entry that is a variable with a full 16-bit mask and a row. Its row
        // is rewritten in the shared context: no digits, no conversion, no bit, limits -100..100.
        // Later sweeps are range-checked against these limits.
        for (const auto& bucket : current_dsp_window()->design().tables.hash.dsp)
            for (const dsp_hash_entry_s& e : bucket)
                if (e.variable && e.mask == 0xFFFF && ctx.row(e.row)) {
                    parameterlist& r = *ctx.row(e.row);
                    r.digits = 0;
                    r.conversion = -1;
                    r.dsp_bit = -1;
                    r.min_value = -100.0f;
                    r.max_value = 100.0f;
                    return uint16_t(e.address);
                }
        // This failure is non-fatal, so the caller keeps running with address 0.
        ADD_FAILURE() << "the design has no whole-word variable";
        return 0;
    }
    // Variable 3 (alone) from `min` to `max` by `step`, watching the same address.
    void set_sweep(uint16_t address, const char* min, const char* max, const char* step)
    {
        TFm_dsp_test* w = dsp_test();
        // The three address fields belong to variables 1..3. Variables 1 and 2 get addresses 1 and
        // 2, which hold no variable, so only variable 3 is swept.
        w->Edit_addr[2]->setText(QString::number(address));
        w->Edit_addr[0]->setText(QStringLiteral("1"));   // no variable there
        w->Edit_addr[1]->setText(QStringLiteral("2"));
        w->Edit_min[2]->setText(QLatin1String(min));
        w->Edit_max[2]->setText(QLatin1String(max));
        w->Edit_step[2]->setText(QLatin1String(step));
        // The watched address is given in `$` hex form, so an address of 26 becomes "$1a".
        w->Edit_addr_read->setText(QStringLiteral("$%1").arg(address, 0, 16));
    }
    // One sweep step and its frames; then the value read back reaches the window.
    void sweep_step()
    {
        // One tick of the write timer writes one sweep value.
        dsp_test()->Tm_write->tick();
        read_back();
    }
    // The frames of a step; the watched value read back reaches the window.
    void read_back()
    {
        // First waits until every DSP read of the step has been answered. Only then is ticking the
        // read-back timer meaningful.
        ASSERT_TRUE(run_until([this] { return link().access().marks.dsp_read_pending.empty(); }));
        // The read-back timer hands the words over once every one has come.
        ASSERT_TRUE(link().clock().tick(link().access().AdrTimer));
    }
};

TEST_F(TestWindows, P1SendsAPresetRequestThroughThePresetWindowsClient)
{
    // The whole received history is searched, from frame 0.
    test()->Button24->click();
    EXPECT_TRUE(run_until([&] { return received(QByteArray::fromHex("c42200")); }));
}

TEST_F(TestWindows, P3SendsAPresetRequestThroughThePresetWindowsClient)
{
    test()->Button22->click();
    EXPECT_TRUE(run_until([&] { return received(QByteArray::fromHex("c42202")); }));
    // P3 must send only its own request: the P1 payload may not appear anywhere.
    EXPECT_FALSE(received(QByteArray::fromHex("c42200")));
}

TEST_F(TestWindows, TableDumpsBeginWithTheEditionsTitle)
{
    // Without a design: the three dumps say so.
    close_dsp_window();
    // With the design window closed and the editor kind set to no design, the dump button only
    // reports the missing window.
    editor_kind = document_kind::no_design;
    test()->Button3->click();
    EXPECT_TRUE(boxes.saw("No working edit window")) << boxes.describe();

    MainForm->ORV_NewExecute();
    compile_design();
    // Clearing the debug lines keeps only this dump's lines in the text.
    DebugForm1->clear_lines();
    test()->Button3->click();
    QStringList lines = DebugForm1->text().split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], "====" + edition_text_name() + " mcu config table====");
    EXPECT_EQ(lines.size(), 2 + 1024) << "the file name line and 1024 words";
    EXPECT_EQ(lines[2], "0000=0000") << "preset slot 1";

    DebugForm1->clear_lines();
    test()->Button5->click();
    lines = DebugForm1->text().split('\n');
    EXPECT_EQ(lines[0], "====" + edition_text_name() + " mcu display table====");
    // The display dump has no file-name line: 1 + 256 lines.
    EXPECT_EQ(lines.size(), 1 + 256);
}

TEST_F(TestWindows, RunDisplayTogglesItsTimerAndTheCheckBoxesReachTheValuePaths)
{
    compile_design();
    // Button6 toggles Timer1 at 1000 ms. One tick of Timer1 turns on the design window's display
    // timer.
    test()->Button6->click();
    EXPECT_TRUE(test()->Timer1->enabled());
    EXPECT_EQ(test()->Timer1->interval(), 1000);
    test()->Timer1->tick(); // test values for display positions 0..9
    EXPECT_TRUE(current_dsp_window()->Tm_display->enabled());
    test()->Button6->click();
    EXPECT_FALSE(test()->Timer1->enabled());

    test()->CB_mcu_address_in->setChecked(true);
    // The box sets only the MCU-address flag of the current window's on-line debug settings, not
    // the plain address flag.
    EXPECT_TRUE(current_dsp_window()->online().debug.mcu_address_in);
    EXPECT_FALSE(current_dsp_window()->online().debug.address_in);
    // A design window made later takes the boxes as they stand.
    ctx.set_design_modified(0);
    MainForm->ORV_NewExecute();
    EXPECT_TRUE(current_dsp_window()->online().debug.mcu_address_in);
    test()->CB_mcu_address_in->setChecked(false);
    EXPECT_FALSE(current_dsp_window()->online().debug.mcu_address_in);
}

TEST_F(TestWindows, KeptTablesCompareEqualAndAreNeededFirst)
{
    compile_design();
    // Before "tmp table" there is nothing to compare or restore from.
    test()->Button14->click();
    test()->Button15->click();
    ASSERT_EQ(boxes.calls.size(), 2u) << boxes.describe();
    for (const auto& c : boxes.calls)
        EXPECT_EQ(c.text, "No tables kept: press \"tmp table\" first.");
    boxes.calls.clear();

    test()->Button13->click();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(test()->kept_dsp_table().isEmpty());
    // 2048 bytes is the 1024 words of the MCU config dump at two bytes each.
    EXPECT_EQ(test()->kept_mcu_table().size(), 2048);
    test()->Button14->click();
    ASSERT_EQ(boxes.calls.size(), 2u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "Same dsp table");
    EXPECT_EQ(boxes.calls[1].text, "Same mcu table");
    // Even an equal compare is captioned "Error".
    EXPECT_EQ(boxes.calls[0].caption, "Error");

    // A design that cannot be compiled keeps no tables.
    boxes.calls.clear();
    // With no modules the compile fails. "tmp table" then empties both kept tables instead of
    // keeping the old ones.
    current_dsp_window()->design().delete_all_modules();
    test()->Button13->click();
    EXPECT_TRUE(boxes.saw("compile failure")) << boxes.describe();
    EXPECT_TRUE(test()->kept_dsp_table().isEmpty());
    EXPECT_TRUE(test()->kept_mcu_table().isEmpty());
}

TEST_F(TestWindows, OverloadThresholdsReachTheNextCompileOnly)
{
    compile_design();
    const QByteArray before = mcu_image();
    test()->Edit_input_overload_threshold->setText(QStringLiteral("12.5"));
    test()->Button8->click();
    // The leading number of the text is read, so "-3.25dB" gives -3.25.
    test()->Edit_output_overload_threshold->setText(QStringLiteral("-3.25dB"));
    test()->Button9->click();
    EXPECT_EQ(shell.library.input_overload_threshold, 12.5f);
    EXPECT_EQ(shell.library.output_overload_threshold, -3.25f);
    // Setting a threshold changes only the library value. The compiled image stays as it was until
    // the next compile.
    EXPECT_EQ(mcu_image(), before) << "the compiled table stays as it was";

    recompile();
    const QByteArray after = mcu_image();
    ASSERT_EQ(after.size(), before.size());
    // Exactly the two thresholds changed: 12.5 and -3.25 as little-endian floats where 0.0 was.
    std::vector<qsizetype> changed;
    // Collects every byte offset where the two images differ.
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    // `indexOf` finds the first occurrence of each float. Both must lie at offset 96 or beyond,
    // and both must replace four zero bytes.
    const qsizetype in_at = after.indexOf(float_bytes(12.5f));
    const qsizetype out_at = after.indexOf(float_bytes(-3.25f));
    ASSERT_GE(in_at, 96) << "in the parameter blocks";
    ASSERT_GE(out_at, 96);
    EXPECT_EQ(before.mid(in_at, 4), QByteArray(4, '\0'));
    EXPECT_EQ(before.mid(out_at, 4), QByteArray(4, '\0'));
    // Every changed byte must fall inside one of the two 4-byte windows, so nothing else in the
    // image moved.
    for (qsizetype i : changed)
        EXPECT_TRUE((i >= in_at && i < in_at + 4) || (i >= out_at && i < out_at + 4)) << i;
    // A text without a leading number sets 0 again.
    test()->Edit_input_overload_threshold->setText(QStringLiteral("high"));
    test()->Button8->click();
    EXPECT_EQ(shell.library.input_overload_threshold, 0.0f);
}

TEST_F(TestWindows, McuWordsAreReadAndWritten)
{
    // The simulator is preloaded so that the read has a known answer.
    sim().set_mcu_word(0x3000, 0xBEEF);
    test()->RzButton1->click(); // "On"
    ASSERT_TRUE(run_until([this] { return link().device_on_line(); }));

    // The read field accepts a "0x" hex prefix, and the write field below accepts "$". The data
    // "4660" is decimal, which is 0x1234.
    test()->Edit_mcuread->setText(QStringLiteral("0x3000"));
    test()->Button20->click();
    EXPECT_TRUE(test()->access_pending());
    ASSERT_TRUE(run_until([this] { return test()->Me->toPlainText().contains("mcu_in:"); }));
    EXPECT_EQ(test()->Me->toPlainText().split('\n').mid(0, 2).join('|'), "function return:0|mcu_in:3000=BEEF");

    // The next access must wait until the previous one has finished. A second access while busy is
    // answered 4, as shown below.
    ASSERT_TRUE(run_until([this] { return !link().access().marks.access_busy; }));
    test()->Edit_mcuwrite->setText(QStringLiteral("$2000"));
    test()->Edit_mcuwrite_data->setText(QStringLiteral("4660"));
    test()->Button21->click();
    ASSERT_TRUE(run_until([this] { return test()->Me->toPlainText().contains("write:2000"); }));
    EXPECT_EQ(sim().mcu_word(0x2000), 0x1234);

    // A read while another access runs is answered 4 and still marked pending.
    ASSERT_TRUE(run_until([this] { return !link().access().marks.access_busy; }));
    test()->Me->clear();
    test()->Edit_mcuread->setText(QStringLiteral("0x3000"));
    test()->Button20->click();
    // The second click comes while the first read is still busy. It returns 4, but the first read
    // still completes.
    test()->Button20->click();
    EXPECT_EQ(test()->Me->toPlainText(), "function return:0\nfunction return:4");
    EXPECT_TRUE(test()->access_pending());
    ASSERT_TRUE(run_until([this] { return test()->Me->toPlainText().contains("mcu_in:3000=BEEF"); }));
    ASSERT_TRUE(run_until([this] { return !link().access().marks.access_busy; }));

    // A field that is no integer sends nothing.
    const size_t from = sim().received.size();
    test()->Edit_mcuread->setText(QStringLiteral("zz"));
    test()->Button20->click();
    EXPECT_TRUE(boxes.saw("'zz' is not a valid integer value")) << boxes.describe();
    // Five ticks of the send timer give any queued frame the chance to leave. No payload with code
    // 0xF0, the read, may appear.
    for (int i = 0; i < 5; ++i)
        link().clock().tick(link().Tx_Witch);
    for (const QByteArray& p : payloads(from))
        EXPECT_NE(uint8_t(p[0]), 0xF0) << "no read was sent";
    // Stores a picture of the window for the gallery before switching the link off.
    save_gallery(test(), QStringLiteral("developer_test_window"));
    test()->RzButton2->click(); // "Off"
}

TEST_F(TestWindows, DspSweepWritesItsValuesAndStops)
{
    compile_design();
    const uint16_t address = whole_word_variable();
    go_on_line();
    set_sweep(address, "0", "2", "1");
    // Variable 3 was given the same address as the watch, so the read row is variable 3's row.
    dsp_test()->Button1Click();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    ASSERT_TRUE(dsp_test()->Tm_write->enabled());
    EXPECT_EQ(ctx.dsp_test_running, 1);
    EXPECT_EQ(dsp_test()->variable_row(0), -1);
    EXPECT_EQ(dsp_test()->variable_row(1), -1);
    ASSERT_GE(dsp_test()->variable_row(2), 0);
    EXPECT_EQ(dsp_test()->read_row(), dsp_test()->variable_row(2));
    for (int i = 0; i < 3; ++i) {
        // Each step shows its value on the row's controls at once.
        QSignalSpy shown(&ctx, &DesignContext::row_value_changed);
        dsp_test()->Tm_write->tick();
        ASSERT_EQ(shown.size(), 1) << i;
        EXPECT_EQ(shown[0][0].toInt(), dsp_test()->variable_row(2));
        read_back();
    }
    // Each tick writes the next value, 1 and then 2. The tick after the maximum writes the minimum
    // 0 back and stops the sweep.
    EXPECT_EQ(dsp_writes(address), (std::vector<uint16_t>{1, 2, 0}));
    EXPECT_FALSE(dsp_test()->Tm_write->enabled()) << "the sweep ran through";
    EXPECT_EQ(ctx.dsp_test_running, 0);
    EXPECT_EQ(dsp_test()->Lb_value_write[2]->text(), "0.00");
    // The read label keeps 2.00, the last value read while the sweep ran. The final write of 0 is
    // not read back.
    EXPECT_EQ(dsp_test()->Lb_value_read->text(), "2.00") << "the last value read while the sweep ran";
    EXPECT_EQ(ctx.row(dsp_test()->variable_row(2))->value, 0.0f);
    save_gallery(dsp_test(), QStringLiteral("dsp_test_window"));
}

TEST_F(TestWindows, TheWatchedValueStopsTheSweep)
{
    compile_design();
    const uint16_t address = whole_word_variable();
    go_on_line();
    set_sweep(address, "0", "10", "1");
    // The sweep stops once the watched value read back is above 1.
    dsp_test()->CB_max->setChecked(true);
    dsp_test()->Edit_chk_max->setText(QStringLiteral("1"));
    dsp_test()->Button1Click();
    sweep_step(); // 1: read back 1, not above the maximum
    EXPECT_TRUE(dsp_test()->Tm_write->enabled());
    sweep_step(); // 2: above it
    EXPECT_FALSE(dsp_test()->Tm_write->enabled());
    EXPECT_EQ(ctx.dsp_test_running, 0);
    EXPECT_EQ(dsp_test()->Lb_value_read->text(), "2.00");
    // When the watch stops the sweep, no minimum is written back: only 1 and 2 reach the address.
    // This differs from a sweep that runs through.
    EXPECT_EQ(dsp_writes(address), (std::vector<uint16_t>{1, 2}));
}

TEST_F(TestWindows, FieldsThatMakeNoSweepAreRefusedAndNothingIsWritten)
{
    compile_design();
    const uint16_t address = whole_word_variable();
    go_on_line();
    const struct {
        const char *min, *max, *step, *message;
    } cases[] = {
        {"0", "2", "0", "Variable3 Step: the step must be greater than 0"},
        {"5", "2", "1", "Variable3 Max: the maximum must not be below the minimum"},
        {"zero", "2", "1", "Variable3 Min: 'zero' is not a valid floating point value"},
        {"200", "300", "1", "Variable3: 200 .. 300 lies outside the limits of its row (-100 .. 100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        boxes.calls.clear();
        set_sweep(address, c.min, c.max, c.step);
        dsp_test()->Button1Click();
        // Each refused case gives exactly one Error box, and the write timer stays off.
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.message));
        EXPECT_FALSE(dsp_test()->Tm_write->enabled());
        EXPECT_EQ(ctx.dsp_test_running, 0);
    }
    boxes.calls.clear();
    // A timer interval of 0 is refused even when the sweep fields themselves are valid.
    dsp_test()->Edit_tm_interval->setText(QStringLiteral("0"));
    set_sweep(address, "0", "2", "1");
    dsp_test()->Button1Click();
    EXPECT_TRUE(boxes.saw("Timer interval: 0 is outside 1 .. 2147483647")) << boxes.describe();
    EXPECT_FALSE(dsp_test()->Tm_write->enabled());
    for (int i = 0; i < 5; ++i)
        link().clock().tick(link().Tx_Witch);
    // After five send ticks, no write to the address has gone out from any of the refused starts.
    EXPECT_TRUE(dsp_writes(address).empty());
}
