#include "core/doc/doc_param_section.h"

#include "platform/binio.h"

using namespace platform;

namespace {

void put_text(QByteArray& out, const QByteArray& text)
{
    put_i32le(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

} // namespace

void write_parameter_table(QByteArray& out, const std::vector<parameterlist>& rows)
{
    put_i32le(out, static_cast<int32_t>(rows.size()));
    for (const auto& r : rows) {
        put_i32le(out, r.module_id);
        put_i32le(out, r.dsp_index);
        put_u8(out, r.ttl_in_flags);
        put_u8(out, r.ttl_in_channel);
        put_u8(out, r.ttl_out_flags);
        put_u8(out, r.ttl_out_channel);
        put_u8(out, r.analog_flags);
        put_u8(out, r.analog_channel);
        put_i32le(out, r.control_kind);
        put_f32le(out, r.value);
        put_f32le(out, r.max_value);
        put_f32le(out, r.min_value);
        put_i32le(out, r.mcu_address);
        put_i32le(out, r.dsp_address);
        put_i32le(out, r.dsp_bit);
        put_i32le(out, r.output_target);
        put_i32le(out, r.mcu_bit);
        put_i32le(out, r.reserved_a);
        put_i32le(out, r.digits);
        put_i32le(out, r.scale_mode);
        put_i32le(out, r.conversion_copy);
        put_i32le(out, r.conversion);
        put_text(out, r.name);
        put_i32le(out, r.colour);
        put_i32le(out, r.reserved_b);
        put_text(out, r.display_text);
        put_i32le(out, r.level_link);
        put_i32le(out, r.level_channel);
        put_i32le(out, r.eq_band);
        put_i32le(out, r.reference_row);
    }
}

bool read_parameter_table(DocReader& in, std::vector<parameterlist>& rows)
{
    in.set_section(QStringLiteral("parameter table"));
    rows.clear();
    int32_t n = 0;
    if (!in.count(n, kParamRowFixedBytes, QStringLiteral("row count"))) return false;
    rows.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        parameterlist& r = rows[static_cast<size_t>(i)];
        in.i32(r.module_id, "a row");
        in.i32(r.dsp_index, "a row");
        in.u8(r.ttl_in_flags, "a row");
        in.u8(r.ttl_in_channel, "a row");
        in.u8(r.ttl_out_flags, "a row");
        in.u8(r.ttl_out_channel, "a row");
        in.u8(r.analog_flags, "a row");
        in.u8(r.analog_channel, "a row");
        in.i32(r.control_kind, "a row");
        in.f32(r.value, "a row");
        in.f32(r.max_value, "a row");
        in.f32(r.min_value, "a row");
        in.i32(r.mcu_address, "a row");
        in.i32(r.dsp_address, "a row");
        in.i32(r.dsp_bit, "a row");
        in.i32(r.output_target, "a row");
        in.i32(r.mcu_bit, "a row");
        in.i32(r.reserved_a, "a row");
        const qsizetype digits_at = in.pos();
        if (in.i32(r.digits, "a row") && (r.digits < kMinValueDigits || r.digits > kMaxRowDigits))
            in.fail_at(digits_at, QStringLiteral("row %1: digits %2 (%3 to %4 allowed)")
                                      .arg(i)
                                      .arg(r.digits)
                                      .arg(kMinValueDigits)
                                      .arg(kMaxRowDigits));
        in.i32(r.scale_mode, "a row");
        in.i32(r.conversion_copy, "a row");
        in.i32(r.conversion, "a row");
        // A row's text may be as long as the file allows.
        in.text(r.name, in.remaining(), QStringLiteral("row %1: the name").arg(i));
        in.i32(r.colour, "a row");
        in.i32(r.reserved_b, "a row");
        in.text(r.display_text, in.remaining(), QStringLiteral("row %1: the display text").arg(i));
        in.i32(r.level_link, "a row");
        in.i32(r.level_channel, "a row");
        in.i32(r.eq_band, "a row");
        in.i32(r.reference_row, "a row");
        if (!in.ok()) {
            rows.clear();
            return false;
        }
    }
    return true;
}

void relink_parameter_rows(std::vector<parameterlist>& rows, const find_module_fn& find_module)
{
    bool have_previous = false;
    int32_t prev_dsp = 0, prev_id = 0;
    dsp_node_s* prev_module = nullptr;
    for (auto& r : rows) {
        if (!have_previous || r.dsp_index != prev_dsp || r.module_id != prev_id) {
            prev_module = find_module ? find_module(r.dsp_index, r.module_id) : nullptr;
            prev_dsp = r.dsp_index;
            prev_id = r.module_id;
            have_previous = true;
        }
        r.module = prev_module;
    }
}
