// The MCU table's channel blocks, exact bytes: TTL input lists, TTL output items, analog
// input items with their scale, lamps and external inputs of the Input module, and the
// display pool of meters and lamps.
#include "compiler_fixture.h"
#include "support/file_bytes.h"

#include "controls/brix_imled.h"
#include "controls/ledbar.h"
#include "dsp/mcu_table.h"

using namespace compiler_test;

namespace {

// Reads a little-endian 16-bit value from the table bytes: the byte at at is the low byte and at +
// 1 the high byte, so the bytes 34 12 give 0x1234. Each byte is cast to uint8_t before shifting,
// so a byte above 0x7F is not sign-extended into the high bits. There is no bounds check, so at +
// 1 must lie inside t.
uint16_t u16(const QByteArray& t, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(t[at]) | (static_cast<uint8_t>(t[at + 1]) << 8));
}

// Allocates a binding of parameter row to channel with new and appends it to the given ring, which
// the compile reads; this helper never frees it.
void bind(IntrusiveRing<ttl_binding_s>& ring, int32_t row, int32_t channel)
{
    auto* b = new ttl_binding_s;
    b->row = row;
    b->channel = channel;
    ring.push_back(b);
}

// Searches only the bucket address % kHashBuckets and needs both address and row to match; returns
// nullptr when no entry matches.
const mcu_hash_entry_s* mcu_entry(const DspDesign& d, uint32_t address, int32_t row)
{
    for (const mcu_hash_entry_s& e : d.tables.hash.mcu[address % kHashBuckets])
        if (e.address == address && e.row == row)
            return &e;
    return nullptr;
}

// The Input module's function table with a lamp bit per channel.
const char* const kInputModuleWithLampTable =
    "Fn_Begin,Real_Time,1,0,\nOutput_No,,0,16,\nOutput_Mask,,0,16,\n"
    "Cycle_Begin,O,0,0,\nOut_Line,,0,16,\nVariable,Dsp,0,16,Gain\nCycle_End,,7,0,\n"
    "Cycle_Begin,O,0,0,\nVariable,Dsp,0,1,!Led\nCycle_End,,7,0,\nFixed,,0,8,\nFn_End,,0,0,\n";

} // namespace

// The fixture adds an Input -> Invert -> Output chain and access to parameter rows by index.
class McuTable : public CompilerTest {
public:
    // Places the three modules at growing x positions, wires output 0 to input 0 along the chain,
    // and calls changed() only after both wires exist.
    void build_invert_chain()
    {
        in = place(kInput);
        inv = place(kInvert, 100);
        out = place(kOutput, 200);
        wire(in, 0, inv, 0);
        wire(inv, 0, out, 0);
        changed();
    }
    // r must be in [0, parameter_table.size()); a negative row becomes a huge size_t index.
    const parameterlist& row(int32_t r) const { return parameter_table[static_cast<size_t>(r)]; }
    // These stay null until build_invert_chain runs.
    dsp_node_s *in = nullptr, *inv = nullptr, *out = nullptr;
};

TEST_F(McuTable, TtlInputLists)
{
    build_invert_chain();
    const int32_t invert = row_of(inv, "Invert");
    const int32_t mute0 = row_of(out, "Mute", 0, -1);
    const int32_t mute5 = row_of(out, "Mute", 5, -1); // input 5 of the Output module is not connected
    // Three rows share channel 3; one Invert binding names channel 9, which the eight-channel
    // table has no slot for.
    bind(ttl_in_bindings, invert, 3);
    bind(ttl_in_bindings, mute0, 3);
    bind(ttl_in_bindings, mute5, 3);
    bind(ttl_in_bindings, invert, 9); // beyond the eight channels of the table
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    const QByteArray t = mcu_table();
    // Channel 3 (index 2): two items from 204; the later lists start after them.
    EXPECT_EQ(hex_text(t.mid(170, 34)),
              "00 00 00 00 CC 00 00 00 CC 00 02 00 CC 00 00 00 D4 00 00 00 D4 00 00 00 D4 00 00 00 D4 00 00 00 D4 00");
    // Each TTL input item is two words, a DSP address and a bit, so the two listed items take
    // 204-211. Only two items are listed although three rows are bound to channel 3, because
    // mute5's pin is not connected.
    EXPECT_EQ(u16(t, 204), row(invert).dsp_address);
    EXPECT_EQ(u16(t, 206), 0);
    EXPECT_EQ(u16(t, 208), row(mute0).dsp_address);
    EXPECT_EQ(u16(t, 210), row(mute0).dsp_bit);
    // The blocks after it move by the 8 bytes of items.
    EXPECT_EQ(hex_text(t.mid(48, 22)), "01 00 60 00 06 00 8E 00 0B 00 AA 00 0C 00 D4 00 0D 00 F6 00 00 00");
    // Both listed rows record the block address 170 and bit 2, which is channel 3 counted from
    // zero. They are marked for MCU output and get a hash entry under that address.
    for (int32_t r : {invert, mute0}) {
        EXPECT_EQ(row(r).mcu_address, 170);
        EXPECT_EQ(row(r).mcu_bit, 2);
        EXPECT_EQ(row(r).output_target, 1);
        EXPECT_NE(mcu_entry(*design, 170, r), nullptr);
    }
    // The unconnected Mute row keeps output_target -1 and gets no item.
    EXPECT_EQ(row(mute5).output_target, -1);
    EXPECT_EQ(design->tables.ttl_input_block_address, 170);
}

