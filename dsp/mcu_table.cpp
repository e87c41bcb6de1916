/*
 * Builds the MCU control table in the byte-unit MCU pools of a CompileContext, and binds the rows
 * the MCU reports or drives to MCU byte addresses. McuTableBuilder::run calls five block builders
 * in a fixed order. Each builder allocates its block from the parameter pool, writes 16-bit
 * little-endian words into it and returns the block's byte address, which run records as a
 * (function code, address) entry in the command list. After the last block it fills the display
 * pool and the system information, then closes the command list with a zero word. An exhausted
 * pool is recorded on the context and stops the pass.
 */
#include "dsp/mcu_table.h"

#include "core/design_context.h"
#include "dsp/fn_library.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <cstring>
#include <initializer_list>

namespace {

// Returns the bit pattern of f, for example 1.0f gives 0x3F800000; memcpy is the defined way to
// reinterpret a float's bytes.
uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A pin of -1 counts as connected. A negative index, an index of kMaxPins or more, or one at or
// beyond the module's pin count on that side does not; otherwise the pin's used flag decides.
bool pin_connected(const dsp_node_s* m, bool input, int32_t pin)
{
    if (pin == -1)
        return true;
    if (pin < 0 || pin >= kMaxPins)
        return false;
    const int32_t count = input ? m->input_count : m->output_count;
    if (pin >= count)
        return false;
    return (input ? m->inputs : m->outputs)[static_cast<size_t>(pin)].used != 0;
}

// Holds only references into one CompileContext: the pools it allocates from, the design context's
// parameter table, and the library's end-module names and level constants. Everything it writes
// therefore lands in the context's result.
class McuTableBuilder {
public:
    explicit McuTableBuilder(CompileContext& c)
        : c_(c), p_(c.result.tables.pools), ctx_(c.design.context()), lib_(c.design.library()),
          parameter_table(ctx_.parameter_table)
    {
    }

    bool run()
    {
        if (c_.progress)
            c_.progress->begin_mcu_parameters();
        // Each step pairs a command-list function code with the member that builds its block, plus
        // the progress figures and label passed to show_mcu_progress.
        struct step_s {
            uint16_t code;
            uint32_t (McuTableBuilder::*build)();
            float task, total;
            const char* text;
        };
        // This order sets the layout of both the parameter area and the command list.
        static constexpr step_s steps[] = {
            {mcu_function::audio_input, &McuTableBuilder::audio_input, 20, 84, "Audio input"},
            {mcu_function::audio_output, &McuTableBuilder::audio_output, 40, 88, "Audio output"},
            {mcu_function::ttl_input, &McuTableBuilder::ttl_input, 60, 92, "TTL input"},
            {mcu_function::ttl_output, &McuTableBuilder::ttl_output, 80, 96, "TTL output"},
            {mcu_function::analog_input, &McuTableBuilder::analog_input, 100, 100, "Analog input"},
        };
        for (const step_s& s : steps) {
            // A builder that runs out of space returns kNoAddress after alloc has recorded the
            // failure, so failed() is checked before the address goes into an entry.
            const uint32_t at = (this->*s.build)();
            if (c_.failed())
                return false;
            if (!entry(s.code, at))
                return false;
            // The TTL input block's byte address is also kept in the result tables, narrowed to 16
            // bits.
            if (s.code == mcu_function::ttl_input)
                c_.result.tables.ttl_input_block_address = static_cast<uint16_t>(at);
            // Analog input is the last step, so the display pool, the system information and the
            // command list's closing zero follow all five entries; sysinfo reads the parameter
            // area's fill level, which is final only at this point.
            if (s.code == mcu_function::analog_input) {
                if (!display_pool() || !sysinfo() || !append_words(p_.mcu_cmd_list, "command list", {0}))
                    return false;
            }
            if (c_.progress)
                c_.progress->show_mcu_progress(s.task, s.total, QString::fromLatin1(s.text));
        }
        return true;
    }

private:
    // Allocates n units, which are bytes in the MCU pools. On exhaustion it records "the MCU
    // <what> is exhausted" as the compile failure and returns kNoAddress.
    uint32_t alloc(memory_pool_s& pool, uint32_t n, table_segment_s** seg, const char* what)
    {
        const uint32_t at = alloc_mcu_table(pool, n, seg);
        if (at == kNoAddress)
            c_.fail(QStringLiteral("the MCU %1 is exhausted").arg(QString::fromLatin1(what)));
        return at;
    }

