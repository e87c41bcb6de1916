/*
 * Decodes the values the device reports during on-line operation into row values. MCU bytes are
 * matched through the MCU hash table and take effect at once. DSP words are matched through the
 * DSP hash table and cut into fields by each entry's mask and shift. Each matched DSP address is
 * queued on the DisplayQueue so that the display tick announces it later. Decoded values gather in
 * a ValueUpdates batch, and later lookups within the same batch see its latest entries before the
 * stored rows. The file also builds the read-back request, answers queries on the hash tables and
 * formats the debug lines.
 */
#include "dsp/online_values.h"

#include "core/value_text.h"
#include "core/value_word.h"
#include "dsp/convert_functions.h"
#include "dsp/dsp_design.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Octave edges of the frequency table; 23 steps between two edges.
constexpr std::array<double, 11> kFrequencyEdges = {20, 40, 80, 160, 315, 630, 1250, 2500, 5000, 10000, 20000};
constexpr int kStepsPerBand = 23;
constexpr char kExternalMarker[] = "!Extenal";

// Each band gets kStepsPerBand linear steps, from its lower edge up to just below the next edge,
// at slot kStepsPerBand * g + k; the last slot holds the top edge. For example, band 0, step 1
// gives 20 + 20 / 23, stored as 20.8696.
std::array<float, kFrequencySteps> make_frequency_table()
{
    std::array<float, kFrequencySteps> t{};
    for (int g = 0; g + 1 < int(kFrequencyEdges.size()); ++g) {
        const double lo = kFrequencyEdges[size_t(g)], hi = kFrequencyEdges[size_t(g) + 1];
        for (int k = 0; k < kStepsPerBand; ++k) {
            // Rounded to 6 significant digits through their text (locale-independent).
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, lo + k * (hi - lo) / kStepsPerBand,
                                           std::chars_format::general, 6).ptr;
            std::from_chars(text, end, t[size_t(kStepsPerBand * g + k)]);
        }
    }
    t[kFrequencySteps - 1] = float(kFrequencyEdges.back());
    return t;
}

// Gives four upper-case hex digits of the low 16 bits, zero-padded, so 0x1D0 becomes "01D0".
QString hex4(uint32_t v)
{
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

bool row_valid(const OnlineRows& rows, int64_t row)
{
    return row >= 0 && row < rows.row_count();
}

// Bit `bit` of a 16-bit value; bits outside the word read 0.
float bit_of(uint16_t v, int32_t bit)
{
    return bit >= 0 && bit < 16 ? float((v >> bit) & 1u) : 0.0f;
}

// Swaps the two bytes, so 0x1234 becomes 0x3412.
uint16_t exchange_bytes(uint16_t w)
{
    return static_cast<uint16_t>((w >> 8) | (w << 8));
}

int bucket_of(uint32_t address)
{
    return int(address % kHashBuckets);
}

// The first matching case decides the result: a single bit when the row has an MCU bit; the raw
// byte when the entry's scale is -1; a frequency-table step when the scale mode is 1; otherwise v
// * scale + min, rounded half to even for rows with no digits. For example, v 115, scale 0.5 and
// min -10 give 47.5, which rounds to 48.
float mcu_row_value(const OnlineRows& rows, int32_t row, const mcu_hash_entry_s& e, uint16_t v)
{
    const online_row_facts_s f = rows.facts(row);
    if (f.mcu_bit != -1)
        return bit_of(v, f.mcu_bit);
    if (e.scale == -1.0f)
        return float(v);
    if (f.scale_mode == 1)
        return dsp_table_float(v);
    const float value = float(v) * e.scale + f.min_value;
    return f.digits == 0 ? round_half_even(value) : value;
}

// The row value of a whole DSP word.
float whole_word_value(const OnlineRows& rows, const online_row_facts_s& f, uint16_t v)
{
    // Rows with digits decode through decode_scaled_value; other rows take the raw word, passed
    // through their conversion slot unless the slot is -1.
    if (f.digits != 0) {
        float value = 0.0f;
        decode_scaled_value(v, f.digits, &value);
        return value;
    }
    if (f.conversion_copy == -1)
        return float(v);
    return rows.from_device(f.conversion_copy, float(v));
}

} // namespace

// ---- frequency table ------------------------------------------------------------------------

const std::array<float, kFrequencySteps>& frequency_table()
{
    // Built once, on first use.
    static const std::array<float, kFrequencySteps> table = make_frequency_table();
    return table;
}

float dsp_table_float(int32_t index)
{
    // Indexes outside the table clamp to its ends, so -5 reads 20 and any too-large index reads
    // 20000.
    return frequency_table()[size_t(std::clamp(index, 0, kFrequencySteps - 1))];
}