TEST_F(McuTable, TtlOutputItemsTakeTheLastBindingOfAChannel)
{
    build_invert_chain();
    const int32_t invert = row_of(inv, "Invert");
    const int32_t gain0 = row_of(out, "Gain", 0, -1);
    // Channel 1 is bound twice, Invert first and Gain second; Invert is also bound to channel 8.
    bind(ttl_out_bindings, invert, 1);
    bind(ttl_out_bindings, gain0, 1);
    bind(ttl_out_bindings, invert, 8);
    ASSERT_EQ(compile(), kCompiled);
    const QByteArray t = mcu_table();
    // Channel 1's item holds the later binding, gain0, not Invert. Its bit word is 0xFFFF because
    // the row is a whole word.
    EXPECT_EQ(u16(t, 204 + 2), row(gain0).dsp_address);
    EXPECT_EQ(u16(t, 204 + 4), 0xFFFF); // a whole-word row
    // Channel 8's item lies 28 bytes after channel 1's, which is seven steps of 4 bytes each.
    EXPECT_EQ(u16(t, 204 + 2 + 28), row(invert).dsp_address);
    EXPECT_EQ(u16(t, 204 + 4 + 28), 0);
    // The 24 bytes from 210 are channels 2 to 7 (6 items of 4 bytes), which have no binding and
    // stay zero.
    EXPECT_EQ(hex_text(t.mid(204 + 6, 24)), hex_text(QByteArray(24, 0)));
    // No MCU binding for TTL outputs.
    EXPECT_EQ(row(invert).output_target, 0);
    EXPECT_EQ(row(gain0).output_target, 0);
}