    // Appends words (little-endian, in use) to an MCU pool; false when it is exhausted.
    bool append_words(memory_pool_s& pool, const char* what, std::initializer_list<uint32_t> values)
    {
        table_segment_s* seg = nullptr;
        // Each value takes two bytes: {code, block} reserves 4, so a command-list entry is 4 bytes
        // and the closing {0} adds 2.
        const uint32_t at = alloc(pool, 2 * static_cast<uint32_t>(values.size()), &seg, what);
        if (at == kNoAddress)
            return false;
        uint32_t a = at;
        for (uint32_t v : values) {
            // set_mcu_word takes a bit address, hence the byte address times 8; only the low 16
            // bits of each value are stored, and usage 1 sets their mask bits.
            set_mcu_word(*seg, a * 8, v, 1);
            a += 2;
        }
        return true;
    }

    bool entry(uint16_t code, uint32_t block) { return append_words(p_.mcu_cmd_list, "command list", {code, block}); }

    // `size` bytes of the parameter area; kNoAddress (the error recorded) when it is exhausted.
    uint32_t param_block(uint32_t size)
    {
        table_segment_s* seg = nullptr;
        return alloc(p_.mcu_param, size, &seg, "parameter area");
    }

    // The MCU parameter pool is built with a single segment, so every parameter block lives in it.
    table_segment_s& param() { return *p_.mcu_param.first(); }
    // Writes a 16-bit word at a byte address; usage 0 stores the value but clears its mask bits,
    // which the placeholder zeros below use.
    void word(uint32_t address, uint32_t value, uint32_t usage) { set_mcu_word(param(), address * 8, value, usage); }
    void float_words(uint32_t address, float f)
    {
        // Low half first, so the float is stored as a little-endian 32-bit value: 1.0f gives
        // 0x0000 at address and 0x3F80 at address + 2.
        const uint32_t u = float_bits(f);
        word(address, u & 0xFFFF, 1);
        word(address + 2, u >> 16, 1);
    }
    // The two words of channel `ch` in a table of word pairs at `at`.
    void channel_pair(uint32_t at, int ch, uint32_t first, uint32_t second)
    {
        // Pairs are 4 bytes apart: with at = 100, channel 3 gets its first word at 112 and its
        // second at 114.
        word(at + 4 * static_cast<uint32_t>(ch), first, 1);
        word(at + 2 + 4 * static_cast<uint32_t>(ch), second, 1);
    }
    // The item list of one channel: one item of `item_size` bytes per row, written by
    // write_item(address, row); its count and address go into the channel's pair at `pair_at`.
    template <typename WriteItem>
    bool channel_items(uint32_t pair_at, int ch, uint32_t item_size, const std::vector<int32_t>& rows,
                       WriteItem write_item)
    {
        // With no rows this asks for zero bytes, which succeeds without advancing the pool, so the
        // pair reads count 0 and the current end of the parameter area.
        const uint32_t items = param_block(item_size * static_cast<uint32_t>(rows.size()));
        if (items == kNoAddress)
            return false;
        channel_pair(pair_at, ch, static_cast<uint32_t>(rows.size()), items);
        uint32_t at = items;
        for (int32_t r : rows) {
            write_item(at, r);
            at += item_size;
        }
        return true;
    }
    // The tail of an audio block: signal floor and overload threshold, then the line addresses
    // of eight channels from `first_line` on.
    void levels_and_lines(uint32_t at, float floor, float threshold, size_t first_line)
    {
        // Floor float, threshold float, then eight 2-byte line addresses: 24 bytes in all.
        float_words(at, floor);
        float_words(at + 4, threshold);
        for (uint32_t i = 0; i < mcu_block::channels; ++i)
            word(at + 8 + 2 * i, c_.result.tables.channel_lines[first_line + i], 1);
    }

    // Rows of an end module of this design, in table order.
    std::vector<int32_t> rows_of(const QByteArray& catalogue_name) const
    {
        // Only the first module with that catalogue name is used; with none the block keeps its
        // zeros.
        for (const dsp_node_s* m : c_.design.modules())
            if (m->catalogue_name == catalogue_name) {
                const std::span<const int32_t> rows = c_.module_rows(static_cast<int32_t>(m->id));
                return {rows.begin(), rows.end()};
            }
        return {};
    }

