/*
 * Builds the "3rd Party Control" grid from the design's parameter rows, lets the user pick rows to
 * store, and turns that pick into the word block that a store sends and into a text export.
 * fill_table packs each listed row's source into sources_, and each grid row keeps only an offset
 * into it; cell() unpacks a row the first time it is read and caches its cells. A selectable row
 * keeps a two-way link with its parameter row (param_row one way, third_party_row and
 * third_party_order the other), and clear_selection, the destructor, rows_reset and
 * follow_rows_moved keep both sides in step. A store runs begin_store and then store_result with
 * the store's result code; section_state and load_section carry the selection through a saved
 * document.
 */
#include "comm/third_party_table.h"

#include "core/build_config.h"
#include "core/design_context.h"
#include "core/value_text.h"
#include "core/value_word.h"
#include "platform/debug_log.h"
#include "platform/native_files.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>

// Column headings, in the order third_party_cells fills its cells; row 0 of the grid and every
// title block of the export show them.
const std::array<const char*, kThirdPartyColumns> kThirdPartyTitles = {
    "Component", "Element", "Input#", "Output#", "EQ#", "DSP Adr:Bit", "MCU Adr:Bit", "Type",
    "Tran", "External", "Min", "Max", "Sensitivity", "Fixed value", "Select", "Order",
};

// Export field widths in bytes, one per column; together they make 193 bytes per row before the
// line end.
const std::array<int, kThirdPartyColumns> kThirdPartyFieldWidths = {20, 20, 10, 10, 7,  15, 15, 10,
                                                                    10, 10, 10, 10, 13, 13, 10, 10};

// Progress text that store_result shows for result 1.
QString third_party_text::no_connection()
{
    return QStringLiteral("can't connect to ") + QLatin1String(build::edition_name());
}