// An exact half goes to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2); other values
// round normally, and NaN and infinities pass through unchanged.
float round_half_even(float x)
{
    if (!std::isfinite(x))
        return x;
    const float r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5f)
        return 2.0f * std::round(x / 2.0f);
    return r;
}

// ---- ValueUpdates --------------------------------------------------------------------------------

void ValueUpdates::set_value(int32_t row, float value, uint16_t address, bool refresh_now)
{
    values.push_back({row, value, address, refresh_now});
}

void ValueUpdates::select(int32_t group, int32_t row)
{
    selections.push_back({group, row});
}

float ValueUpdates::value_of(const OnlineRows& rows, int32_t row) const
{
    // The latest batch entry for the row wins, so a decode sees the values decided earlier in the
    // same batch; with no entry, the row's stored value is used.
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (it->row == row)
            return it->value;
    return rows.value(row);
}

int32_t ValueUpdates::selection_of(const OnlineRows& rows, int32_t group) const
{
    for (auto it = selections.rbegin(); it != selections.rend(); ++it)
        if (it->group == group)
            return it->row;
    return rows.group_selection(group);
}

// ---- display queue --------------------------------------------------------------------------------

display_tick_result_s DisplayQueue::tick(const online_design_s& d)
{
    display_tick_result_s r;
    // With nothing queued, the timer stops and no refreshes are returned.
    if (nodes_.empty()) {
        timer_enabled_ = false;
        r.timer_stopped = true;
        return r;
    }
    for (const display_queue_node_s& n : nodes_) {
        if (n.bucket < 0 || n.bucket >= kHashBuckets)
            continue;
        for (dsp_hash_entry_s& e : d.hash.dsp[size_t(n.bucket)]) {
            if (e.address != n.address || !e.variable)
                continue;
            // Clearing the flag lets display_value queue this entry again.
            e.display_queued = 0;
            // Entries whose rows are outside the table are unflagged but not refreshed.
            if (!row_valid(d.rows, e.row))
                continue;
            r.refreshes.push_back({n.address, e.row});
            if (d.debug.address_in)
                platform::debug_log(display_debug_line(n.address, d.rows.value(e.row)));
        }
    }
    // Every queued address is handled in one tick.
    nodes_.clear();
    return r;
}

void DisplayQueue::clear(address_hash_tables_s& hash)
{
    // Unflags every entry at each queued address, variable or not, without reporting any value.
    for (const display_queue_node_s& n : nodes_) {
        if (n.bucket < 0 || n.bucket >= kHashBuckets)
            continue;
        for (dsp_hash_entry_s& e : hash.dsp[size_t(n.bucket)])
            if (e.address == n.address)
                e.display_queued = 0;
    }
    nodes_.clear();
}

// ---- values -----------------------------------------------------------------------------------------

bool mcu_in(const online_design_s& d, uint16_t address, uint16_t v, ValueUpdates& out)
{
    const OnlineRows& rows = d.rows;
    // The TTL input block is handled before the hash lookup: for each external input whose batch
    // value exceeds 1.5, its LED row takes the LED's MCU bit of this byte. A block address of 0
    // turns this step off.
    if (d.blocks.ttl_input_block_address != 0 && address == d.blocks.ttl_input_block_address) {
        for (int i = 0; i < kExternalInputs; ++i) {
            const int64_t ext = d.blocks.external_input_items[size_t(i)];
            const int64_t led = d.blocks.led_items[size_t(i)];
            if (!row_valid(rows, ext) || !row_valid(rows, led))
                continue;
            if (out.value_of(rows, int32_t(ext)) > 1.5f)
                out.set_value(int32_t(led), bit_of(v, rows.facts(int32_t(led)).mcu_bit), address, true);
        }
    }
    bool matched = false;
    for (const mcu_hash_entry_s& e : d.hash.mcu[size_t(bucket_of(address))]) {
        if (e.address != address)
            continue;
        // An address hit counts even when its row is outside the table, so the result tells
        // whether the address is known, not whether a value was set.
        matched = true;
        if (!row_valid(rows, e.row))
            continue;
        const float value = mcu_row_value(rows, e.row, e, v);
        if (d.debug.mcu_address_in)
            platform::debug_log(mcu_in_debug_line(address, value));
        out.set_value(e.row, value, address, true);
    }
    return matched;
}