    uint32_t audio_input()
    {
        // Layout: words at a and a+2 that the Signal_in and Overload rows bind to, the lamp
        // address at a+4, one external-input word per channel at a+6..a+20, then levels and lines
        // from a+22, 46 bytes in all.
        const uint32_t a = param_block(mcu_block::audio_input);
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        word(a + 2, 0, 0);
        const std::vector<int32_t> rows = rows_of(lib_.input_module_name);
        // Lamps first, so an external-input row finds its channel's lamp whatever their order.
        uint32_t lamp_address = 0;
        std::array<int32_t, mcu_block::channels> lamp_row;
        lamp_row.fill(-1);
        for (int32_t r : rows) {
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            const row_binding_s& b = c_.result.bindings[static_cast<size_t>(r)];
            // A lamp row has "!Led" in its display text and output_target 0.
            if (!row.display_text.contains("!Led") || b.output_target != 0)
                continue;
            // Each lamp overwrites this, so the block holds the DSP address of the last lamp row
            // in table order.
            lamp_address = static_cast<uint32_t>(b.dsp_address);
            // A lamp on a channel outside 0-7 still sets lamp_address but gets no lamp_row or
            // led_items entry.
            if (row.level_channel >= 0 && row.level_channel < mcu_block::channels) {
                lamp_row[static_cast<size_t>(row.level_channel)] = r;
                c_.result.tables.led_items[static_cast<size_t>(row.level_channel)] = static_cast<uint32_t>(r);
            }
        }
        word(a + 4, lamp_address, 1);
        // Placeholder zeros with usage 0; a channel with an external-input row overwrites its
        // word.
        for (uint32_t i = 0; i < mcu_block::channels; ++i)
            word(a + 6 + 2 * i, 0, 0);
        for (int32_t r : rows) {
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            const int32_t ch = row.level_channel;
            // Signal_in and Overload rows bind the shared words a and a+2, with level_channel
            // passed as the channel without a range check.
            if (row.display_text == "Signal_in") {
                c_.bind_mcu_parameter(a, ch, r, -1.0f);
            } else if (row.display_text == "Overload") {
                c_.bind_mcu_parameter(a + 2, ch, r, -1.0f);
            } else if (row.display_text.contains("!Extenal") && ch >= 0 && ch < mcu_block::channels) {
                const int32_t v = static_cast<int32_t>(row.value);
                // The value, truncated to an integer, also picks the lamp bit below: 5 gives bit
                // 3, while 0 and 1 give -1. A later row on the same channel overwrites both the
                // word and the item entry.
                word(a + 6 + 2 * static_cast<uint32_t>(ch), static_cast<uint32_t>(v), 0);
                c_.bind_mcu_parameter(a + 6 + 2 * static_cast<uint32_t>(ch), -1, r, -1.0f);
                c_.result.tables.external_input_items[static_cast<size_t>(ch)] = static_cast<uint32_t>(r);
                // The lamp shows bit (value - 2) of the TTL input state word; a value that
                // names none of its 16 bits gives the lamp none (-1).
                if (lamp_row[static_cast<size_t>(ch)] >= 0)
                    c_.result.bindings[static_cast<size_t>(lamp_row[static_cast<size_t>(ch)])].mcu_bit =
                        v >= 2 && v - 2 <= kMaxRowBit ? v - 2 : -1;
            }
        }
        levels_and_lines(a + 22, lib_.input_signal_floor, lib_.input_overload_threshold, 0);
        return a;
    }

    uint32_t audio_output()
    {
        const uint32_t a = param_block(mcu_block::audio_output);
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        word(a + 2, 0, 0);
        // Output rows pass level_link as their channel, where input rows pass level_channel.
        for (int32_t r : rows_of(lib_.output_module_name)) {
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            if (row.display_text == "Signal_out")
                c_.bind_mcu_parameter(a, row.level_link, r, -1.0f);
            else if (row.display_text == "Overload")
                c_.bind_mcu_parameter(a + 2, row.level_link, r, -1.0f);
        }
        levels_and_lines(a + 4, lib_.output_signal_floor, lib_.output_overload_threshold, 8);
        return a;
    }

    // "<module><n> row <r> \"<name>\"" of a parameter row.
    QString row_text(int32_t r) const
    {
        const parameterlist& row = parameter_table[static_cast<size_t>(r)];
        const dsp_node_s* m = c_.module_by_id(row.module_id);
        // A module id that matches no module is shown as 8 hex digits.
        const QString module = m ? CompileContext::module_text(m)
                                 : QStringLiteral("module id 0x%1").arg(static_cast<uint32_t>(row.module_id), 8, 16,
                                                                        QLatin1Char('0'));
        return QStringLiteral("%1 row %2 \"%3\"").arg(module, QString::number(r), platform::from_8bit(row.name));
    }