namespace {

// Shown for a missing value: no address, a negative index, no conversion, no sensitivity, no fixed
// value, or an order of -1.
const QByteArray kNone = QByteArrayLiteral("-----");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
// QRandomGenerator::bounded excludes its bound, so a drawn check code lies in 0..65534.
constexpr uint16_t kCheckCodeRange = 65535; // codes 0 to 65534
constexpr int kPrecisionMinMax = 5;
constexpr int kPrecisionSensitivity = 4;
constexpr int kDecimalsSensitivity = 4;
constexpr int kPrecisionInteger = 18;
// Used only to size the reserve in fill_table; a longer source just grows sources_.
constexpr size_t kPackedSourceGuess = 48; // bytes of a packed row source, about

// Upper-case hex, padded on the left with zeros: hex(0xAB, 4) gives "00AB". A value that needs
// more digits than asked for is not cut.
QByteArray hex(uint32_t value, int digits)
{
    return QByteArray::number(value, 16).rightJustified(digits, '0').toUpper();
}

// Zero-based indices are shown from 1: 0 gives "1", and any negative value gives "-----". Widening
// to 64 bits keeps INT32_MAX + 1 from overflowing.
QByteArray plus_one(int32_t value) { return value < 0 ? kNone : QByteArray::number(int64_t(value) + 1); }

// "AAAA:BB", "AAAA:---" for a whole word, "-----" without an address.
QByteArray address_cell(int32_t address, int32_t bit)
{
    // Only the low 16 bits count. 0x10203 with bit 5 gives "0203:05", and an address whose low
    // word is 0 shows "-----" whatever its bit.
    const uint16_t low = static_cast<uint16_t>(address & 0xFFFF);
    if (low == 0)
        return kNone;
    return hex(low, 4) + ':' + (bit < 0 ? QByteArrayLiteral("---") : hex(uint32_t(bit), 2));
}

// The target picks which bit counts: target 0 looks at the DSP bit, target 1 at the MCU bit. Any
// other target is never a whole word, so it shows as Bitwise.
bool whole_word(const third_party_source_s& r)
{
    return (r.output_target == 0 && r.dsp_bit == -1) || (r.output_target == 1 && r.mcu_bit == -1);
}

// A whole word with no digits is an integer; with digits, scale_mode 0, 1 or 2 picks the float
// kind.
QByteArray type_cell(const third_party_source_s& r)
{
    if (!whole_word(r))
        return QByteArrayLiteral("Bitwise");
    if (r.digits == 0)
        return QByteArrayLiteral("Integer");
    switch (r.scale_mode) {
    case 0: return QByteArrayLiteral("Float-nm");
    case 1: return QByteArrayLiteral("Float-fr");
    case 2: return QByteArrayLiteral("Float-dB");
    default: return QByteArrayLiteral("Other");
    }
}

// A conversion of -1 means none; 0 is Delay, and any other value is Other.
QByteArray tran_cell(const third_party_source_s& r)
{
    if (r.conversion == -1)
        return kNone;
    return r.conversion == 0 ? QByteArrayLiteral("Delay") : QByteArrayLiteral("Other");
}

// Bit 0x02 of the flags says the channel is used: flags 2 with channel 3 give "3", otherwise "X".
QByteArray channel_text(uint8_t flags, uint8_t channel)
{
    return (flags & 0x02) ? QByteArray::number(channel) : QByteArrayLiteral("X");
}

// Three parts, TTL in, TTL out and analog: "3:X:X" means only a TTL input is used.
QByteArray external_cell(const third_party_source_s& r)
{
    return channel_text(r.ttl_in_flags, r.ttl_in_channel) + ':' + channel_text(r.ttl_out_flags, r.ttl_out_channel)
           + ':' + channel_text(r.analog_flags, r.analog_channel);
}

// Bitwise rows show the fixed text passed in ("0" for Min, "1" for Max). Rows with digits go
// through fixed_text with that many decimals. Integer rows lose their fraction toward zero and
// show no decimals, so -2.7 becomes -2.
QByteArray limit_cell(const third_party_source_s& r, float value, const char* bitwise)
{
    if (!whole_word(r))
        return QByteArray(bitwise);
    if (r.digits > 0)
        return fixed_text(value, kPrecisionMinMax, r.digits).toLatin1();
    return fixed_text(std::trunc(static_cast<double>(value)), kPrecisionInteger, 0).toLatin1();
}

QByteArray sensitivity_cell(const third_party_source_s& r)
{
    // Only scale prints a number, with four decimals; the switch breaks out to that line for it.
    switch (r.sensitivity) {
    case third_party_source_s::sensitivity_kind::none: return kNone;
    case third_party_source_s::sensitivity_kind::error: return QByteArrayLiteral("Error");
    case third_party_source_s::sensitivity_kind::scale: break;
    }
    return fixed_text(r.scale, kPrecisionSensitivity, kDecimalsSensitivity).toLatin1();
}

QByteArray fixed_value_cell(const third_party_source_s& r)
{
    // Value bits and mask, four hex digits each: bits 0x12 with mask 0xFF give "0012:00FF".
    return r.has_fixed ? hex(r.fixed_value_bits, 4) + ':' + hex(r.fixed_mask, 4) : kNone;
}

// Cuts the text to width and pads it with NUL bytes, so each field takes exactly width bytes:
// "Type" in width 10 becomes four letters and six NULs.
void put_field(QByteArray& out, const QByteArray& text, int width)
{
    const QByteArray cut = text.left(width);
    out += cut;
    out += QByteArray(width - cut.size(), '\0');
}

// A line end, the headings, a rule of '=' and a line end; export_bytes writes one at the top and
// one more at each block of rows.
void put_title_block(QByteArray& out)
{
    out += kLineEnd;
    for (int c = 0; c < kThirdPartyColumns; ++c)
        put_field(out, kThirdPartyTitles[size_t(c)], kThirdPartyFieldWidths[size_t(c)]);
    out += kLineEnd;
    out += QByteArray(kThirdPartyExportWidth, '=');
    out += kLineEnd;
}

// ---- packed sources ---------------------------------------------------------------------------
// A row's source is kept as a run of bytes: each integer as a zigzag variable-length number
// (a small value takes one byte), each float as its four bytes, the display text as its length
// and bytes, the module title as its number in the table's title list.

void put_packed_number(std::vector<uint8_t>& out, int64_t value)
{
    // Zigzag keeps small magnitudes short whatever their sign: 0→0, -1→1, 1→2, 300→600. value >>
    // 63 is all ones for a negative value, and the shift works on the unsigned copy.
    uint64_t z = (uint64_t(value) << 1) ^ uint64_t(value >> 63);
    // Seven bits per byte, low bits first, with the top bit set on every byte but the last: 600
    // goes out as 0xD8, 0x04.
    while (z >= 0x80) {
        out.push_back(uint8_t(z | 0x80));
        z >>= 7;
    }
    out.push_back(uint8_t(z));
}

// Reads back what put_packed_number wrote and moves p past it. The loop stops only at a byte whose
// top bit is clear, so p must point at such a number.
int64_t take_packed_number(const uint8_t*& p)
{
    uint64_t z = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        z |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    // Undoes the zigzag: z 600 gives 300, and z 1 gives 0 ^ -1 = -1.
    return int64_t(z >> 1) ^ -int64_t(z & 1);
}

int32_t take_packed_i32(const uint8_t*& p) { return static_cast<int32_t>(take_packed_number(p)); }

// The float's four bytes in the machine's own byte order, which take_packed_float reads back in
// the same order.
void put_packed_float(std::vector<uint8_t>& out, float value)
{
    uint8_t b[sizeof value];
    std::memcpy(b, &value, sizeof value);
    out.insert(out.end(), b, b + sizeof value);
}

float take_packed_float(const uint8_t*& p)
{
    float value = 0.0f;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Layout in order: the title number, the text length and bytes, twelve integers, Min and Max,
// eight bytes (channels, flags, sensitivity, has_fixed), then the scale and the fixed value and
// mask only when those flags call for them. unpack_source must read exactly this order.
void pack_source(std::vector<uint8_t>& out, const third_party_source_s& s, size_t title)
{
    put_packed_number(out, int64_t(title));
    put_packed_number(out, s.display_text.size());
    out.insert(out.end(), s.display_text.begin(), s.display_text.end());
    for (const int32_t v : {s.module_id, s.level_link, s.level_channel, s.eq_band, s.dsp_address, s.dsp_bit,
                            s.mcu_address, s.mcu_bit, s.output_target, s.digits, s.scale_mode, s.conversion})
        put_packed_number(out, v);
    put_packed_float(out, s.min_value);
    put_packed_float(out, s.max_value);
    out.insert(out.end(), {s.ttl_in_channel, s.ttl_in_flags, s.ttl_out_channel, s.ttl_out_flags, s.analog_channel,
                           s.analog_flags, uint8_t(s.sensitivity), uint8_t(s.has_fixed)});
    if (s.sensitivity == third_party_source_s::sensitivity_kind::scale)
        put_packed_float(out, s.scale);
    if (s.has_fixed) {
        put_packed_number(out, s.fixed_value_bits);
        put_packed_number(out, s.fixed_mask);
    }
}

// p must be the start of a run written by pack_source, and titles the list whose index was packed
// with it. The flag bytes read before the optional fields decide whether those fields are there.
third_party_source_s unpack_source(const uint8_t* p, const std::vector<QByteArray>& titles)
{
    third_party_source_s s;
    s.title = titles[size_t(take_packed_number(p))];
    const auto text_size = static_cast<qsizetype>(take_packed_number(p));
    s.display_text = QByteArray(reinterpret_cast<const char*>(p), text_size);
    p += text_size;
    for (int32_t* v : {&s.module_id, &s.level_link, &s.level_channel, &s.eq_band, &s.dsp_address, &s.dsp_bit,
                       &s.mcu_address, &s.mcu_bit, &s.output_target, &s.digits, &s.scale_mode, &s.conversion})
        *v = take_packed_i32(p);
    s.min_value = take_packed_float(p);
    s.max_value = take_packed_float(p);
    s.ttl_in_channel = *p++;
    s.ttl_in_flags = *p++;
    s.ttl_out_channel = *p++;
    s.ttl_out_flags = *p++;
    s.analog_channel = *p++;
    s.analog_flags = *p++;
    s.sensitivity = third_party_source_s::sensitivity_kind(*p++);
    s.has_fixed = *p++ != 0;
    if (s.sensitivity == third_party_source_s::sensitivity_kind::scale)
        s.scale = take_packed_float(p);
    if (s.has_fixed) {
        s.fixed_value_bits = static_cast<uint16_t>(take_packed_number(p));
        s.fixed_mask = static_cast<uint16_t>(take_packed_number(p));
    }
    return s;
}

} // namespace

// Copies a parameter row into the form the grid shows. The title needs the facts. Sensitivity and
// fixed value are looked up only for a single design with facts; otherwise they keep the struct's
// defaults.
third_party_source_s third_party_row_source(const parameterlist& r, const ThirdPartyDesignFacts* facts,
                                            bool single_design)
{
    third_party_source_s s;
    if (facts)
        s.title = facts->module_title(r);
    s.display_text = r.display_text;
    s.module_id = r.module_id;
    s.level_link = r.level_link;
    s.level_channel = r.level_channel;
    s.eq_band = r.eq_band;
    s.dsp_address = r.dsp_address;
    s.dsp_bit = r.dsp_bit;
    s.mcu_address = r.mcu_address;
    s.mcu_bit = r.mcu_bit;
    s.output_target = r.output_target;
    s.digits = r.digits;
    s.scale_mode = r.scale_mode;
    s.conversion = r.conversion;
    s.min_value = r.min_value;
    s.max_value = r.max_value;
    s.ttl_in_channel = r.ttl_in_channel;
    s.ttl_in_flags = r.ttl_in_flags;
    s.ttl_out_channel = r.ttl_out_channel;
    s.ttl_out_flags = r.ttl_out_flags;
    s.analog_channel = r.analog_channel;
    s.analog_flags = r.analog_flags;
    if (!single_design || !facts)
        return s;
    // A sensitivity applies to a row with analog flags 3, a nonzero analog channel, digits, and
    // scale mode 2 (shown as Float-dB). With no MCU scale found it is marked error, with scale 0.
    if (r.analog_flags == 3 && r.analog_channel != 0 && r.digits != 0 && r.scale_mode == 2) {
        const std::optional<float> scale = facts->mcu_scale(static_cast<uint16_t>(r.mcu_address & 0xFFFF));
        s.sensitivity = scale ? third_party_source_s::sensitivity_kind::scale : third_party_source_s::sensitivity_kind::error;
        s.scale = scale.value_or(0.0f);
    }
    // A row without a DSP word has no constant fields.
    if (const uint16_t word = static_cast<uint16_t>(r.dsp_address & 0xFFFF); word != 0)
        if (const auto bits = facts->dsp_constant_bits(word)) {
            // Only a DSP word for which the facts give constant bits gets a fixed value.
            s.has_fixed = true;
            s.fixed_value_bits = bits->value_bits;
            s.fixed_mask = bits->mask;
        }
    return s;
}

// Every column but index 14 is filled here; export_bytes writes the Select column itself.
std::array<QByteArray, kThirdPartyColumns> third_party_cells(const third_party_source_s& r)
{
    std::array<QByteArray, kThirdPartyColumns> c;
    // Module title with the low 16 bits of its id plus one: title "Gain" with id 0 gives "Gain
    // (1)".
    c[0] = r.title + " (" + QByteArray::number((r.module_id & 0xFFFF) + 1) + ')';
    c[1] = param_display_name(r.display_text);
    c[2] = plus_one(r.level_link);
    c[3] = plus_one(r.level_channel);
    c[4] = plus_one(r.eq_band);
    c[5] = address_cell(r.dsp_address, r.dsp_bit);
    c[6] = address_cell(r.mcu_address, r.mcu_bit);
    c[7] = type_cell(r);
    c[8] = tran_cell(r);
    c[9] = external_cell(r);
    c[10] = limit_cell(r, r.min_value, "0");
    c[11] = limit_cell(r, r.max_value, "1");
    c[12] = sensitivity_cell(r);
    c[13] = fixed_value_cell(r);
    // The source alone holds no order, so this cell starts as "-----".
    c[15] = kNone;
    return c;
}

std::array<QByteArray, kThirdPartyColumns> third_party_row_cells(const parameterlist& r,
                                                                 const ThirdPartyDesignFacts* facts,
                                                                 bool single_design)
{
    return third_party_cells(third_party_row_source(r, facts, single_design));
}

// ---- ThirdPartyTable ----------------------------------------------------------------------------

ThirdPartyTable::ThirdPartyTable(DesignContext& context, QObject* parent)
    : QObject(parent),
      draw_check_code([] { return static_cast<uint16_t>(QRandomGenerator::global()->bounded(kCheckCodeRange)); }),
      context_(context), store_block_(kThirdPartyBlockWords, 0)
{
    // Row 0 stands for the headings: cell() answers it from kThirdPartyTitles, and fill_table
    // keeps it with resize(1).
    rows_.emplace_back(); // the title row
    // A move of parameter rows renumbers the records; the node argument is not used.
    connect(&context_, &DesignContext::rows_moved, this,
            [this](const RowMap& map, dsp_node_s*) { follow_rows_moved(map); });
    // A table replaced as a whole (a design closed or installed): the records point nowhere.
    connect(&context_, &DesignContext::rows_reset, this, [this] {
        // Unlike clear_selection, this leaves the parameter rows' marks alone, since the table
        // they were in was replaced. The signals go out only when some record was dropped.
        bool had = false;
        for (grid_row_s& g : rows_)
            if (g.has_record) {
                g.has_record = false;
                g.selected = 0;
                g.param_row = -1;
                had = true;
            }
        if (had) {
            address_count_ = 0;
            emit grid_changed();
            emit state_changed();
        }
    });
}

// Clears the grid row and order marks of every parameter row that still has a record.
ThirdPartyTable::~ThirdPartyTable()
{
    for (grid_row_s& g : rows_)
        if (parameterlist* p = g.has_record ? param_of(g) : nullptr) {
            p->third_party_row = -1;
            p->third_party_order = -1;
        }
}

// Out-of-range cells are empty. Row 0 gives headings, the order column is read live from the grid
// row, and every other column comes from a per-row cache filled on first read.
QByteArray ThirdPartyTable::cell(int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0 || column >= kThirdPartyColumns)
        return {};
    if (row == 0)
        return kThirdPartyTitles[size_t(column)];
    const grid_row_s& g = rows_[size_t(row)];
    if (column == kThirdPartyOrderColumn)
        return g.order == -1 ? kNone : QByteArray::number(g.order);
    // fill_table empties the cache; here it gets one slot per grid row again.
    if (cells_.size() != rows_.size())
        cells_.resize(rows_.size());
    std::unique_ptr<std::array<QByteArray, kThirdPartyColumns>>& cells = cells_[size_t(row)];
    // Decodes the row's packed source only once. The cached cells stay valid until the next fill,
    // because sources_ does not change in between.
    if (!cells)
        cells = std::make_unique<std::array<QByteArray, kThirdPartyColumns>>(
            third_party_cells(unpack_source(sources_.data() + g.source, titles_)));
    return (*cells)[size_t(column)];
}

