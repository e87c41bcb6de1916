#include "dsp/mcu_table.h"

#include "core/design_context.h"
#include "dsp/fn_library.h"
#include "platform/debug_log.h"

#include <cstring>

namespace {

uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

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

class builder {
public:
    explicit builder(compile_context& c)
        : c_(c), p_(c.result.tables.pools), ctx_(c.design.context()), lib_(c.design.library()),
          parameter_table(ctx_.parameter_table)
    {
    }

    bool run()
    {
        if (c_.progress)
            c_.progress->begin_mcu_parameters();
        struct step {
            uint16_t code;
            uint32_t (builder::*build)();
            float task, total;
            const char* text;
        };
        static constexpr step steps[] = {
            {mcu_function::audio_input, &builder::audio_input, 20, 84, "Audio input"},
            {mcu_function::audio_output, &builder::audio_output, 40, 88, "Audio output"},
            {mcu_function::ttl_input, &builder::ttl_input, 60, 92, "TTL input"},
            {mcu_function::ttl_output, &builder::ttl_output, 80, 96, "TTL output"},
            {mcu_function::analog_input, &builder::analog_input, 100, 100, "Analog input"},
        };
        for (const step& s : steps) {
            const uint32_t at = (this->*s.build)();
            if (c_.failed())
                return false;
            if (!entry(s.code, at))
                return false;
            if (s.code == mcu_function::ttl_input)
                c_.result.tables.ttl_input_block_address = static_cast<uint16_t>(at);
            if (s.code == mcu_function::analog_input) {
                if (!display_pool() || !sysinfo())
                    return false;
                table_segment_s* seg = nullptr;
                const uint32_t end = alloc(p_.mcu_cmd_list, 2, &seg, "command list");
                if (end == kNoAddress)
                    return false;
                set_mcu_word(*seg, end * 8, 0, 1);
            }
            if (c_.progress)
                c_.progress->show_mcu_progress(s.task, s.total, QString::fromLatin1(s.text));
        }
        return true;
    }

private:
    uint32_t alloc(memory_pool& pool, uint32_t n, table_segment_s** seg, const char* what)
    {
        const uint32_t at = alloc_mcu_table(pool, n, seg);
        if (at == kNoAddress)
            c_.fail(QStringLiteral("the MCU %1 is exhausted").arg(QString::fromLatin1(what)));
        return at;
    }

    bool entry(uint16_t code, uint32_t block)
    {
        table_segment_s* seg = nullptr;
        const uint32_t at = alloc(p_.mcu_cmd_list, 4, &seg, "command list");
        if (at == kNoAddress)
            return false;
        set_mcu_word(*seg, at * 8, code, 1);
        set_mcu_word(*seg, (at + 2) * 8, block, 1);
        return true;
    }

    table_segment_s& param() { return *p_.mcu_param.first(); }
    void word(uint32_t address, uint32_t value, uint32_t usage) { set_mcu_word(param(), address * 8, value, usage); }
    void float_words(uint32_t address, float f)
    {
        const uint32_t u = float_bits(f);
        word(address, u & 0xFFFF, 1);
        word(address + 2, u >> 16, 1);
    }

    // Rows of an end module of this design, in table order.
    std::vector<int32_t> rows_of(const QByteArray& catalogue_name) const
    {
        for (const dsp_node_s* m : c_.design.modules())
            if (m->catalogue_name == catalogue_name)
                return c_.module_rows(static_cast<int32_t>(m->id));
        return {};
    }