TEST_F(McuTable, BindingsTheTableHasNoPlaceForAreNamed)
{
    build_invert_chain();
    const int32_t invert = row_of(inv, "Invert");
    const int32_t gain0 = row_of(out, "Gain", 0, -1);
    const int32_t in_gain = row_of(in, "Gain", -1, 0);
    ASSERT_TRUE(invert >= 0 && gain0 >= 0 && in_gain >= 0);
    bind(ttl_in_bindings, invert, 8); // the table's last channel: no note
    bind(ttl_in_bindings, invert, 9);
    bind(ttl_out_bindings, invert, 1);
    bind(ttl_out_bindings, gain0, 1);
    bind(ttl_out_bindings, gain0, 32);
    bind(analog_bindings, in_gain, 12);
    // Clearing the recorded boxes means only this compile's warnings are counted.
    boxes.calls.clear();
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    // Formats a row the way the warning names it: the module text, "<1>", the row number and the
    // row's quoted name.
    auto named = [this](const char* module, int32_t r) {
        return QStringLiteral("%1<1> row %2 \"%3\"").arg(QLatin1String(module)).arg(r).arg(QString::fromLatin1(row(r).name));
    };
    // One warning line per problem, in this order: TTL In out of range, TTL Out out of range, the
    // TTL Out conflict on channel 1, then Analog out of range. Channel 8 is in range and gives no
    // line.
    const QStringList expected = {
        QStringLiteral("TTL In channel 9 of %1 is not in the MCU table, which has channels 1 to 8.").arg(named("Invert", invert)),
        QStringLiteral("TTL Out channel 32 of %1 is not in the MCU table, which has channels 1 to 8.")
            .arg(named("Output module", gain0)),
        QStringLiteral("TTL Out channel 1 is bound to %1 and %2; the MCU table takes only the last.")
            .arg(named("Invert", invert), named("Output module", gain0)),
        QStringLiteral("Analog channel 12 of %1 is not in the MCU table, which has channels 1 to 8.")
            .arg(named("Input module", in_gain)),
    };
    // All four lines come in a single Warning box, joined by newlines.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.calls[0].text.split(QLatin1Char('\n')), expected);
    // The table itself is as before: channel 8 listed, channel 1's TTL output the last binding.
    const QByteArray t = mcu_table();
    // The bit is the channel minus one, so channel 8 gives bit 7.
    EXPECT_EQ(row(invert).mcu_bit, 7);
    // In the command list at 48, the word at 48 + 12 names the TTL output function and the word at
    // 48 + 14 is its item list. Following that list's offset by 2 reaches channel 1's DSP address.
    ASSERT_EQ(u16(t, 48 + 12), mcu_function::ttl_output);
    EXPECT_EQ(u16(t, u16(t, 48 + 14) + 2), row(gain0).dsp_address);

    // A compile without such bindings says nothing.
    ctx.clear_ttl_lists();
    boxes.calls.clear();
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(McuTable, AnalogInputItemsCarryTheScale)
{
    build_invert_chain();
    const int32_t gain = row_of(in, "Gain", -1, 0);
    parameter_table[static_cast<size_t>(gain)].min_value = 0.0f;
    parameter_table[static_cast<size_t>(gain)].max_value = 23.0f;
    parameter_table[static_cast<size_t>(gain)].scale_mode = 2;
    parameter_table[static_cast<size_t>(gain)].conversion = 0;
    const int32_t invert = row_of(inv, "Invert");
    // Gain goes on analog channel 1 and Invert on channel 2.
    bind(analog_bindings, gain, 1);
    bind(analog_bindings, invert, 2);
    ASSERT_EQ(compile(), kCompiled);
    const QByteArray t = mcu_table();
    // Counts 1 and 1, lists at 286 and 298.
    EXPECT_EQ(hex_text(t.mid(238 + 16, 12)), "01 00 1E 01 01 00 2A 01 00 00 36 01");
    // The expected item starts with the Gain row's DSP address, low byte first.
    const uint16_t gain_address = static_cast<uint16_t>(row(gain).dsp_address);
    QByteArray item;
    item.append(char(gain_address & 0xFF)).append(char(gain_address >> 8));
    EXPECT_EQ(hex_text(t.mid(286, 12)), hex_text(item) + " 00 00 00 00 CD CC CC 3D 02 00");
    // Analog bindings take a whole value, so mcu_bit is -1. The item block address is 238 for
    // channel 1.
    EXPECT_EQ(row(gain).mcu_address, 238);
    EXPECT_EQ(row(gain).mcu_bit, -1);
    // The hash entry under 238 carries the scale the compile derived for the item.
    const mcu_hash_entry_s* e = mcu_entry(*design, 238, gain);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->scale, 0.1f);
    // Channel 2's address is 240, so each channel's slot is 2 bytes on from the one before.
    EXPECT_EQ(row(invert).mcu_address, 240);
    EXPECT_EQ(hex_text(t.mid(310, 2)), "34 12");
    // The word at 36 holds 310 - 36 = 274, an offset measured from its own position.
    EXPECT_EQ(u16(t, 36), 310 - 36);
}

TEST_F(McuTable, LampsAndExternalInputsOfTheInputModule)
{
    // The Input module's table with a lamp bit per channel.
    install_fundef_table("Fn_Input", kInputModuleWithLampTable);
    build_invert_chain();
    // The external input of channel 1 comes before its lamp in the parameter table.
    parameterlist ext;
    // level_link -1 and level_channel 0 give the row the same link and channel that row_of(in,
    // "Gain", -1, 0) selects elsewhere. It is pushed before the lamp row so that it precedes it in
    // the table.
    ext.module_id = static_cast<int32_t>(in->id);
    ext.display_text = "!Extenal";
    ext.level_link = -1;
    ext.level_channel = 0;
    ext.value = 5.7f;
    parameter_table.push_back(ext);
    const int32_t ext_row = static_cast<int32_t>(parameter_table.size()) - 1;
    parameterlist led = ext;
    led.display_text = "!Led";
    led.value = 0.0f;
    parameter_table.push_back(led);
    const int32_t led_row = ext_row + 1;
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    const QByteArray t = mcu_table();
    // The lamp's item at 96 holds the lamp row's DSP address in its third word.
    EXPECT_EQ(u16(t, 96 + 4), row(led_row).dsp_address);
    EXPECT_EQ(u16(t, 96 + 6), 5);
    EXPECT_EQ(design->tables.pools.mcu_param.first()->mask[6], 0x00);
    EXPECT_EQ(row(ext_row).mcu_address, 102);
    EXPECT_EQ(row(ext_row).mcu_bit, -1);
    // The external value 5.7 minus 2 is 3.7, which becomes bit 3, as in the next test's table.
    EXPECT_EQ(row(led_row).mcu_bit, 3);
    EXPECT_EQ(row(led_row).output_target, 0);
    // The item lists record parameter row indices, not addresses.
    EXPECT_EQ(design->tables.external_input_items[0], static_cast<uint32_t>(ext_row));
    EXPECT_EQ(design->tables.led_items[0], static_cast<uint32_t>(led_row));
    // Restores the default function tables for later tests.
    clear_fundef_cache();
}