bool ThirdPartyTable::has_selection(int row) const
{
    // Row 0, rows past the end, and rows that were never selectable or have lost their parameter
    // have no selection.
    return row > 0 && row < row_count() && rows_[size_t(row)].has_record;
}

bool ThirdPartyTable::selected(int row) const { return has_selection(row) && rows_[size_t(row)].selected; }

int ThirdPartyTable::param_row(int row) const { return has_selection(row) ? rows_[size_t(row)].param_row : -1; }

// Callers test the result for null before they use it.
parameterlist* ThirdPartyTable::param_of(const grid_row_s& g) const { return context_.row(g.param_row); }

// Rows are grouped by address. A nonzero DSP address keys on its low 16 bits as DSP; otherwise the
// key is the low 16 bits of the MCU address. Rows on the same DSP word share one key and one slot
// of the block.
ThirdPartyTable::address_key_s ThirdPartyTable::key_of(const parameterlist& r)
{
    if (r.dsp_address != 0)
        return {true, static_cast<uint16_t>(r.dsp_address & 0xFFFF)};
    return {false, static_cast<uint16_t>(r.mcu_address & 0xFFFF)};
}

// Rebuilds the grid from scratch. The old selection and its parameter marks go first; then each
// listed parameter row is packed and, when selectable, linked to the row it gets. Without a
// compiled design or facts, only the title row is left.
void ThirdPartyTable::fill_table(const ThirdPartyDesignFacts* facts)
{
    clear_selection();
    address_count_ = 0;
    rows_.resize(1);
    sources_.clear();
    titles_.clear();
    cells_.clear();
    if (context_.design_compiled() && facts) {
        const bool single = context_.single_design();
        rows_.reserve(size_t(context_.row_count()) + 1);
        sources_.reserve(size_t(context_.row_count()) * kPackedSourceGuess);
        for (int i = 0; i < context_.row_count(); ++i) {
            parameterlist& r = context_.parameter_table[size_t(i)];
            if (!third_party_listed(r))
                continue;
            const third_party_source_s source = third_party_row_source(r, facts, single);
            // The rows of one module follow each other: its title is kept once.
            if (titles_.empty() || titles_.back() != source.title)
                titles_.push_back(source.title);
            grid_row_s g;
            g.source = static_cast<uint32_t>(sources_.size());
            pack_source(sources_, source, titles_.size() - 1);
            // Orders from an earlier store are cleared for every listed row, selectable or not.
            r.third_party_order = -1;
            if (third_party_selectable(r)) {
                g.has_record = 1;
                g.param_row = i;
                // row_count() is read before push_back, so it is the index this row takes: with
                // the title row and two rows already there, it is 3.
                r.third_party_row = row_count();
            }
            rows_.push_back(g);
        }
    }
    // A store already under way sent the old selection, so its result must not mark this new grid
    // as stored.
    if (storing_)
        store_stale_ = true;
    progress_.clear();
    blinking_ = false;
    emit grid_changed();
    emit state_changed();
}