    uint32_t audio_input()
    {
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_param, mcu_block::audio_input, &seg, "parameter area");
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
            const row_binding& b = c_.result.bindings[static_cast<size_t>(r)];
            if (!row.display_text.contains("!Led") || b.output_target != 0)
                continue;
            lamp_address = static_cast<uint32_t>(b.dsp_address);
            if (row.level_channel >= 0 && row.level_channel < mcu_block::channels) {
                lamp_row[static_cast<size_t>(row.level_channel)] = r;
                c_.result.tables.led_items[static_cast<size_t>(row.level_channel)] = static_cast<uint32_t>(r);
            }
        }
        word(a + 4, lamp_address, 1);
        for (uint32_t i = 0; i < mcu_block::channels; ++i)
            word(a + 6 + 2 * i, 0, 0);
        for (int32_t r : rows) {
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            const int32_t ch = row.level_channel;
            if (row.display_text == "Signal_in") {
                c_.bind_mcu_parameter(a, ch, r, -1.0f);
            } else if (row.display_text == "Overload") {
                c_.bind_mcu_parameter(a + 2, ch, r, -1.0f);
            } else if (row.display_text.contains("!Extenal") && ch >= 0 && ch < mcu_block::channels) {
                const int32_t v = static_cast<int32_t>(row.value);
                word(a + 6 + 2 * static_cast<uint32_t>(ch), static_cast<uint32_t>(v), 0);
                c_.bind_mcu_parameter(a + 6 + 2 * static_cast<uint32_t>(ch), -1, r, -1.0f);
                c_.result.tables.external_input_items[static_cast<size_t>(ch)] = static_cast<uint32_t>(r);
                if (lamp_row[static_cast<size_t>(ch)] >= 0)
                    c_.result.bindings[static_cast<size_t>(lamp_row[static_cast<size_t>(ch)])].mcu_bit = v - 2;
            }
        }
        float_words(a + 22, lib_.input_signal_floor);
        float_words(a + 26, lib_.input_overload_threshold);
        for (uint32_t i = 0; i < mcu_block::channels; ++i)
            word(a + 30 + 2 * i, c_.result.tables.channel_lines[i], 1);
        return a;
    }

    uint32_t audio_output()
    {
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_param, mcu_block::audio_output, &seg, "parameter area");
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        word(a + 2, 0, 0);
        for (int32_t r : rows_of(lib_.output_module_name)) {
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            if (row.display_text == "Signal_out")
                c_.bind_mcu_parameter(a, row.level_link, r, -1.0f);
            else if (row.display_text == "Overload")
                c_.bind_mcu_parameter(a + 2, row.level_link, r, -1.0f);
        }
        float_words(a + 4, lib_.output_signal_floor);
        float_words(a + 8, lib_.output_overload_threshold);
        for (uint32_t i = 0; i < mcu_block::channels; ++i)
            word(a + 12 + 2 * i, c_.result.tables.channel_lines[8 + i], 1);
        return a;
    }

    // The rows bound to channels 1..8 of a binding list whose pins are connected.
    std::array<std::vector<int32_t>, mcu_block::channels> channel_rows(const intrusive_ring<ttl_binding_s>& ring,
                                                                       bool dsp_bound_only) const
    {
        std::array<std::vector<int32_t>, mcu_block::channels> lists;
        for (const ttl_binding_s& b : ring) {
            if (b.channel < 1 || b.channel > mcu_block::channels)
                continue;
            if (b.row < 0 || static_cast<size_t>(b.row) >= parameter_table.size()) {
                platform::debug_log(QStringLiteral("channel binding to a missing row %1").arg(b.row));
                continue;
            }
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
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_param, mcu_block::ttl_input, &seg, "parameter area");
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        const auto lists = channel_rows(ctx_.ttl_in_bindings, false);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const auto& list = lists[static_cast<size_t>(ch)];
            const uint32_t items = alloc(p_.mcu_param, mcu_block::ttl_input_item * static_cast<uint32_t>(list.size()),
                                         &seg, "parameter area");
            if (items == kNoAddress)
                return items;
            word(a + 2 + 4 * static_cast<uint32_t>(ch), static_cast<uint32_t>(list.size()), 1);
            word(a + 4 + 4 * static_cast<uint32_t>(ch), items, 1);
            uint32_t at = items;
            for (int32_t r : list) {
                const row_binding b = c_.result.bindings[static_cast<size_t>(r)];
                word(at, static_cast<uint32_t>(b.dsp_address), 1);
                word(at + 2, static_cast<uint32_t>(b.dsp_bit), 1);
                c_.bind_mcu_parameter(a, ch, r, -1.0f);
                at += mcu_block::ttl_input_item;
            }
        }
        return a;
    }

    uint32_t ttl_output()
    {
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_param, mcu_block::ttl_output, &seg, "parameter area");
        if (a == kNoAddress)
            return a;
        word(a, 0, 0);
        const auto lists = channel_rows(ctx_.ttl_out_bindings, false);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const auto& list = lists[static_cast<size_t>(ch)];
            uint32_t address = 0, bit = 0;
            if (!list.empty()) { // a later binding of a channel replaces an earlier one
                const row_binding& b = c_.result.bindings[static_cast<size_t>(list.back())];
                address = static_cast<uint32_t>(b.dsp_address);
                bit = static_cast<uint32_t>(b.dsp_bit);
            }
            word(a + 2 + 4 * static_cast<uint32_t>(ch), address, 1);
            word(a + 4 + 4 * static_cast<uint32_t>(ch), bit, 1);
        }
        return a;
    }

    uint32_t analog_input()
    {
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_param, mcu_block::analog_input, &seg, "parameter area");
        if (a == kNoAddress)
            return a;
        const auto lists = channel_rows(ctx_.analog_bindings, true);
        for (int ch = 0; ch < mcu_block::channels; ++ch) {
            const uint32_t c = static_cast<uint32_t>(ch);
            const auto& list = lists[static_cast<size_t>(ch)];
            word(a + 2 * c, 0, 0);
            const uint32_t items = alloc(p_.mcu_param, mcu_block::analog_input_item * static_cast<uint32_t>(list.size()),
                                         &seg, "parameter area");
            if (items == kNoAddress)
                return items;
            word(a + 16 + 4 * c, static_cast<uint32_t>(list.size()), 1);
            word(a + 18 + 4 * c, items, 1);
            uint32_t at = items;
            for (int32_t r : list) {
                const parameterlist& row = parameter_table[static_cast<size_t>(r)];
                const float scale = (row.max_value - row.min_value) / kAnalogSteps;
                word(at, static_cast<uint32_t>(c_.result.bindings[static_cast<size_t>(r)].dsp_address), 1);
                float_words(at + 2, row.min_value);
                float_words(at + 6, scale);
                word(at + 10, (static_cast<uint32_t>(row.scale_mode) & 0xFF) | ((static_cast<uint32_t>(row.conversion) & 0xFF) << 8), 1);
                c_.bind_mcu_parameter(a + 2 * c, -1, r, scale);
                at += mcu_block::analog_input_item;
            }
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
            const row_binding& b = c_.result.bindings[r];
            if (row.dsp_index != unit || b.output_target != 0)
                continue;
            if (std::find(shown.begin(), shown.end(), b.dsp_address) != shown.end())
                continue;
            const QByteArray cls = ctx_.main_control_class(static_cast<int>(r));
            if (cls != "TLedBar" && cls != "TBrix_imled")
                continue;
            table_segment_s* seg = nullptr;
            const uint32_t at = alloc(p_.mcu_display, 2, &seg, "display list");
            if (at == kNoAddress)
                return false;
            set_mcu_word(*seg, at * 8, static_cast<uint32_t>(b.dsp_address), 1);
            shown.push_back(b.dsp_address);
            ++count;
        }
        c_.result.tables.display_item_count = count;
        return true;
    }

    bool sysinfo()
    {
        table_segment_s* seg = nullptr;
        const uint32_t a = alloc(p_.mcu_sysinfo, mcu_block::sysinfo, &seg, "system information");
        if (a == kNoAddress)
            return false;
        for (uint32_t i = 0; i < 16; ++i)
            set_mcu_word(*seg, (a + 2 * i) * 8, 0, 1);
        set_mcu_word(*seg, (a + 32) * 8, kMcuTableKind | (ctx_.sample_rate_code & 1u), 1);
        set_mcu_word(*seg, (a + 34) * 8, kMcuEndMarker, 1);
        set_mcu_word(*seg, (a + 36) * 8, param().next_free - 36, 1);
        table_segment_s* pseg = nullptr;
        const uint32_t end = alloc(p_.mcu_param, 2, &pseg, "parameter area");
        if (end == kNoAddress)
            return false;
        word(end, kMcuEndMarker, 1);
        return true;
    }

    compile_context& c_;
    design_pools& p_;
    DesignContext& ctx_;
    const ModuleLibrary& lib_;
    std::vector<parameterlist>& parameter_table;
};

} // namespace

bool build_mcu_table(compile_context& c)
{
    builder b(c);
    return b.run();
}

bool parameter_pins_connected(const DspDesign& design, int32_t row)
{
    const parameterlist* r = design.context().row(row);
    if (!r)
        return false;
    const parameterlist& p = *r;
    const dsp_node_s* m = design.find_module(static_cast<uint32_t>(p.module_id));
    if (!m)
        return false;
    return pin_connected(m, true, p.level_link) && pin_connected(m, false, p.level_channel);
}
