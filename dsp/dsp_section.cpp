/*
 * Reads and writes the DSP design section of a document and moves it between its record form and a
 * live DspDesign. write_dsp_section and read_dsp_section mirror each other field for field:
 * modules with their element groups, wires, a compiled flag, the compiled-tables block only when
 * that flag is 1, then the edit mode. capture_dsp_section fills the record from a design and its
 * compiled tables. apply_dsp_section replays a record into an empty design, and build_dsp_design
 * does so into a new design while the open parameter rows are set aside. check_dsp_section_rows
 * runs apart, once the row count is known.
 */
#include "dsp/dsp_section.h"

#include "core/design_context.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "platform/binio.h"
#include "platform/text8.h"

#include <algorithm>

#include <QSet>
#include <cstring>

using namespace platform;

namespace {

// The double's bit pattern is written low 32 bits first, so its 8 bytes come out in little-endian
// order like the other fields.
void put_f64le(QByteArray& out, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    put_u32le(out, static_cast<uint32_t>(u));
    put_u32le(out, static_cast<uint32_t>(u >> 32));
}

// Length-prefixed text: a u32 byte count, then the bytes with no terminator.
void put_text(QByteArray& out, const QByteArray& text)
{
    put_u32le(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

// Units from the base through next_free inclusive: base 0x100 with next_free 0x103 stores 4 units,
// and next_free at the base still stores 1.
uint32_t stored_units(uint32_t next_free, uint32_t base) { return next_free - base + 1; }

// The units of the pool records: 16-bit words (DSP pools) and bytes (MCU pools).
void put_unit(QByteArray& out, uint16_t v) { put_u16le(out, v); }
// These overloads are chosen by the record's unit type, so the pool templates below write and read
// 16-bit DSP words and MCU bytes with one body.
void put_unit(QByteArray& out, uint8_t v) { put_u8(out, v); }
bool read_unit(DocReader& in, uint16_t& v, const char* what) { return in.u16(v, what); }
bool read_unit(DocReader& in, uint8_t& v, const char* what) { return in.u8(v, what); }

// A pool record (dsp_pool_record_s or mcu_pool_record_s): next-free, then the stored units of
// data and of mask, missing ones as zeros.
template <typename PoolRecord>
void write_pool(QByteArray& out, const PoolRecord& pool, const dsp_pool_layout_s& layout)
{
    put_u32le(out, pool.next_free);
    const uint32_t n = stored_units(pool.next_free, layout.base);
    using unit = typename decltype(pool.data)::value_type;
    // A record with fewer units than next_free implies is padded with zeros, so the stored size
    // follows next_free alone and the reader can work it out.
    for (uint32_t i = 0; i < n; ++i) put_unit(out, i < pool.data.size() ? pool.data[i] : unit(0));
    for (uint32_t i = 0; i < n; ++i) put_unit(out, i < pool.mask.size() ? pool.mask[i] : unit(0));
}

// The non-empty buckets (number, entry count, entries), then the end mark.
template <typename Entry, typename WriteEntry>
void write_hash_table(QByteArray& out, const std::array<std::vector<Entry>, kDocHashBuckets>& table,
                      WriteEntry write_entry)
{
    // Only non-empty buckets are written, each under its own number, so the reader needs no bucket
    // count and stops at kHashEndMark.
    for (int b = 0; b < kDocHashBuckets; ++b) {
        const auto& bucket = table[b];
        if (bucket.empty()) continue;
        put_u32le(out, static_cast<uint32_t>(b));
        put_u32le(out, static_cast<uint32_t>(bucket.size()));
        for (const auto& e : bucket) write_entry(e);
    }
    put_u32le(out, kHashEndMark);
}

void write_tables(QByteArray& out, const dsp_tables_record_s& t)
{
    // The field order here is the file format; read_tables reads the same fields in the same
    // order.
    for (const auto& u : t.usage) {
        put_f32le(out, u.load);
        put_u32le(out, u.lines);
    }
    write_hash_table(out, t.dsp_hash, [&](const dsp_hash_record_s& e) {
        put_u16le(out, e.address);
        put_i32le(out, e.row);
        put_u32le(out, e.spare);
        put_u16le(out, e.value_bits);
        put_u16le(out, e.mask);
        put_u8(out, e.display_queued);
        put_u8(out, e.variable);
        put_u8(out, e.shift);
    });
    write_hash_table(out, t.mcu_hash, [&](const mcu_hash_record_s& e) {
        put_u16le(out, e.address);
        put_i32le(out, e.row);
        put_u8(out, e.spare);
        put_f32le(out, e.scale);
    });
    for (uint32_t v : t.external_input_items) put_u32le(out, v);
    for (uint32_t v : t.led_items) put_u32le(out, v);
    put_u16le(out, t.ttl_input_block);
    // Per DSP, the line pool is written as its next-free address alone, with no units, ahead of
    // that DSP's three table pools.
    for (int d = 0; d < 2; ++d) {
        put_u32le(out, t.line_next_free[d]);
        for (int p = 0; p < 3; ++p) write_pool(out, t.dsp_pools[d][p], kDspTablePools[d][p]);
    }
    for (int p = 0; p < 4; ++p) write_pool(out, t.mcu_pools[p], kMcuPools[p]);
}

const char* const kDspPoolNames[3] = {"cmd_rt", "cmd_nrt", "param"};
const char* const kMcuPoolNames[4] = {"sysinfo", "cmd_list", "param", "display"};

bool read_next_free(DocReader& in, uint32_t& next_free, const dsp_pool_layout_s& layout, const QString& name)
{
    const qsizetype at = in.pos();
    if (!in.u32(next_free, "a pool's next-free address")) return false;
    // The lower bound is checked first, so next_free - base cannot wrap. With base 0x100 and size
    // 0x40, 0x0FF and 0x141 are refused and 0x140 passes.
    if (next_free < layout.base || next_free - layout.base > layout.size)
        return in.fail_at(at, QStringLiteral("%1 pool: next-free address 0x%2 lies outside the pool")
                                  .arg(name)
                                  .arg(next_free, 0, 16));
    return true;
}

// Reads what write_pool wrote; the next-free address must lie within the pool.
template <typename PoolRecord>
bool read_pool(DocReader& in, PoolRecord& pool, const dsp_pool_layout_s& layout, const QString& name)
{
    if (!read_next_free(in, pool.next_free, layout, name)) return false;
    const uint32_t n = stored_units(pool.next_free, layout.base);
    constexpr qsizetype unit_bytes = sizeof(typename decltype(pool.data)::value_type);
    // The pool's data and mask must both fit in what is left of the file before anything is
    // resized, so a next-free that overruns a short file fails here with a message.
    if (in.remaining() < qsizetype(n) * 2 * unit_bytes)
        return in.fail(QStringLiteral("%1 pool: %2 %3 are cut off by the end of the file")
                           .arg(name)
                           .arg(n)
                           .arg(unit_bytes == 2 ? QStringLiteral("words") : QStringLiteral("bytes")));
    pool.data.resize(n);
    pool.mask.resize(n);
    // Failures of single reads are not checked here; in.ok() after both loops reports them.
    for (uint32_t i = 0; i < n; ++i) read_unit(in, pool.data[i], "pool data");
    for (uint32_t i = 0; i < n; ++i) read_unit(in, pool.mask[i], "pool mask");
    return in.ok();
}

// Reads buckets until the end mark; entry_bytes is the stored size of one entry.
template <typename Entry, typename ReadEntry>
bool read_hash_table(DocReader& in, std::array<std::vector<Entry>, kDocHashBuckets>& table, qsizetype entry_bytes,
                     const QString& name, ReadEntry read_entry)
{
    // Buckets are emptied first, so a reused record holds only what this file gives.
    for (auto& b : table) b.clear();
    for (;;) {
        const qsizetype at = in.pos();
        uint32_t bucket = 0;
        if (!in.u32(bucket, "a hash bucket number or end mark")) return false;
        if (bucket == kHashEndMark) return true;
        // The bucket number is checked before its entries are read, since it indexes the table.
        if (bucket >= uint32_t(kDocHashBuckets))
            return in.fail_at(at, QStringLiteral("%1: bucket number %2 (0 to 99 allowed)").arg(name).arg(bucket));
        uint32_t n = 0;
        if (!in.count_u32(n, entry_bytes, name + QStringLiteral(" entry count"))) return false;
        for (uint32_t i = 0; i < n; ++i) {
            const qsizetype entry_at = in.pos();
            Entry e;
            if (!read_entry(e)) return false;
            // Each entry must sit in the bucket its address falls in (address modulo
            // kDocHashBuckets).
            if (e.address % kDocHashBuckets != bucket)
                return in.fail_at(entry_at, QStringLiteral("%1: address 0x%2 does not belong to bucket %3")
                                                .arg(name)
                                                .arg(e.address, 0, 16)
                                                .arg(bucket));
            table[bucket].push_back(e);
        }
    }
}

bool read_tables(DocReader& in, dsp_tables_record_s& t)
{
    // Starting from empty() gives every field its default, so nothing from an earlier record
    // survives.
    t = dsp_tables_record_s::empty();
    for (auto& u : t.usage) {
        if (!in.f32(u.load, "the DSP load estimate") || !in.u32(u.lines, "the DSP line count")) return false;
    }
    bool ok = read_hash_table(in, t.dsp_hash, kDspHashEntryBytes, QStringLiteral("DSP hash table"),
                              [&](dsp_hash_record_s& e) {
                                  in.u16(e.address, "a DSP hash entry");
                                  in.i32(e.row, "a DSP hash entry");
                                  in.u32(e.spare, "a DSP hash entry");
                                  in.u16(e.value_bits, "a DSP hash entry");
                                  in.u16(e.mask, "a DSP hash entry");
                                  in.u8(e.display_queued, "a DSP hash entry");
                                  in.u8(e.variable, "a DSP hash entry");
                                  in.u8(e.shift, "a DSP hash entry");
                                  // The display-queued byte is read to keep the place in the file
                                  // and is then cleared, so a loaded entry starts with nothing
                                  // queued.
                                  e.display_queued = 0;
                                  // Bit positions above 15 do not fit a 16-bit word and are
                                  // refused.
                                  if (in.ok() && e.shift > 15)
                                      return in.fail(QStringLiteral("DSP hash table: bit position %1").arg(e.shift));
                                  return in.ok();
                              });
    if (!ok) return false;
    ok = read_hash_table(in, t.mcu_hash, kMcuHashEntryBytes, QStringLiteral("MCU hash table"),
                         [&](mcu_hash_record_s& e) {
                             in.u16(e.address, "an MCU hash entry");
                             in.i32(e.row, "an MCU hash entry");
                             in.u8(e.spare, "an MCU hash entry");
                             in.f32(e.scale, "an MCU hash entry");
                             // The MCU spare byte is likewise set to 0 after it is read.
                             e.spare = 0;
                             return in.ok();
                         });
    if (!ok) return false;
    for (uint32_t& v : t.external_input_items) in.u32(v, "the external-input items");
    for (uint32_t& v : t.led_items) in.u32(v, "the LED items");
    in.u16(t.ttl_input_block, "the TTL-input block address");
    if (!in.ok()) return false;
    for (int d = 0; d < 2; ++d) {
        const QString dsp = QStringLiteral("<dsp%1>").arg(d);
        // write_tables writes the line next-free as a plain u32, but reading checks it against the
        // DSP's line pool range.
        if (!read_next_free(in, t.line_next_free[d], kDspLinePool[d], dsp + QStringLiteral("line"))) return false;
        for (int p = 0; p < 3; ++p)
            if (!read_pool(in, t.dsp_pools[d][p], kDspTablePools[d][p], dsp + QLatin1String(kDspPoolNames[p])))
                return false;
    }
    for (int p = 0; p < 4; ++p)
        if (!read_pool(in, t.mcu_pools[p], kMcuPools[p], QStringLiteral("<mcu> ") + QLatin1String(kMcuPoolNames[p])))
            return false;
    return true;
}

} // namespace

// Each pool starts with next_free at its base, which by stored_units stores exactly one unit, and
// it holds that one unit of data and of mask.
dsp_tables_record_s dsp_tables_record_s::empty()
{
    dsp_tables_record_s t;
    for (int d = 0; d < 2; ++d) {
        t.line_next_free[d] = kDspLinePool[d].base;
        for (int p = 0; p < 3; ++p) {
            t.dsp_pools[d][p].next_free = kDspTablePools[d][p].base;
            t.dsp_pools[d][p].data.assign(1, 0);
            t.dsp_pools[d][p].mask.assign(1, 0x0101);
        }
    }
    for (int p = 0; p < 4; ++p) {
        t.mcu_pools[p].next_free = kMcuPools[p].base;
        t.mcu_pools[p].data.assign(1, 0);
        t.mcu_pools[p].mask.assign(1, 0x01);
    }
    return t;
}

void write_dsp_section(QByteArray& out, const dsp_section_s& s)
{
    // Each count goes before its records, so the reader can size the list before reading it.
    put_u32le(out, static_cast<uint32_t>(s.modules.size()));
    for (const auto& m : s.modules) {
        put_u32le(out, m.id);
        put_text(out, m.name);
        put_u32le(out, m.type_id);
        put_i32le(out, m.x);
        put_i32le(out, m.y);
        put_u32le(out, static_cast<uint32_t>(m.elements.size()));
        for (const auto& e : m.elements) {
            put_u32le(out, e.first_row);
            put_text(out, e.name);
        }
    }
    put_u32le(out, static_cast<uint32_t>(s.wires.size()));
    for (const auto& w : s.wires) {
        put_u32le(out, w.destination_id);
        put_u32le(out, w.destination_input);
        put_u32le(out, w.source_id);
        put_u32le(out, w.source_output);
        put_i32le(out, w.start_x);
        put_i32le(out, w.start_y);
        put_i32le(out, w.end_x);
        put_i32le(out, w.end_y);
        put_f64le(out, w.slope);
        put_f64le(out, w.inverse_slope);
        put_u8(out, w.state);
        put_u8(out, w.pin_type);
        put_u8(out, w.in_loop);
        put_u8(out, w.active);
        put_u32le(out, w.line_address);
    }
    // The compiled flag is one byte of 0 or 1; the tables block follows only when it is 1, and the
    // edit mode then ends the section.
    put_u8(out, s.compiled ? 1 : 0);
    if (s.compiled) write_tables(out, s.tables);
    put_u32le(out, s.edit_mode);
}

bool read_dsp_section(DocReader& in, dsp_section_s& s, const dsp_section_read_options_s& options)
{
    in.set_section(QStringLiteral("DSP design"));
    // The record is reset first, so a failed read leaves a section holding only what was read
    // before the failure.
    s = dsp_section_s{};
    // Smallest module record: id, name length, type id, x, y, element count.
    constexpr qsizetype kMinModuleBytes = 24;
    uint32_t module_count = 0;
    if (!in.count_u32(module_count, kMinModuleBytes, QStringLiteral("module count"))) return false;
    QSet<uint32_t> ids;
    s.modules.reserve(module_count);
    for (uint32_t i = 0; i < module_count; ++i) {
        dsp_module_record_s m;
        const qsizetype at = in.pos();
        in.u32(m.id, "a module id");
        in.text(m.name, kMaxModuleNameBytes, QStringLiteral("module %1: the type name").arg(i));
        in.u32(m.type_id, "a module's type id");
        in.i32(m.x, "a module's position");
        in.i32(m.y, "a module's position");
        if (!in.ok()) return false;
        // Ids must be unique because wires name their modules by id.
        if (ids.contains(m.id))
            return in.fail_at(at, QStringLiteral("module %1: id 0x%2 is used twice").arg(i).arg(m.id, 0, 16));
        ids.insert(m.id);
        // The catalogue check runs only when the caller supplies known_module_type.
        if (options.known_module_type && !options.known_module_type(m.type_id))
            return in.fail_at(at, QStringLiteral("module %1 (\"%2\"): type id %3 is not in the module catalogue")
                                      .arg(i)
                                      .arg(platform::from_8bit(m.name))
                                      .arg(m.type_id));
        uint32_t element_count = 0;
        // 8 bytes is the smallest element record: its first row and its name length.
        if (!in.count_u32(element_count, 8, QStringLiteral("element count of module %1").arg(i))) return false;
        m.elements.resize(element_count);
        for (auto& e : m.elements) {
            in.u32(e.first_row, "an element group's first row");
            if (!in.text(e.name, kMaxElementNameBytes, QStringLiteral("module %1: an element name").arg(i)))
                return false;
        }
        s.modules.push_back(std::move(m));
    }
    uint32_t wire_count = 0;
    if (!in.count_u32(wire_count, kWireRecordBytes, QStringLiteral("wire count"))) return false;
    s.wires.resize(wire_count);
    for (uint32_t i = 0; i < wire_count; ++i) {
        auto& w = s.wires[i];
        const qsizetype at = in.pos();
        in.u32(w.destination_id, "a wire");
        in.u32(w.destination_input, "a wire");
        in.u32(w.source_id, "a wire");
        in.u32(w.source_output, "a wire");
        in.i32(w.start_x, "a wire");
        in.i32(w.start_y, "a wire");
        in.i32(w.end_x, "a wire");
        in.i32(w.end_y, "a wire");
        in.f64(w.slope, "a wire");
        in.f64(w.inverse_slope, "a wire");
        in.u8(w.state, "a wire");
        in.u8(w.pin_type, "a wire");
        in.u8(w.in_loop, "a wire");
        in.u8(w.active, "a wire");
        in.u32(w.line_address, "a wire");
        if (!in.ok()) return false;
        // A wire's selection state is not taken from the file.
        w.state = 0;
        // Both end ids must name a module read above. The pin numbers are only range-checked here;
        // apply_dsp_section checks them against the modules' real pin counts.
        if (!ids.contains(w.destination_id) || !ids.contains(w.source_id))
            return in.fail_at(at, QStringLiteral("wire %1 joins a module that the file does not hold").arg(i));
        if (w.destination_input >= kModulePins || w.source_output >= kModulePins)
            return in.fail_at(at, QStringLiteral("wire %1: pin %2/%3 (at most 63)")
                                      .arg(i)
                                      .arg(w.source_output)
                                      .arg(w.destination_input));
    }
    in.u8(s.compiled, "the compiled flag");
    if (!in.ok()) return false;
    // Any other flag value is refused rather than read as true.
    if (s.compiled > 1) return in.fail(QStringLiteral("compiled flag %1 (0 or 1 allowed)").arg(s.compiled));
    if (s.compiled && !read_tables(in, s.tables)) return false;
    // The edit mode is read unchecked; apply_dsp_section turns any value other than kEditModeEdit
    // into wire mode.
    return in.u32(s.edit_mode, "the edit mode");
}

// Checks the rows a section names against the parameter table's row count, which read_dsp_section
// does not know. It checks each element group's first row and, when the section is compiled, the
// rows of DSP hash entries marked variable and of every MCU hash entry. The first bad one fills
// reason (when given) and returns false.
bool check_dsp_section_rows(const dsp_section_s& s, int32_t row_count, QString* reason)
{
    const auto bad = [&](const QString& text) {
        if (reason) *reason = text;
        return false;
    };
    for (const auto& m : s.modules)
        for (const auto& e : m.elements)
            if (e.first_row >= uint32_t(row_count))
                return bad(QStringLiteral("module 0x%1: element \"%2\" starts at row %3 of %4")
                               .arg(m.id, 0, 16)
                               .arg(platform::from_8bit(e.name))
                               .arg(e.first_row)
                               .arg(row_count));
    // Without compiled tables there are no hash entries to check.
    if (!s.compiled) return true;
    for (const auto& bucket : s.tables.dsp_hash)
        for (const auto& e : bucket)
            if (e.variable && (e.row < 0 || e.row >= row_count))
                return bad(QStringLiteral("DSP hash entry 0x%1 names row %2 of %3").arg(e.address, 0, 16).arg(e.row).arg(row_count));
    for (const auto& bucket : s.tables.mcu_hash)
        for (const auto& e : bucket)
            if (e.row < 0 || e.row >= row_count)
                return bad(QStringLiteral("MCU hash entry 0x%1 names row %2 of %3").arg(e.address, 0, 16).arg(e.row).arg(row_count));
    return true;
}

// ---- The design model ------------------------------------------------------------------------

namespace {

// One unit of a segment's data or mask, as the records hold it.
uint16_t segment_unit(const table_segment_s& seg, uint32_t i, bool mask, uint16_t)
{
    // The unnamed last parameter only picks the overload by unit type: DSP pools give 16-bit words
    // through mask_word and data_word, and MCU pools give single bytes.
    return mask ? seg.mask_word(i) : seg.data_word(i);
}
uint8_t segment_unit(const table_segment_s& seg, uint32_t i, bool mask, uint8_t)
{
    return mask ? seg.mask[i] : seg.data[i];
}
void set_segment_unit(table_segment_s& seg, uint32_t i, uint16_t data, uint16_t mask)
{
    seg.set_data_word(i, data);
    seg.set_mask_word(i, mask);
}
void set_segment_unit(table_segment_s& seg, uint32_t i, uint8_t data, uint8_t mask)
{
    seg.data[i] = data;
    seg.mask[i] = mask;
}

// The record of a pool's first segment: its next-free and the units it stores.
template <typename PoolRecord>
void capture_pool(const memory_pool_s& pool, PoolRecord& rec, const dsp_pool_layout_s& layout)
{
    using unit = typename decltype(rec.data)::value_type;
    // Only the pool's first segment is recorded.
    const table_segment_s* seg = pool.first();
    rec = PoolRecord{};
    rec.next_free = seg ? seg->next_free : layout.base;
    // Without a segment, the record has next_free at the base and no units; write_pool then writes
    // one zero unit each of data and mask.
    if (!seg || rec.next_free < layout.base) return;
    // Units are clipped to the segment's size, or to none when it holds no arrays. For example,
    // next_free at base+9 asks for 10 units, a segment of 4 gives 4, and write_pool pads the other
    // 6 of data and of mask with zeros.
    const uint32_t n = std::min<uint32_t>(stored_units(rec.next_free, layout.base), seg->has_arrays() ? seg->size : 0);
    for (uint32_t i = 0; i < n; ++i) {
        rec.data.push_back(segment_unit(*seg, i, false, unit()));
        rec.mask.push_back(segment_unit(*seg, i, true, unit()));
    }
}

// Puts a record into a pool's first segment (units past the segment are left out).
template <typename PoolRecord>
void apply_pool(memory_pool_s& pool, const PoolRecord& rec)
{
    using unit = typename decltype(rec.data)::value_type;
    table_segment_s* seg = pool.first();
    if (!seg) return;
    // next_free is set even on a segment without arrays, which then takes no units.
    seg->next_free = rec.next_free;
    if (!seg->has_arrays()) return;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(rec.data.size()), seg->size);
    // Units past the record's mask become 0, and data units past the segment's size are dropped.
    for (uint32_t i = 0; i < n; ++i) set_segment_unit(*seg, i, rec.data[i], i < rec.mask.size() ? rec.mask[i] : unit(0));
}

// The three DSP table pools in cmd_rt, cmd_nrt, param order, matching kDspPoolNames and
// kDspTablePools by index; the MCU pools below follow kMcuPoolNames the same way.
std::array<const memory_pool_s*, 3> table_pools(const design_pools_s::dsp_set_s& d) { return {&d.cmd_rt, &d.cmd_nrt, &d.param}; }
std::array<memory_pool_s*, 3> table_pools(design_pools_s::dsp_set_s& d) { return {&d.cmd_rt, &d.cmd_nrt, &d.param}; }
std::array<const memory_pool_s*, 4> mcu_pools(const design_pools_s& p)
{
    return {&p.mcu_sysinfo, &p.mcu_cmd_list, &p.mcu_param, &p.mcu_display};
}
std::array<memory_pool_s*, 4> mcu_pools(design_pools_s& p) { return {&p.mcu_sysinfo, &p.mcu_cmd_list, &p.mcu_param, &p.mcu_display}; }

// The compiled-tables block of a design's tables and estimate.
dsp_tables_record_s tables_record(const CompiledTables& tables, const std::array<dsp_usage_s, 2>& usage)
{
    // Built on empty(), then each part is overwritten from the tables.
    dsp_tables_record_s t = dsp_tables_record_s::empty();
    for (int d = 0; d < 2; ++d) t.usage[d] = {usage[d].load, usage[d].lines};
    for (int b = 0; b < kDocHashBuckets; ++b) {
        // Addresses are cut to the 16 bits the record stores.
        for (const auto& e : tables.hash.dsp[b])
            t.dsp_hash[b].push_back({static_cast<uint16_t>(e.address), e.row, e.spare, e.value_bits, e.mask,
                                     e.display_queued, e.variable, e.shift});
        for (const auto& e : tables.hash.mcu[b])
            t.mcu_hash[b].push_back({static_cast<uint16_t>(e.address), e.row, e.spare, e.scale});
    }
    t.external_input_items = tables.external_input_items;
    t.led_items = tables.led_items;
    t.ttl_input_block = tables.ttl_input_block_address;
    for (int d = 0; d < 2; ++d) {
        const auto& set = tables.pools.dsp[d];
        const table_segment_s* line = set.line.first();
        // Of the line pool only next_free is kept; a missing segment gives the pool's base.
        t.line_next_free[d] = line ? line->next_free : kDspLinePool[d].base;
        const auto pools = table_pools(set);
        for (int p = 0; p < 3; ++p) capture_pool(*pools[p], t.dsp_pools[d][p], kDspTablePools[d][p]);
    }
    const auto mcu = mcu_pools(tables.pools);
    for (int p = 0; p < 4; ++p) capture_pool(*mcu[p], t.mcu_pools[p], kMcuPools[p]);
    return t;
}

// A new set of compiled tables holding a read compiled-tables block (the usage stays out).
CompiledTables tables_from_record(const dsp_tables_record_s& t)
{
    // A default-constructed CompiledTables, of which only the first segment of each pool receives
    // the record's next-free and units.
    CompiledTables tables;
    for (int b = 0; b < kDocHashBuckets; ++b) {
        for (const auto& e : t.dsp_hash[b]) {
            dsp_hash_entry_s h;
            h.address = e.address;
            h.row = e.row;
            h.spare = e.spare;
            h.value_bits = e.value_bits;
            h.mask = e.mask;
            // A loaded entry starts with nothing queued for display and an MCU spare of 0, as
            // read_tables also ensures.
            h.display_queued = 0;
            h.variable = e.variable;
            h.shift = e.shift;
            tables.hash.dsp[b].push_back(h);
        }
        for (const auto& e : t.mcu_hash[b]) {
            mcu_hash_entry_s h;
            h.address = e.address;
            h.row = e.row;
            h.scale = e.scale;
            h.spare = 0;
            tables.hash.mcu[b].push_back(h);
        }
    }
    tables.external_input_items = t.external_input_items;
    tables.led_items = t.led_items;
    tables.ttl_input_block_address = t.ttl_input_block;
    for (int d = 0; d < 2; ++d) {
        auto& set = tables.pools.dsp[d];
        // The line next-free goes in only when that pool has a first segment.
        if (table_segment_s* line = set.line.first()) line->next_free = t.line_next_free[d];
        const auto pools = table_pools(set);
        for (int p = 0; p < 3; ++p) apply_pool(*pools[p], t.dsp_pools[d][p]);
    }
    const auto mcu = mcu_pools(tables.pools);
    for (int p = 0; p < 4; ++p) apply_pool(*mcu[p], t.mcu_pools[p]);
    return tables;
}

} // namespace

dsp_section_s capture_dsp_section(const DspDesign& design, bool compiled)
{
    dsp_section_s s;
    const auto& modules = design.modules();
    // Modules are written from the back of the ring to the front, as modules() lists the
    // front-most first; wires below are likewise written from the ring's back.
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        const dsp_node_s* m = *it;
        dsp_module_record_s r;
        r.id = m->id;
        r.name = m->catalogue_name;
        // A module without a type is written with type id 0.
        r.type_id = m->type ? static_cast<uint32_t>(m->type->type_id) : 0;
        r.x = m->x;
        r.y = m->y;
        for (const auto& g : m->elements) r.elements.push_back({static_cast<uint32_t>(g.first_row), g.name});
        s.modules.push_back(std::move(r));
    }
    const auto& wires = design.wires();
    for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
        const dsp_wire_s* w = *it;
        dsp_wire_record_s r;
        r.destination_id = w->destination ? w->destination->id : 0;
        r.destination_input = w->destination_input;
        r.source_id = w->source ? w->source->id : 0;
        r.source_output = w->source_output;
        r.start_x = w->start_x;
        r.start_y = w->start_y;
        r.end_x = w->end_x;
        r.end_y = w->end_y;
        r.slope = w->slope;
        r.inverse_slope = w->inverse_slope;
        r.state = w->state;
        r.pin_type = w->pin_type;
        r.in_loop = w->in_loop;
        r.active = w->active;
        r.line_address = w->line_address;
        s.wires.push_back(r);
    }
    s.compiled = compiled ? 1 : 0;
    s.edit_mode = static_cast<uint32_t>(design.mode());
    // Without compiled tables, the usage estimate is not saved either.
    if (!compiled) return s;

    s.tables = tables_record(design.tables, design.usage());
    return s;
}