bool display_value(const online_design_s& d, DisplayQueue& queue, uint16_t address, uint16_t w,
                   ValueUpdates& out, dsp_word_kind kind)
{
    // The reply word's bytes are swapped before any field is cut out.
    const uint16_t v = exchange_bytes(w);
    const int bucket = bucket_of(address);
    bool matched = false;
    for (dsp_hash_entry_s& e : d.hash.dsp[size_t(bucket)]) {
        if (e.address != address || !e.variable)
            continue;
        matched = true;
        // Each variable entry is queued once until tick or clear resets its flag; this happens
        // before the row checks, so it happens even for entries skipped below.
        if (!e.display_queued) {
            e.display_queued = 1;
            queue.push(bucket, address);
        }
        if (!row_valid(d.rows, e.row))
            continue;
        // When the unconfirmed changes keep this row's field, the reported word is ignored for
        // that row.
        if (d.unconfirmed && d.unconfirmed->keeps(e.row, e.mask, v))
            continue;
        const online_row_facts_s f = d.rows.facts(e.row);
        // Rows without a DSP bit take the whole word: read-back words through the row's
        // value_held, other words through whole_word_value.
        if (f.dsp_bit == -1) {
            const float value =
                kind == dsp_word_kind::read_back ? d.rows.value_held(e.row, v) : whole_word_value(d.rows, f, v);
            out.set_value(e.row, value, address, false);
            continue;
        }
        // Takes the masked bits, shifted down; for example, mask 0x0030, shift 4 and word 0x0025
        // give 2.
        const uint16_t field = static_cast<uint16_t>((v & e.mask) >> (e.shift & 15));
        // A nonzero field in an exclusive group resets the group's previous selection (as decided
        // in this batch, or as stored) to 0 and makes this row the selection.
        if (field != 0 && f.exclusive_group != -1) {
            const int32_t selected = out.selection_of(d.rows, f.exclusive_group);
            if (row_valid(d.rows, selected))
                out.set_value(selected, 0.0f, address, false);
            out.select(f.exclusive_group, e.row);
        }
        out.set_value(e.row, float(field), address, false);
    }
    return matched;
}

void set_display_values(const online_design_s& d, DisplayQueue& queue, int count, int start,
                        std::span<const uint16_t> values,
                        std::span<const uint16_t> display_addresses, ValueUpdates& out)
{
    // Value i belongs to display slot start + i; slots outside the address list are skipped, and
    // the timer is enabled even when nothing matched.
    const int n = std::clamp(count, 0, int(values.size()));
    for (int i = 0; i < n; ++i) {
        const int64_t p = int64_t(start) + i;
        if (p < 0 || p >= int64_t(display_addresses.size()))
            continue;
        display_value(d, queue, display_addresses[size_t(p)], values[size_t(i)], out);
    }
    queue.enable_timer();
}

std::vector<uint16_t> display_reply_words(const QByteArray& bytes)
{
    std::vector<uint16_t> words;
    // Reads little-endian pairs and drops an odd trailing byte, so bytes 34 12 56 give the single
    // word 0x1234.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return words;
}

void set_variable(const online_design_s& d, DisplayQueue& queue, std::span<const uint16_t> addresses,
                  std::span<const uint16_t> values, ValueUpdates& out)
{
    // Values or addresses beyond the shorter span are ignored; each value is byte-swapped here,
    // decoded as a read-back word, and logged as swapped.
    const size_t n = std::min(addresses.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const uint16_t w = exchange_bytes(values[i]);
        display_value(d, queue, addresses[i], w, out, dsp_word_kind::read_back);
        platform::debug_log(QStringLiteral("set_variable : %1 %2").arg(hex4(addresses[i]), hex4(w)));
    }
    queue.enable_timer();
}

read_variable_request_s read_variable(const address_hash_tables_s& hash, const OnlineRows& rows)
{
    read_variable_request_s r;
    // Each address is kept once within its bucket; equal addresses always share a bucket (address
    // mod 100), so the whole list has no duplicates and runs in bucket order.
    for (const auto& bucket : hash.dsp) {
        const size_t from = r.dsp_addresses.size();
        for (const dsp_hash_entry_s& e : bucket) {
            if (!e.variable)
                continue;
            const uint16_t a = static_cast<uint16_t>(e.address);
            if (std::find(r.dsp_addresses.begin() + std::ptrdiff_t(from), r.dsp_addresses.end(), a)
                == r.dsp_addresses.end())
                r.dsp_addresses.push_back(a);
        }
    }
    for (uint16_t a : r.dsp_addresses)
        platform::debug_log(QStringLiteral("read_variable : ") + hex4(a));
    // Collects up to kExternalInputs MCU addresses, in row order, from rows whose display text
    // contains the external marker.
    for (int32_t row = 0; row < rows.row_count() && r.mcu_addresses.size() < kExternalInputs; ++row)
        if (rows.display_text(row).contains(kExternalMarker))
            r.mcu_addresses.push_back(static_cast<uint16_t>(rows.mcu_address(row)));
    return r;
}