    // The rows bound to channels 1..8 of a binding list whose pins are connected. A binding to
    // another channel has no place in the table: a note says so.
    std::array<std::vector<int32_t>, mcu_block::channels> channel_rows(const IntrusiveRing<ttl_binding_s>& ring,
                                                                       const char* kind, bool dsp_bound_only) const
    {
        // One list per channel, with channel 1 at index 0; each list keeps the ring's order.
        std::array<std::vector<int32_t>, mcu_block::channels> lists;
        for (const ttl_binding_s& b : ring) {
            // An out-of-table row is only logged, not noted.
            if (b.row < 0 || static_cast<size_t>(b.row) >= parameter_table.size()) {
                platform::debug_log(QStringLiteral("channel binding to a missing row %1").arg(b.row));
                continue;
            }
            if (b.channel < 1 || b.channel > mcu_block::channels) {
                c_.note(QStringLiteral("%1 channel %2 of %3 is not in the MCU table, which has channels 1 to %4.")
                            .arg(QString::fromLatin1(kind), QString::number(b.channel), row_text(b.row),
                                 QString::number(mcu_block::channels)));
                continue;
            }
            // Rows with an unconnected pin are dropped without a note.
            if (!parameter_pins_connected(c_.design, b.row))
                continue;
            if (dsp_bound_only && c_.result.bindings[static_cast<size_t>(b.row)].output_target != 0)
                continue;
            lists[static_cast<size_t>(b.channel - 1)].push_back(b.row);
        }
        return lists;
    }

    uint32_t ttl_input()
    {
        // Layout: one zero word, then eight (count, item-list address) pairs from a+2, 34 bytes.
        // Each 4-byte item holds a DSP address and a bit.
        const uint32_t a = param_block(mcu_block::ttl_input);
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        const auto lists = channel_rows(ctx_.ttl_in_bindings, "TTL In", false);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const bool made = channel_items(a + 2, ch, mcu_block::ttl_input_item, lists[static_cast<size_t>(ch)],
                                            [&](uint32_t at, int32_t r) {
                                                const row_binding_s b = c_.result.bindings[static_cast<size_t>(r)];
                                                word(at, static_cast<uint32_t>(b.dsp_address), 1);
                                                word(at + 2, static_cast<uint32_t>(b.dsp_bit), 1);
                                                // Every TTL input row binds the block's first word
                                                // a, with its list's channel; capturing ch by
                                                // reference works because channel_items calls the
                                                // lambda immediately.
                                                c_.bind_mcu_parameter(a, ch, r, -1.0f);
                                            });
            // The allocation failure is already recorded, so run stops at its failed() check.
            if (!made)
                return kNoAddress;
        }
        return a;
    }