// Clears the records as well as the selections, so no row is selectable until the next fill_table.
void ThirdPartyTable::clear_selection()
{
    for (grid_row_s& g : rows_) {
        if (!g.has_record)
            continue;
        if (parameterlist* p = param_of(g)) {
            p->third_party_row = -1;
            p->third_party_order = -1;
        }
        g.has_record = false;
        g.selected = 0;
        g.param_row = -1;
    }
    emit grid_changed();
}

// Orders go and selections stay; used whenever the grid no longer matches what the processor
// holds.
void ThirdPartyTable::clear_orders()
{
    for (int row = 1; row < row_count(); ++row) {
        grid_row_s& g = rows_[size_t(row)];
        if (!g.has_record)
            continue;
        if (parameterlist* p = param_of(g))
            p->third_party_order = -1;
        g.order = -1;
        emit row_changed(row);
    }
}

// Copies the parameter's order into the grid row so cell() can show it; a missing parameter shows
// none.
void ThirdPartyTable::show_order(int row)
{
    grid_row_s& g = rows_[size_t(row)];
    const parameterlist* p = param_of(g);
    g.order = p ? p->third_party_order : -1;
    emit row_changed(row);
}

// Whether no selected row already uses this row's key; a missing parameter counts as new. The row
// itself matches its own key when selected, so callers ask before selecting it or after
// unselecting it.
bool ThirdPartyTable::address_is_new(int param_row) const
{
    const parameterlist* p = context_.row(param_row);
    if (!p)
        return true;
    const address_key_s key = key_of(*p);
    for (const grid_row_s& g : rows_) {
        if (!g.has_record || !g.selected)
            continue;
        if (const parameterlist* other = param_of(g); other && key_of(*other) == key)
            return false;
    }
    return true;
}