// A lamp shows bit (external value - 2) of the TTL input state word; an external value that
// names none of its 16 bits gives the lamp no bit (-1), as a document holds it.
TEST_F(McuTable, ALampWhoseExternalValueNamesNoBitGetsNone)
{
    install_fundef_table("Fn_Input", kInputModuleWithLampTable);
    build_invert_chain();
    parameterlist ext;
    ext.module_id = static_cast<int32_t>(in->id);
    ext.display_text = "!Extenal";
    ext.level_link = -1;
    ext.level_channel = 0;
    parameter_table.push_back(ext);
    const int32_t ext_row = static_cast<int32_t>(parameter_table.size()) - 1;
    parameterlist led = ext;
    led.display_text = "!Led";
    parameter_table.push_back(led);
    const int32_t led_row = ext_row + 1;
    // Values below 2 give no bit. 17 gives the last bit, 15, and 18 would be bit 16, outside the
    // word, so it gives -1.
    const struct {
        float value;
        int32_t bit;
    } cases[] = {{0.0f, -1}, {1.0f, -1}, {2.0f, 0}, {5.7f, 3}, {17.0f, 15}, {18.0f, -1}, {132.0f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same rows are reused, and each pass recompiles with only the external value changed.
        parameter_table[static_cast<size_t>(ext_row)].value = c.value;
        QString error;
        ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
        EXPECT_EQ(row(led_row).mcu_bit, c.bit);
    }
    clear_fundef_cache();
}

TEST_F(McuTable, DisplayPoolHoldsEachMeterWordOnce)
{
    // mods[1] is the Selector5; mods[0] and mods[2] are the Input and Output ends whose Level rows
    // are looked up below.
    const auto mods = chain({kSelector5});
    dsp_node_s* sel = mods[1];
    TLedBar level0, level_out;
    TBrix_imled lamp_a, lamp_b;
    const int32_t in_level = row_of(mods[0], "Level", -1, 0);
    const int32_t out_level = row_of(mods[2], "Level", 0, -1);
    const int32_t select0 = row_of(sel, "Select", 0, -1);
    const int32_t select1 = row_of(sel, "Select", 1, -1); // not connected: no DSP address
    const int32_t mute = row_of(sel, "Mute"); // a bit of the same word as the Select bits
    shell.controls.set_main_control(in_level, &level0);
    shell.controls.set_main_control(out_level, &level_out);
    shell.controls.set_main_control(select0, &lamp_a);
    shell.controls.set_main_control(select1, &lamp_b);
    // Mute shares lamp_b with the unconnected select1, and its DSP word with select0.
    shell.controls.set_main_control(mute, &lamp_b);
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    ASSERT_EQ(row(select0).dsp_address, row(mute).dsp_address);
    std::vector<uint16_t> pool;
    const table_segment_s& d = *design->tables.pools.mcu_display.first();
    // The pool is byte-addressed, so each word is read low byte first in steps of 2 from base up
    // to next_free.
    for (uint32_t a = d.base; a < d.next_free; a += 2)
        pool.push_back(static_cast<uint16_t>(d.data[a - d.base] | (d.data[a - d.base + 1] << 8)));
    std::vector<uint16_t> want;
    // want holds each distinct address once: select1 has none, and Mute's word is the same as
    // select0's.
    for (int32_t r : {in_level, select0, out_level}) {
        const uint16_t a = static_cast<uint16_t>(row(r).dsp_address);
        if (std::find(want.begin(), want.end(), a) == want.end())
            want.push_back(a);
    }
    ASSERT_EQ(want.size(), 3u);
    // Both sides are sorted, so the test checks only which words are in the pool, not their order.
    std::sort(want.begin(), want.end());
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(pool, want);
    EXPECT_EQ(design->tables.display_item_count, static_cast<int32_t>(want.size()));
    for (size_t r = 0; r < parameter_table.size(); ++r)
        shell.controls.set_main_control(static_cast<int>(r), nullptr);
}

TEST_F(McuTable, PinsConnectedOfParameterRows)
{
    build_invert_chain();
    struct pin_case {
        // Holds the address of the fixture member, which is only read inside the loop.
        const dsp_node_s* const* module;
        const char* text;
        int32_t link, channel;
        bool connected;
    };
    const pin_case cases[] = {
        {&inv, "Invert", -1, -1, true},
        {&in, "Gain", -1, 0, true},
        {&in, "Gain", -1, 1, false},
        {&out, "Mute", 0, -1, true},
        {&out, "Mute", 7, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t r = row_of(*c.module, c.text, c.link, c.channel);
        ASSERT_GE(r, 0);
        EXPECT_EQ(parameter_pins_connected(*design, r), c.connected);
    }
    // Rows outside the table, -1 and one past the end, report no connected pins.
    EXPECT_FALSE(parameter_pins_connected(*design, -1));
    EXPECT_FALSE(parameter_pins_connected(*design, static_cast<int32_t>(parameter_table.size())));
}