    uint32_t ttl_output()
    {
        // Layout: one zero word, then one (DSP address, bit) pair per channel from a+2, 34 bytes;
        // unlike the other blocks, no row is bound here.
        const uint32_t a = param_block(mcu_block::ttl_output);
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        const auto lists = channel_rows(ctx_.ttl_out_bindings, "TTL Out", false);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const auto& list = lists[static_cast<size_t>(ch)];
            uint32_t address = 0, bit = 0;
            if (!list.empty()) { // a later binding of a channel replaces an earlier one
                if (list.size() > 1) {
                    QStringList bound;
                    for (int32_t r : list)
                        bound << row_text(r);
                    c_.note(QStringLiteral("TTL Out channel %1 is bound to %2; the MCU table takes only the last.")
                                .arg(QString::number(ch + 1), bound.join(QStringLiteral(" and "))));
                }
                const row_binding_s& b = c_.result.bindings[static_cast<size_t>(list.back())];
                address = static_cast<uint32_t>(b.dsp_address);
                bit = static_cast<uint32_t>(b.dsp_bit);
            }
            // A channel with no binding gets the pair (0, 0).
            channel_pair(a + 2, ch, address, bit);
        }
        return a;
    }

    uint32_t analog_input()
    {
        // Layout: eight value words at a..a+14, then eight (count, item-list address) pairs from
        // a+16, 48 bytes. Each 12-byte item holds a DSP address, the minimum, the step scale and a
        // modes word.
        const uint32_t a = param_block(mcu_block::analog_input);
        if (a == kNoAddress)
            return a;
        const auto lists = channel_rows(ctx_.analog_bindings, "Analog", true);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const uint32_t value_at = a + 2 * static_cast<uint32_t>(ch);
            word(value_at, 0, 0);
            const bool made = channel_items(a + 16, ch, mcu_block::analog_input_item, lists[static_cast<size_t>(ch)],
                                            [&](uint32_t at, int32_t r) {
                                                const parameterlist& row = parameter_table[static_cast<size_t>(r)];
                                                // One step of the row's range: min 0 and max 23 give
                                                // 23 / 230 = 0.1.
                                                const float scale = (row.max_value - row.min_value) / kAnalogSteps;
                                                // Low byte scale_mode, high byte conversion: 2 and 1
                                                // give 0x0102.
                                                const uint32_t modes = (static_cast<uint32_t>(row.scale_mode) & 0xFF)
                                                                       | ((static_cast<uint32_t>(row.conversion) & 0xFF) << 8);
                                                word(at, static_cast<uint32_t>(c_.result.bindings[static_cast<size_t>(r)].dsp_address), 1);
                                                float_words(at + 2, row.min_value);
                                                float_words(at + 6, scale);
                                                word(at + 10, modes, 1);
                                                // The row binds its channel's value word, not the
                                                // item, together with the scale.
                                                c_.bind_mcu_parameter(value_at, -1, r, scale);
                                            });
            if (!made)
                return kNoAddress;
        }
        return a;
    }

    bool display_pool()
    {
        const int32_t unit = static_cast<int32_t>(c_.design.brix_unit);
        std::vector<int32_t> shown;
        int32_t count = 0;
        for (size_t r = 0; r < parameter_table.size(); ++r) {
            const parameterlist& row = parameter_table[r];
            const row_binding_s& b = c_.result.bindings[r];
            // Only rows on this design's unit (dsp_index equal to brix_unit) with output_target 0
            // qualify.
            if (row.dsp_index != unit || b.output_target != 0)
                continue;
            // Each DSP address is listed once; the first qualifying row in table order wins.
            if (std::find(shown.begin(), shown.end(), b.dsp_address) != shown.end())
                continue;
            const QByteArray cls = ctx_.main_control_class(static_cast<int>(r));
            if (cls != "TLedBar" && cls != "TBrix_imled")
                continue;
            // One 2-byte word per address; count ends equal to shown.size().
            if (!append_words(p_.mcu_display, "display list", {static_cast<uint32_t>(b.dsp_address)}))
                return false;
            shown.push_back(b.dsp_address);
            ++count;
        }
        c_.result.tables.display_item_count = count;
        return true;
    }

    bool sysinfo()
    {
        table_segment_s* seg = nullptr;
        // 38 bytes: sixteen zero words, then the table-kind word, the end marker and a length
        // word.
        const uint32_t a = alloc(p_.mcu_sysinfo, mcu_block::sysinfo, &seg, "system information");
        if (a == kNoAddress)
            return false;
        for (uint32_t i = 0; i < 16; ++i)
            set_mcu_word(*seg, (a + 2 * i) * 8, 0, 1);
        // kMcuTableKind is 256, so bit 0 is free for the low bit of the sample-rate code.
        set_mcu_word(*seg, (a + 32) * 8, kMcuTableKind | (ctx_.sample_rate_code() & 1u), 1);
        set_mcu_word(*seg, (a + 34) * 8, kMcuEndMarker, 1);
        // This is read before the marker below is appended, so it is the parameter pool's next
        // free byte address minus 36, without that marker.
        set_mcu_word(*seg, (a + 36) * 8, param().next_free - 36, 1);
        return append_words(p_.mcu_param, "parameter area", {kMcuEndMarker});
    }

    CompileContext& c_;
    design_pools_s& p_;
    DesignContext& ctx_;
    const ModuleLibrary& lib_;
    std::vector<parameterlist>& parameter_table;
};

} // namespace

// False when a pool ran out or a builder failed.
bool build_mcu_table(CompileContext& c)
{
    McuTableBuilder b(c);
    return b.run();
}

bool parameter_pins_connected(const DspDesign& design, int32_t row)
{
    // A row or module that cannot be found gives false.
    const parameterlist* r = design.context().row(row);
    if (!r)
        return false;
    const parameterlist& p = *r;
    const dsp_node_s* m = design.find_module(static_cast<uint32_t>(p.module_id));
    if (!m)
        return false;
    // level_link is checked as the input pin and level_channel as the output pin.
    return pin_connected(m, true, p.level_link) && pin_connected(m, false, p.level_channel);
}