// Counts the distinct keys among selected rows that still have a parameter, with a linear search
// per row.
int ThirdPartyTable::count_addresses() const
{
    std::vector<address_key_s> keys;
    for (const grid_row_s& g : rows_) {
        const parameterlist* p = g.has_record && g.selected ? param_of(g) : nullptr;
        if (!p)
            continue;
        const address_key_s k = key_of(*p);
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(k);
    }
    return static_cast<int>(keys.size());
}

// Toggles a row and keeps address_count_ as the number of distinct selected keys. A new key is
// refused once kMaxThirdPartyAddresses keys are selected; a row whose key is already selected
// joins without being counted.
ThirdPartyTable::click_result ThirdPartyTable::click_select(int row)
{
    // The selection is the one being stored until the store ends.
    if (storing_ || !has_selection(row))
        return click_result::ignored;
    grid_row_s& g = rows_[size_t(row)];
    if (!param_of(g))
        return click_result::ignored;
    // A stored table's orders describe what the processor holds, and any change of selection makes
    // them stale, so the orders and the stored mark both go.
    if (table_stored_) {
        clear_orders();
        table_stored_ = 0;
    }
    click_result result = click_result::selected;
    if (g.selected) {
        // selected is cleared before address_is_new, so the test sees only the other rows; the
        // count drops only when no other selected row shares the key.
        g.selected = 0;
        if (address_is_new(g.param_row) && address_count_ > 0)
            --address_count_;
        result = click_result::unselected;
    } else if (!address_is_new(g.param_row)) {
        g.selected = 1;
    } else if (address_count_ >= kMaxThirdPartyAddresses) {
        // At the limit a new key is refused: the row stays unselected, yet row_changed and
        // state_changed still go out.
        result = click_result::exceeded;
    } else {
        ++address_count_;
        g.selected = 1;
    }
    emit row_changed(row);
    emit state_changed();
    return result;
}