bool apply_dsp_section(DspDesign& design, const dsp_section_s& s, QString* reason)
{
    const auto refuse = [&](const QString& text) {
        if (reason) *reason = text;
        return false;
    };
    // Loading goes only into an empty design, since saved ids are reused and the wire check
    // assumes no input already has a wire.
    if (design.module_count() != 0 || design.wire_count() != 0)
        return refuse(QStringLiteral("the design to load into is not empty"));
    for (size_t i = 0; i < s.modules.size(); ++i) {
        const auto& r = s.modules[i];
        QString why;
        // keep_id keeps the saved id, which the wires below look up with find_module; add_module's
        // refusal text goes into why instead of a message box.
        dsp_node_s* m = design.add_module(static_cast<int32_t>(r.type_id), r.name, true, r.id, r.x, r.y, &why);
        if (!m)
            return refuse(QStringLiteral("module %1 (\"%2\", type id %3) cannot be placed: %4")
                              .arg(QString::number(i), platform::from_8bit(r.name),
                                   QString::number(r.type_id), why));
        m->x = r.x;
        m->y = r.y;
        for (const auto& e : r.elements) m->elements.push_back({static_cast<int32_t>(e.first_row), e.name});
    }
    for (size_t i = 0; i < s.wires.size(); ++i) {
        const auto& r = s.wires[i];
        dsp_node_s* dst = design.find_module(r.destination_id);
        dsp_node_s* src = design.find_module(r.source_id);
        // Pins are checked against each module's own counts, and an input that already holds a
        // wire is refused, since an input takes one wire.
        if (!dst || !src || r.destination_input >= dst->input_count || r.source_output >= src->output_count
            || dst->inputs[r.destination_input].wire)
            return refuse(QStringLiteral("wire %1 does not fit the pins of its modules").arg(i));
        auto* w = new dsp_wire_s;
        w->destination = dst;
        w->destination_input = r.destination_input;
        w->source = src;
        w->source_output = r.source_output;
        w->start_x = r.start_x;
        w->start_y = r.start_y;
        w->end_x = r.end_x;
        w->end_y = r.end_y;
        w->pin_type = r.pin_type;
        design.commit_wire(w); // before the output's first wire, or at the back of the ring
        // The record's slopes, marks and line address are set after commit_wire, so they are what
        // the wire keeps; state is cleared so that nothing loads selected.
        w->slope = r.slope;
        w->inverse_slope = r.inverse_slope;
        w->state = 0;
        w->in_loop = r.in_loop;
        w->active = r.active;
        w->line_address = r.line_address;
    }
    if (s.compiled) {
        for (int d = 0; d < 2; ++d) design.set_usage(d, {s.tables.usage[d].load, s.tables.usage[d].lines});
        CompiledTables loaded = tables_from_record(s.tables);
        // The read tables are swapped in whole; the previous set leaves with loaded at the end of
        // this block.
        std::swap(design.tables, loaded);
        design.tables.show_dsp_table();
        design.tables.show_mcu_table();
        design.tables.show_hash_table();
    }
    // Only kEditModeEdit gives edit mode; every other stored value gives wire mode.
    design.set_mode(s.edit_mode == kEditModeEdit ? edit_mode::edit : edit_mode::wire);
    // Flags 0 leaves out kResetCompiled, so loading counts as no user edit. Its false return for a
    // loop is not passed on, and the load still succeeds.
    design.design_changed(0);
    return true;
}

std::unique_ptr<DspDesign> build_dsp_design(const design_env_s& env, const dsp_section_s& section, QString* reason)
{
    DesignContext& ctx = env.context;
    // The status flags are read before the build, since building runs design_changed, and they are
    // restored through the services afterwards.
    const uint8_t compiled = ctx.design_compiled();
    const uint8_t modified = ctx.design_modified();
    std::vector<parameterlist> open_rows;
    // The open parameter rows are swapped out while the new design is built and swapped back
    // after, so the open document's rows are untouched by the build.
    open_rows.swap(ctx.parameter_table);
    auto design = std::make_unique<DspDesign>(env);
    if (!apply_dsp_section(*design, section, reason))
        design.reset(); // its modules go with the open rows set aside
    ctx.parameter_table.swap(open_rows);
    env.services.set_compiled(compiled);
    env.services.set_modified(modified);
    // Null when apply_dsp_section refused, and reason then holds why.
    return design;
}