// ---- queries ------------------------------------------------------------------------------------------

int32_t find_parameter_by_bit(const address_hash_tables_s& hash, uint16_t address, uint16_t mask)
{
    // Returns the first variable entry matching both the address and the mask; -1 when none
    // matches.
    for (const dsp_hash_entry_s& e : hash.dsp[size_t(bucket_of(address))])
        if (e.variable && e.address == address && e.mask == mask)
            return e.row;
    return -1;
}

std::vector<int32_t> parameters_at_dsp_address(const address_hash_tables_s& hash, uint16_t address)
{
    std::vector<int32_t> rows;
    // Returns at most kMaxEntriesPerAddress rows, in bucket order; constant entries are skipped.
    for (const dsp_hash_entry_s& e : hash.dsp[size_t(bucket_of(address))])
        if (e.variable && e.address == address && rows.size() < kMaxEntriesPerAddress)
            rows.push_back(e.row);
    return rows;
}

std::vector<int32_t> mcu_entries_at_address(const address_hash_tables_s& hash, uint16_t address)
{
    std::vector<int32_t> rows;
    for (const mcu_hash_entry_s& e : hash.mcu[size_t(bucket_of(address))])
        if (e.address == address && rows.size() < kMaxEntriesPerAddress)
            rows.push_back(e.row);
    // The whole hash table is dumped on every call while debug view 1 is read.
    if (platform::debug_log_read(platform::DebugChannel::DebugView1))
        for (const QString& line : hash_table_dump(hash))
            platform::debug_log(line, platform::DebugChannel::DebugView1);
    return rows;
}

float mcu_scale(const address_hash_tables_s& hash, uint16_t address)
{
    // Returns the scale of the first entry at the address; -1 (raw) when the address is not bound.
    for (const mcu_hash_entry_s& e : hash.mcu[size_t(bucket_of(address))])
        if (e.address == address)
            return e.scale;
    return -1.0f;
}

constant_bits_s dsp_constant_bits(const address_hash_tables_s& hash, uint16_t address)
{
    constant_bits_s r;
    for (const dsp_hash_entry_s& e : hash.dsp[size_t(bucket_of(address))]) {
        // ORs together the bits and masks of every constant entry at the address; found stays
        // false when there is none.
        if (e.variable || e.address != address)
            continue;
        r.found = true;
        r.value_bits |= e.value_bits;
        r.mask |= e.mask;
    }
    return r;
}

uint16_t dsp_word_value(const address_hash_tables_s& hash, const OnlineRows& rows, uint16_t address)
{
    std::vector<dsp_word_field_s> fields;
    bool seen = false;
    for (const dsp_hash_entry_s& e : hash.dsp[size_t(bucket_of(address))]) {
        // The scan stops at the first different address after a hit, which relies on the
        // ascending-address order of DSP buckets.
        if (e.address != address) {
            if (seen)
                break; // the entries of one address are adjacent
            continue;
        }
        seen = true;
        dsp_word_field_s f;
        f.mask = e.mask;
        f.shift = e.shift;
        f.variable = e.variable != 0;
        // Variable fields take their row's value (0 for a row outside the table); constant fields
        // carry their fixed bits.
        f.value = f.variable && row_valid(rows, e.row) ? rows.value(e.row) : 0.0f;
        f.bits = e.value_bits;
        fields.push_back(f);
    }
    return compose_dsp_word(fields.data(), int(fields.size()));
}

QStringList show_node_ids(const std::vector<dsp_node_s*>& modules)
{
    QStringList lines;
    // Writes one line for each non-null module, with the id as 8 upper-case hex digits.
    for (const dsp_node_s* m : modules)
        if (m)
            lines << QStringLiteral("name=%1 id=%2")
                         .arg(platform::from_8bit(m->title),
                              QStringLiteral("%1").arg(m->id, 8, 16, QLatin1Char('0')).toUpper());
    return lines;
}

QString mcu_in_debug_line(uint16_t address, float value)
{
    // Both debug line formats print the address as four hex digits and the value through
    // fixed_text(value, 4, 2).
    return QStringLiteral("mcu in : address=%1 value=%2").arg(hex4(address), fixed_text(value, 4, 2));
}

QString display_debug_line(uint16_t address, float value)
{
    return QStringLiteral("display : address=%1 value=%2").arg(hex4(address), fixed_text(value, 4, 2));
}