// Gives every selected row with this key the same order and writes the key's address into the
// block word after the header. Past the limit the key is skipped and counter stays as it is.
void ThirdPartyTable::assign_order(const address_key_s& key, int& counter)
{
    if (counter >= kMaxThirdPartyAddresses)
        return;
    for (const grid_row_s& g : rows_) {
        parameterlist* p = g.has_record && g.selected ? param_of(g) : nullptr;
        if (p && key_of(*p) == key)
            p->third_party_order = counter;
    }
    store_block_[size_t(kThirdPartyHeaderWords + counter)] = key.address;
    ++counter;
}

// Returns an empty array when nothing is selected or a store is under way. Otherwise it numbers
// the distinct keys (DSP words first), fills the header and the closing check code, marks the
// table as storing, and returns the words as bytes.
QByteArray ThirdPartyTable::begin_store()
{
    if (address_count_ == 0 || storing_)
        return {};
    // Orders are reset first so that the -1 test below meets each key only once: assign_order
    // marks every row sharing a key.
    for (const grid_row_s& g : rows_)
        if (parameterlist* p = g.has_record ? param_of(g) : nullptr)
            p->third_party_order = -1;
    std::fill(store_block_.begin(), store_block_.end(), 0);
    int counter = 0;
    // DSP words first, then MCU addresses, each from the top of the grid.
    for (const bool dsp : {true, false}) {
        for (const grid_row_s& g : rows_) {
            const parameterlist* p = g.has_record && g.selected ? param_of(g) : nullptr;
            // A row keyed by its DSP word got its order in the first pass, so the MCU pass takes
            // only rows with no DSP address. A row with neither address gets no order.
            if (p && (dsp ? p->dsp_address != 0 : p->mcu_address != 0) && p->third_party_order == -1)
                assign_order(key_of(*p), counter);
        }
        if (dsp)
            store_block_[19] = static_cast<uint16_t>(kThirdPartyFirstAddress + 2 * counter);
    }
    const int n = counter;
    // Unselected rows show their cleared order, and selected ones show the number just given.
    for (int row = 1; row < row_count(); ++row)
        if (rows_[size_t(row)].has_record)
            show_order(row);

    // An empty draw_check_code leaves the check code at 0.
    check_code_ = draw_check_code ? draw_check_code() : 0;
    store_block_[0] = 0;
    // Word 1 grows by two for each address: 3 addresses give 2 * 3 + 38 = 44.
    store_block_[1] = static_cast<uint16_t>(2 * n + 38);
    const QByteArray name = copy_file_name_padded(platform::path_bytes(context_.current_file_name));
    // Two name bytes per word with the first byte low, which reads 2 * kThirdPartyNameWords bytes
    // of the padded name.
    for (int k = 0; k < kThirdPartyNameWords; ++k)
        store_block_[size_t(2 + k)] = static_cast<uint16_t>(uint8_t(name[2 * k]) | (uint8_t(name[2 * k + 1]) << 8));
    store_block_[17] = check_code_;
    store_block_[18] = kThirdPartyFirstAddress;
    // The check code also follows the last address and closes the block.
    store_block_[size_t(kThirdPartyHeaderWords + n)] = check_code_;

    QByteArray block;
    // The header words, n addresses and the closing check code.
    const int words = n + kThirdPartyHeaderWords + 1;
    block.reserve(2 * words);
    for (int i = 0; i < words; ++i) {
        const uint16_t w = store_block_[size_t(i)];
        // Logs each word next to its address, counted from kThirdPartyBase at two bytes per word.
        platform::debug_log(QString::fromLatin1(hex(kThirdPartyBase + 2 * i, 4) + " = " + hex(w, 4)),
                            platform::DebugChannel::DebugView1);
        // Low byte first: 0x1234 goes out as 0x34, 0x12.
        block.append(char(w & 0xFF));
        block.append(char(w >> 8));
    }
    storing_ = true;
    store_stale_ = false;
    set_progress(third_party_text::storing, true);
    return block;
}

