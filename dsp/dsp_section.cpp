#include "dsp/dsp_section.h"

#include "platform/binio.h"

#include <QSet>
#include <cstring>

using namespace platform;

namespace {

void put_f64le(QByteArray& out, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    put_u32le(out, static_cast<uint32_t>(u));
    put_u32le(out, static_cast<uint32_t>(u >> 32));
}

void put_text(QByteArray& out, const QByteArray& text)
{
    put_u32le(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

uint32_t stored_units(uint32_t next_free, uint32_t base) { return next_free - base + 1; }

void write_dsp_pool(QByteArray& out, const dsp_pool_record_s& pool, const dsp_pool_layout_s& layout)
{
    put_u32le(out, pool.next_free);
    const uint32_t n = stored_units(pool.next_free, layout.base);
    for (uint32_t i = 0; i < n; ++i) put_u16le(out, i < pool.data.size() ? pool.data[i] : 0);
    for (uint32_t i = 0; i < n; ++i) put_u16le(out, i < pool.mask.size() ? pool.mask[i] : 0);
}

void write_mcu_pool(QByteArray& out, const mcu_pool_record_s& pool, const dsp_pool_layout_s& layout)
{
    put_u32le(out, pool.next_free);
    const uint32_t n = stored_units(pool.next_free, layout.base);
    for (uint32_t i = 0; i < n; ++i) put_u8(out, i < pool.data.size() ? pool.data[i] : 0);
    for (uint32_t i = 0; i < n; ++i) put_u8(out, i < pool.mask.size() ? pool.mask[i] : 0);
}

void write_tables(QByteArray& out, const dsp_tables_record_s& t)
{
    for (const auto& u : t.usage) {
        put_f32le(out, u.load);
        put_u32le(out, u.lines);
    }
    for (int b = 0; b < kDocHashBuckets; ++b) {
        const auto& bucket = t.dsp_hash[b];
        if (bucket.empty()) continue;
        put_u32le(out, static_cast<uint32_t>(b));
        put_u32le(out, static_cast<uint32_t>(bucket.size()));
        for (const auto& e : bucket) {
            put_u16le(out, e.address);
            put_i32le(out, e.row);
            put_u32le(out, e.spare);
            put_u16le(out, e.value_bits);
            put_u16le(out, e.mask);
            put_u8(out, e.display_queued);
            put_u8(out, e.variable);
            put_u8(out, e.shift);
        }
    }
    put_u32le(out, kHashEndMark);
    for (int b = 0; b < kDocHashBuckets; ++b) {
        const auto& bucket = t.mcu_hash[b];
        if (bucket.empty()) continue;
        put_u32le(out, static_cast<uint32_t>(b));
        put_u32le(out, static_cast<uint32_t>(bucket.size()));
        for (const auto& e : bucket) {
            put_u16le(out, e.address);
            put_i32le(out, e.row);
            put_u8(out, e.spare);
            put_f32le(out, e.scale);
        }
    }
    put_u32le(out, kHashEndMark);
    for (uint32_t v : t.external_input_items) put_u32le(out, v);
    for (uint32_t v : t.led_items) put_u32le(out, v);
    put_u16le(out, t.ttl_input_block);
    for (int d = 0; d < 2; ++d) {
        put_u32le(out, t.line_next_free[d]);
        for (int p = 0; p < 3; ++p) write_dsp_pool(out, t.dsp_pools[d][p], kDspTablePools[d][p]);
    }
    for (int p = 0; p < 4; ++p) write_mcu_pool(out, t.mcu_pools[p], kMcuPools[p]);
}

const char* const kDspPoolNames[3] = {"cmd_rt", "cmd_nrt", "param"};
const char* const kMcuPoolNames[4] = {"sysinfo", "cmd_list", "param", "display"};

bool read_next_free(doc_reader& in, uint32_t& next_free, const dsp_pool_layout_s& layout, const QString& name)
{
    const qsizetype at = in.pos();
    if (!in.u32(next_free, "a pool's next-free address")) return false;
    if (next_free < layout.base || next_free - layout.base > layout.size)
        return in.fail_at(at, QStringLiteral("%1 pool: next-free address 0x%2 lies outside the pool")
                                  .arg(name)
                                  .arg(next_free, 0, 16));
    return true;
}

bool read_dsp_pool(doc_reader& in, dsp_pool_record_s& pool, const dsp_pool_layout_s& layout, const QString& name)
{
    if (!read_next_free(in, pool.next_free, layout, name)) return false;
    const uint32_t n = stored_units(pool.next_free, layout.base);
    if (in.remaining() < qsizetype(n) * 4)
        return in.fail(QStringLiteral("%1 pool: %2 words are cut off by the end of the file").arg(name).arg(n));
    pool.data.resize(n);
    pool.mask.resize(n);
    for (uint32_t i = 0; i < n; ++i) in.u16(pool.data[i], "pool data");
    for (uint32_t i = 0; i < n; ++i) in.u16(pool.mask[i], "pool mask");
    return in.ok();
}

bool read_mcu_pool(doc_reader& in, mcu_pool_record_s& pool, const dsp_pool_layout_s& layout, const QString& name)
{
    if (!read_next_free(in, pool.next_free, layout, name)) return false;
    const uint32_t n = stored_units(pool.next_free, layout.base);
    if (in.remaining() < qsizetype(n) * 2)
        return in.fail(QStringLiteral("%1 pool: %2 bytes are cut off by the end of the file").arg(name).arg(n));
    pool.data.resize(n);
    pool.mask.resize(n);
    for (uint32_t i = 0; i < n; ++i) in.u8(pool.data[i], "pool data");
    for (uint32_t i = 0; i < n; ++i) in.u8(pool.mask[i], "pool mask");
    return in.ok();
}

// Reads buckets until the end mark; entry_bytes is the stored size of one entry.
template <typename Entry, typename ReadEntry>
bool read_hash_table(doc_reader& in, std::array<std::vector<Entry>, kDocHashBuckets>& table, qsizetype entry_bytes,
                     const QString& name, ReadEntry read_entry)
{
    for (auto& b : table) b.clear();
    for (;;) {
        const qsizetype at = in.pos();
        uint32_t bucket = 0;
        if (!in.u32(bucket, "a hash bucket number or end mark")) return false;
        if (bucket == kHashEndMark) return true;
        if (bucket >= uint32_t(kDocHashBuckets))
            return in.fail_at(at, QStringLiteral("%1: bucket number %2 (0 to 99 allowed)").arg(name).arg(bucket));
        uint32_t n = 0;
        if (!in.count_u32(n, entry_bytes, name + QStringLiteral(" entry count"))) return false;
        for (uint32_t i = 0; i < n; ++i) {
            const qsizetype entry_at = in.pos();
            Entry e;
            if (!read_entry(e)) return false;
            if (e.address % kDocHashBuckets != bucket)
                return in.fail_at(entry_at, QStringLiteral("%1: address 0x%2 does not belong to bucket %3")
                                                .arg(name)
                                                .arg(e.address, 0, 16)
                                                .arg(bucket));
            table[bucket].push_back(e);
        }
    }
}

bool read_tables(doc_reader& in, dsp_tables_record_s& t)
{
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
                                  e.display_queued = 0;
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
        if (!read_next_free(in, t.line_next_free[d], kDspLinePool[d], dsp + QStringLiteral("line"))) return false;
        for (int p = 0; p < 3; ++p)
            if (!read_dsp_pool(in, t.dsp_pools[d][p], kDspTablePools[d][p], dsp + QLatin1String(kDspPoolNames[p])))
                return false;
    }
    for (int p = 0; p < 4; ++p)
        if (!read_mcu_pool(in, t.mcu_pools[p], kMcuPools[p], QStringLiteral("<mcu> ") + QLatin1String(kMcuPoolNames[p])))
            return false;
    return true;
}

} // namespace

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
    put_u8(out, s.compiled ? 1 : 0);
    if (s.compiled) write_tables(out, s.tables);
    put_u32le(out, s.edit_mode);
}

bool read_dsp_section(doc_reader& in, dsp_section_s& s, const dsp_section_read_options& options)
{
    in.set_section(QStringLiteral("DSP design"));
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
        if (ids.contains(m.id))
            return in.fail_at(at, QStringLiteral("module %1: id 0x%2 is used twice").arg(i).arg(m.id, 0, 16));
        ids.insert(m.id);
        if (options.known_module_type && !options.known_module_type(m.type_id))
            return in.fail_at(at, QStringLiteral("module %1 (\"%2\"): type id %3 is not in the module catalogue")
                                      .arg(i)
                                      .arg(QString::fromLatin1(m.name))
                                      .arg(m.type_id));
        uint32_t element_count = 0;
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
        w.state = 0;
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
    if (s.compiled > 1) return in.fail(QStringLiteral("compiled flag %1 (0 or 1 allowed)").arg(s.compiled));
    if (s.compiled && !read_tables(in, s.tables)) return false;
    return in.u32(s.edit_mode, "the edit mode");
}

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
                               .arg(QString::fromLatin1(e.name))
                               .arg(e.first_row)
                               .arg(row_count));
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
