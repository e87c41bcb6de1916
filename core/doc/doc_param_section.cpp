/*
 * Turns the parameter table into bytes and back, and links each row to its placed module. The
 * writer puts a row count, then each row's fields in a fixed order. The reader takes them in that
 * same order, checks every field's range through RowFieldReader, and fails at the offset of the
 * first bad field. After reading, relink_parameter_rows fills in the module pointers that the
 * bytes do not carry. Any change to the field order has to be made in the writer and the reader
 * together.
 */
#include "core/doc/doc_param_section.h"

#include "dsp/dsp_design.h"
#include "platform/binio.h"

#include <climits>
#include <cmath>

using namespace platform;

namespace {

// Writes the text as a 32-bit little-endian byte count followed by the bytes, with no terminator;
// RowFieldReader::text reads it back the same way.
void put_text(QByteArray& out, const QByteArray& text)
{
    put_i32le(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

} // namespace

// Each row takes 102 fixed bytes (kParamRowFixedBytes): 19 four-byte integers (76 bytes), the two
// text lengths (8), six single bytes (6) and three floats (12), plus the two texts.
void write_parameter_table(QByteArray& out, const std::vector<parameterlist>& rows)
{
    // The count comes first, so the reader knows how many rows to read before it reads any of
    // them.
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

namespace {

// Reads the rows' fields, each checked against its range; the first one outside fails the
// reader at its own offset, naming the row and the field.
class RowFieldReader {
public:
    RowFieldReader(DocReader& in, int32_t row) : in_(in), row_(row) {}

    // The offset is taken before the read, so an error points at the start of the field. The range
    // is checked only when the read succeeded, since a failed read has already failed the reader.
    void i32(int32_t& v, const char* field, int64_t low, int64_t high)
    {
        const qsizetype at = in_.pos();
        if (in_.i32(v, "a row")) check(at, field, v, low, high);
    }
    void u8(uint8_t& v, const char* field, int64_t high)
    {
        const qsizetype at = in_.pos();
        if (in_.u8(v, "a row")) check(at, field, v, 0, high);
    }
    // NaN and infinities are refused; any finite value is accepted, and value is not compared with
    // min_value or max_value.
    void f32(float& v, const char* field)
    {
        const qsizetype at = in_.pos();
        if (in_.f32(v, "a row") && !std::isfinite(v))
            in_.fail_at(at, QStringLiteral("row %1: %2 %3 (a finite number required)")
                                .arg(row_)
                                .arg(QLatin1String(field))
                                .arg(QString::number(double(v))));
    }
    void text(QByteArray& v, const char* field)
    {
        // A row's text may be as long as the file allows.
        in_.text(v, in_.remaining(), QStringLiteral("row %1: the %2").arg(row_).arg(QLatin1String(field)));
    }

private:
    // When low equals high the message says only one value is allowed. For example, reserved_a = 5
    // in row 3 gives "row 3: reserved_a 5 (only 0 allowed)".
    void check(qsizetype at, const char* field, int64_t v, int64_t low, int64_t high)
    {
        if (v >= low && v <= high) return;
        const QString range = low == high ? QStringLiteral("(only %1 allowed)").arg(low)
                                          : QStringLiteral("(%1 to %2 allowed)").arg(low).arg(high);
        in_.fail_at(at, QStringLiteral("row %1: %2 %3 %4").arg(row_).arg(QLatin1String(field)).arg(v).arg(range));
    }

    DocReader& in_;
    int32_t row_;
};

} // namespace

// Fields are read one after another even after one fails, because a failed reader's later reads do
// nothing; the state is checked once per row.
bool read_parameter_table(DocReader& in, std::vector<parameterlist>& rows, int32_t unit_count)
{
    in.set_section(QStringLiteral("parameter table"));
    // The rows are emptied first, so an early failure (a bad row count) also leaves no rows.
    rows.clear();
    int32_t n = 0;
    // The count is read together with the 102 fixed bytes that each row needs.
    if (!in.count(n, kParamRowFixedBytes, QStringLiteral("row count"))) return false;
    // Rows are default-constructed, so fields the section does not hold, such as the pointers,
    // keep the values of a new row.
    rows.resize(static_cast<size_t>(n));
    // INT32_MAX as the upper bound means no upper limit for an int32 field.
    constexpr int64_t any = INT32_MAX;
    for (int32_t i = 0; i < n; ++i) {
        parameterlist& r = rows[static_cast<size_t>(i)];
        RowFieldReader f(in, i);
        f.i32(r.module_id, "module_id", 0, any);
        // With unit_count 1, as the document reader passes, dsp_index must be 0. With unit_count 4
        // it may be 0 to 3. With unit_count 0 any int32 passes.
        f.i32(r.dsp_index, "dsp_index", unit_count > 0 ? 0 : INT32_MIN, unit_count > 0 ? unit_count - 1 : any);
        f.u8(r.ttl_in_flags, "ttl_in_flags", kMaxRowFlags);
        f.u8(r.ttl_in_channel, "ttl_in_channel", kMaxRowChannel);
        f.u8(r.ttl_out_flags, "ttl_out_flags", kMaxRowFlags);
        f.u8(r.ttl_out_channel, "ttl_out_channel", kMaxRowChannel);
        f.u8(r.analog_flags, "analog_flags", kMaxRowFlags);
        f.u8(r.analog_channel, "analog_channel", kMaxRowChannel);
        f.i32(r.control_kind, "control_kind", 0, kMaxControlKind);
        f.f32(r.value, "value");
        f.f32(r.max_value, "max_value");
        f.f32(r.min_value, "min_value");
        f.i32(r.mcu_address, "mcu_address", 0, kMaxRowAddress);
        f.i32(r.dsp_address, "dsp_address", 0, kMaxRowAddress);
        f.i32(r.dsp_bit, "dsp_bit", -1, kMaxRowBit);
        f.i32(r.output_target, "output_target", -1, 1);
        f.i32(r.mcu_bit, "mcu_bit", -1, kMaxRowBit);
        f.i32(r.reserved_a, "reserved_a", 0, 0);
        f.i32(r.digits, "digits", kMinValueDigits, kMaxRowDigits);
        f.i32(r.scale_mode, "scale_mode", 0, kMaxMarkerDigit);
        f.i32(r.conversion_copy, "conversion_copy", -1, kMaxMarkerDigit);
        f.i32(r.conversion, "conversion", -1, kMaxMarkerDigit);
        f.text(r.name, "name");
        f.i32(r.colour, "colour", 0, kMaxColourNumber);
        f.i32(r.reserved_b, "reserved_b", 0, 0);
        f.text(r.display_text, "display text");
        f.i32(r.level_link, "level_link", -1, kMaxPins - 1);
        f.i32(r.level_channel, "level_channel", -1, kMaxPins - 1);
        f.i32(r.eq_band, "eq_band", kMinEqBand, kMaxEqBand);
        // The bound comes from the row count just read: with n = 5, a reference_row from -1 to 4
        // is accepted.
        f.i32(r.reference_row, "reference_row", -1, n - 1);
        // A failed row empties the vector, so the caller never sees a partly read table.
        if (!in.ok()) {
            rows.clear();
            return false;
        }
    }
    return true;
}

void relink_parameter_rows(std::vector<parameterlist>& rows, const find_module_fn& find_module)
{
    // The first row always triggers a lookup, even when its pair is (0, 0) and matches the
    // starting values of prev_dsp and prev_id.
    bool have_previous = false;
    int32_t prev_dsp = 0, prev_id = 0;
    dsp_node_s* prev_module = nullptr;
    for (auto& r : rows) {
        // Only the pair of the row just before is remembered. For pairs (0,7), (0,7), (0,9),
        // (0,7), the finder runs three times: for the first row, the third row and the fourth row.
        if (!have_previous || r.dsp_index != prev_dsp || r.module_id != prev_id) {
            prev_module = find_module ? find_module(r.dsp_index, r.module_id) : nullptr;
            prev_dsp = r.dsp_index;
            prev_id = r.module_id;
            have_previous = true;
        }
        // The looked-up pointer is reused for the whole run, including when it is null.
        r.module = prev_module;
    }
}