// Takes the store's result code. Code 0 for the selection still shown keeps the orders and marks
// the table stored. Every other case clears the orders and shows a text: 1 can't connect, 2
// disconnected, 4 the refusal passed in, anything else (3 included) internal_failure. A stale 0
// only clears the text.
void ThirdPartyTable::store_result(int code, const QString& refusal)
{
    // A result that describes no selection of this grid (none stored, or refilled since).
    const bool stale = !storing_ || store_stale_;
    storing_ = false;
    store_stale_ = false;
    if (code == 0 && !stale) {
        table_stored_ = 1;
        set_progress({}, false);
        return;
    }
    table_stored_ = 0;
    clear_orders();
    switch (code) {
    case 0: set_progress({}, false); break;
    case 1: set_progress(third_party_text::no_connection(), true); break;
    case 2: set_progress(third_party_text::disconnected, true); break;
    case 4: set_progress(refusal, true); break;
    default: set_progress(third_party_text::internal_failure, true); break;
    }
}

void ThirdPartyTable::set_progress(const QString& text, bool blinking)
{
    progress_ = text;
    blinking_ = blinking;
    emit state_changed();
}

// Text export: a file name line and a check code line, then title blocks and one fixed-width line
// per data row. The Select column shows "Yes" for a selected row and is all NUL bytes otherwise.
QByteArray ThirdPartyTable::export_bytes() const
{
    QByteArray out;
    out += "Machine filename: " + platform::path_bytes(context_.current_file_name) + kLineEnd;
    out += "check code: 0x" + hex(check_code_, 4) + kLineEnd;
    put_title_block(out);
    for (int row = 1; row < row_count(); ++row) {
        // Repeats the headings before each row whose index is a multiple of
        // kThirdPartyExportRowsPerBlock.
        if (row % kThirdPartyExportRowsPerBlock == 0)
            put_title_block(out);
        const grid_row_s& g = rows_[size_t(row)];
        for (int c = 0; c < kThirdPartyColumns; ++c) {
            const QByteArray text = c == kThirdPartySelectColumn
                                        ? (g.has_record && g.selected ? QByteArrayLiteral("Yes") : QByteArray())
                                        : cell(row, c);
            put_field(out, text, kThirdPartyFieldWidths[size_t(c)]);
        }
        out += kLineEnd;
    }
    return out;
}

// The selection is saved only as one flag per row with a record, in grid order; load_section
// matches it back by position.
third_party_state_s ThirdPartyTable::section_state() const
{
    third_party_state_s s;
    s.stored = table_stored_;
    s.address_count = address_count_;
    s.check_code = check_code_;
    for (const grid_row_s& g : rows_)
        if (g.has_record)
            s.selected.push_back(g.selected);
    return s;
}

// Refills the grid and puts back a saved selection only when it fits: the same number of
// selectable rows and at most kMaxThirdPartyAddresses keys. Otherwise the selection and the stored
// mark are dropped, with a log line.
void ThirdPartyTable::load_section(const ThirdPartyDesignFacts* facts, const third_party_state_s& state)
{
    // The refill resets the orders the reader put into the rows.
    std::vector<int32_t> orders;
    // Orders are kept by parameter index, which fill_table uses as param_row, so each can go back
    // into its row.
    orders.reserve(size_t(context_.row_count()));
    for (const parameterlist& r : context_.parameter_table)
        orders.push_back(r.third_party_order);
    fill_table(facts);
    table_stored_ = state.stored ? 1 : 0;
    check_code_ = state.check_code;

    std::vector<int> records;
    for (int row = 1; row < row_count(); ++row)
        if (rows_[size_t(row)].has_record)
            records.push_back(row);
    // A count mismatch means the design's selectable rows differ from the document's, so positions
    // cannot be matched.
    bool keep = records.size() == state.selected.size();
    if (!keep && !state.selected.empty())
        platform::debug_log(QStringLiteral("3rd Party Control: %1 selections in the document for %2 selectable rows; "
                                           "selection dropped")
                                .arg(state.selected.size())
                                .arg(records.size()));
    if (keep) {
        for (size_t i = 0; i < records.size(); ++i)
            rows_[size_t(records[i])].selected = state.selected[i] ? 1 : 0;
        // Keys are known only once the flags are applied, so the limit is checked afterwards, and
        // all selections are undone if it is exceeded.
        if (count_addresses() > kMaxThirdPartyAddresses) {
            platform::debug_log(QStringLiteral("3rd Party Control: %1 addresses selected in the document (at most %2); "
                                               "selection dropped")
                                    .arg(count_addresses())
                                    .arg(kMaxThirdPartyAddresses));
            for (int row : records)
                rows_[size_t(row)].selected = 0;
            keep = false;
        }
    }
    if (keep) {
        for (int row : records) {
            grid_row_s& g = rows_[size_t(row)];
            if (parameterlist* p = param_of(g))
                p->third_party_order = orders[size_t(g.param_row)];
            show_order(row);
        }
    } else {
        table_stored_ = 0;
    }
    // Recomputed rather than read from the document; a saved count that differs is only logged.
    address_count_ = count_addresses();
    if (keep && address_count_ != state.address_count)
        platform::debug_log(QStringLiteral("3rd Party Control: address count %1 in the document, %2 selected")
                                .arg(state.address_count)
                                .arg(address_count_));
    emit grid_changed();
    emit state_changed();
}

// Remaps each record through map; a negative result means the parameter row is gone. Such a grid
// row keeps its text but loses its record and selection, and the address count is then recomputed.
void ThirdPartyTable::follow_rows_moved(const RowMap& map)
{
    bool changed = false;
    for (int row = 1; row < row_count(); ++row) {
        grid_row_s& g = rows_[size_t(row)];
        if (!g.has_record)
            continue;
        g.param_row = map(g.param_row);
        if (g.param_row >= 0)
            continue;
        // Its parameter went with its module: the row stays as text, without a record.
        g.has_record = false;
        g.selected = 0;
        changed = true;
        emit row_changed(row);
    }
    if (changed) {
        address_count_ = count_addresses();
        emit state_changed();
    }
}
