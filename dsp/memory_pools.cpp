/*
 * Holds fixed-layout memory pools and writes bit fields into them. Each pool here has one segment
 * with a base, a size and a bump pointer. A segment with arrays keeps its data beside a usage mask
 * that starts at 0x01 per byte. Allocation only advances the first segment's next_free. The field
 * writers take absolute bit addresses over 16-bit words (word pools) or bytes (byte pools) and
 * update data and mask together. design_pools_s::renew lays out every DSP, shared and MCU pool
 * from pool_layout, address_hash_tables_s files entries into kHashBuckets buckets by address
 * modulo the bucket count, and the dump functions render both as hex text.
 */
#include "dsp/memory_pools.h"

#include "platform/binio.h"
#include "platform/debug_log.h"

namespace {

// Four uppercase digits of the low 16 bits: 0xabc gives "0ABC".
QString hex4(uint32_t v)
{
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QString hex2(uint32_t v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// width is capped at 8: width 3 with shift 2 gives 0x07 << 2 = 0x1C.
uint8_t field_mask8(uint32_t width, uint32_t shift)
{
    const uint8_t m = static_cast<uint8_t>(~static_cast<uint8_t>(0xFFu << (width > 8 ? 8 : width)));
    return static_cast<uint8_t>(m << shift);
}

// Uses the first segment only and sets *segment even when it fails; the test n <= size keeps size
// - n from wrapping.
uint32_t alloc_block(memory_pool_s& pool, uint32_t n, table_segment_s** segment, const char* fail_line)
{
    table_segment_s* seg = pool.first();
    if (segment)
        *segment = seg;
    // Example: size 100 with 96 used fits n = 4 (96 <= 96) but not n = 5 (96 <= 95 fails).
    if (seg && seg->next_free - seg->base <= seg->size - n && n <= seg->size) {
        // Addresses are absolute, since next_free starts at base, and count in the pool's unit.
        const uint32_t at = seg->next_free;
        seg->next_free += n;
        return at;
    }
    // On failure this only logs fail_line; callers report the error.
    platform::debug_log(QString::fromLatin1(fail_line));
    return kNoAddress;
}

} // namespace

// index is relative to the segment base; the two bytes at 2 * index are read little-endian.
uint16_t table_segment_s::data_word(uint32_t index) const
{
    return platform::get_u16le(data.data() + 2 * index);
}

uint16_t table_segment_s::mask_word(uint32_t index) const
{
    return platform::get_u16le(mask.data() + 2 * index);
}

void table_segment_s::set_data_word(uint32_t index, uint16_t v)
{
    platform::set_u16le(data.data() + 2 * index, v);
}

void table_segment_s::set_mask_word(uint32_t index, uint16_t v)
{
    platform::set_u16le(mask.data() + 2 * index, v);
}

// Makes `pool` a pool of one segment in place, its vectors' storage reused.
static void remake_pool(memory_pool_s& pool, const char* name, pool_unit unit, uint32_t base,
                        uint32_t size, bool with_arrays)
{
    if (pool.name != name)
        pool.name = name;
    pool.unit = unit;
    // Resizing to one segment keeps the front segment, so assign below can reuse its vectors'
    // capacity.
    pool.segments.resize(1);
    table_segment_s& seg = pool.segments.front();
    seg.base = base;
    seg.size = size;
    seg.next_free = base;
    seg.unit = unit;
    if (with_arrays) {
        // size counts units, so the arrays hold size × unit_bytes() bytes: data zeroed, and every
        // mask byte 0x01.
        seg.data.assign(size * seg.unit_bytes(), 0);
        seg.mask.assign(size * seg.unit_bytes(), 0x01);
    } else {
        // A pool without arrays only hands out addresses.
        seg.data.clear();
        seg.mask.clear();
    }
}

memory_pool_s make_pool(const QByteArray& name, pool_unit unit, uint32_t base, uint32_t size,
                      bool with_arrays)
{
    memory_pool_s pool;
    remake_pool(pool, name.constData(), unit, base, size, with_arrays);
    return pool;
}

// Rewinds every segment and restores the initial contents without freeing storage or changing the
// layout.
void reset_pool(memory_pool_s& pool)
{
    for (auto& seg : pool.segments) {
        seg.next_free = seg.base;
        std::fill(seg.data.begin(), seg.data.end(), 0);
        std::fill(seg.mask.begin(), seg.mask.end(), 0x01);
    }
}

// Hands out one unit from the first segment; the address is narrowed to 16 bits.
uint16_t alloc_line(memory_pool_s& pool)
{
    table_segment_s* seg = pool.first();
    if (!seg || seg->next_free - seg->base >= seg->size)
        return kNoAddress;
    return static_cast<uint16_t>(seg->next_free++);
}

// Same allocator as alloc_mcu_table; the two differ only in the line they log.
uint32_t alloc_table(memory_pool_s& pool, uint32_t n, table_segment_s** segment)
{
    return alloc_block(pool, n, segment, "dsp table address run out ");
}

uint32_t alloc_mcu_table(memory_pool_s& pool, uint32_t n, table_segment_s** segment)
{
    return alloc_block(pool, n, segment, "dsp table address run out !");
}

// width is capped at 16 and shift taken modulo 16: width 4 with shift 12 gives 0xF000.
uint16_t field_mask16(uint32_t width, uint32_t shift)
{
    if (width > 16)
        width = 16;
    const uint16_t m = static_cast<uint16_t>(~static_cast<uint16_t>(0xFFFFu << width));
    return static_cast<uint16_t>(m << (shift & 15));
}

// Replaces `width` bits at an absolute bit address in a word pool: 0x1003 × 16 + 4 with width 4
// covers bits 4-7 of word 0x1003. The field's mask bits are set when usage_bit is odd and cleared
// when it is even.
void set_table(table_segment_s& seg, uint32_t bit_address, uint32_t width, uint32_t value,
               uint32_t usage_bit)
{
    const uint32_t shift = bit_address % 16;
    const uint32_t word = bit_address / 16;
    const uint16_t fmask = field_mask16(width, shift);
    // Bits of value beyond the field are dropped by the mask.
    const uint16_t bits = static_cast<uint16_t>((value << shift) & fmask);
    const uint32_t usage = usage_bit & 1 ? 0xFFFFu : 0u;
    const uint16_t ubits = static_cast<uint16_t>((usage << shift) & fmask);
    // The unsigned subtraction turns an address below base into a huge index, so addresses on
    // either side of the segment fail the size check and are only logged.
    const uint32_t index = word - seg.base;
    if (index < seg.size && seg.has_arrays() && seg.unit == pool_unit::word) {
        seg.set_data_word(index, static_cast<uint16_t>((seg.data_word(index) & ~fmask) | bits));
        seg.set_mask_word(index, static_cast<uint16_t>((seg.mask_word(index) & ~fmask) | ubits));
        return;
    }
    platform::debug_log(QStringLiteral("set_table address exceed "));
}

// Returns the field shifted down to bit 0; outside the segment, without arrays or on a byte pool
// it logs and returns 0.
uint16_t get_table(const table_segment_s& seg, uint32_t bit_address, uint32_t width)
{
    const uint32_t shift = bit_address % 16;
    const uint32_t index = bit_address / 16 - seg.base;
    if (index < seg.size && seg.has_arrays() && seg.unit == pool_unit::word)
        return static_cast<uint16_t>((seg.data_word(index) & field_mask16(width, shift)) >> shift);
    platform::debug_log(QStringLiteral("set_table address exceed "));
    return 0;
}

// Byte-pool counterpart of set_table: bit address 8 × b + s is bit s of byte b.
void set_mcu_table(table_segment_s& seg, uint32_t bit_address, uint32_t width, uint32_t value,
                   uint32_t usage_bit)
{
    const uint32_t shift = bit_address % 8;
    const uint32_t byte = bit_address / 8;
    const uint8_t fmask = field_mask8(width, shift);
    const uint8_t bits = static_cast<uint8_t>((value << shift) & fmask);
    const uint32_t usage = usage_bit & 1 ? 0xFFu : 0u;
    const uint8_t ubits = static_cast<uint8_t>((usage << shift) & fmask);
    const uint32_t index = byte - seg.base;
    if (index < seg.size && seg.has_arrays() && seg.unit == pool_unit::byte) {
        seg.data[index] = static_cast<uint8_t>((seg.data[index] & ~fmask) | bits);
        seg.mask[index] = static_cast<uint8_t>((seg.mask[index] & ~fmask) | ubits);
        return;
    }
    platform::debug_log(QStringLiteral("set_table address exceed !"));
}

// Low byte first: a byte-aligned bit address stores 0x1234 as 0x34 and then 0x12.
void set_mcu_word(table_segment_s& seg, uint32_t bit_address, uint32_t value, uint32_t usage_bit)
{
    set_mcu_table(seg, bit_address, 8, value & 0xFF, usage_bit);
    set_mcu_table(seg, bit_address + 8, 8, (value >> 8) & 0xFF, usage_bit);
}

// Keeps the word address, the shift, the field mask and the value shifted into place: bit address
// 0x20 × 16 + 3 with width 2 and value 3 gives address 0x20, shift 3, mask 0x0018, value bits
// 0x0018.
dsp_hash_entry_s& address_hash_tables_s::add_dsp_entry(uint32_t bit_address, uint32_t width,
                                                      int32_t row, uint8_t variable, uint32_t value)
{
    dsp_hash_entry_s e;
    e.address = bit_address / 16;
    e.shift = static_cast<uint8_t>(bit_address % 16);
    e.mask = field_mask16(width, e.shift);
    e.value_bits = static_cast<uint16_t>((value << e.shift) & e.mask);
    e.row = row;
    e.variable = variable;
    // Behind the last entry whose address is lower than or equal to the new one.
    return dsp[e.address % kHashBuckets].insert_behind_last(
        e, [a = e.address](const dsp_hash_entry_s& x) { return x.address <= a; });
}

// MCU entries are appended to their bucket unsorted, by byte address modulo kHashBuckets.
mcu_hash_entry_s& address_hash_tables_s::add_mcu_entry(uint32_t address, int32_t row, float scale)
{
    mcu_hash_entry_s e;
    e.address = address;
    e.row = row;
    e.scale = scale;
    return mcu[address % kHashBuckets].push_back(e);
}

void address_hash_tables_s::clear()
{
    dsp.clear();
    mcu.clear();
}

void address_hash_tables_s::reserve(size_t dsp_entries, size_t mcu_entries)
{
    dsp.reserve(dsp_entries);
    mcu.reserve(mcu_entries);
}

int address_hash_tables_s::dsp_entry_count() const { return static_cast<int>(dsp.entry_count()); }

int address_hash_tables_s::mcu_entry_count() const { return static_cast<int>(mcu.entry_count()); }

design_pools_s::design_pools_s()
{
    renew();
}

// The constructor also calls this, so renew returns every pool to its initial empty layout.
void design_pools_s::renew()
{
    using namespace pool_layout;
    const uint32_t lines[2] = {dsp0_line, dsp1_line};
    const uint32_t rts[2] = {dsp0_cmd_rt, dsp1_cmd_rt};
    const uint32_t nrts[2] = {dsp0_cmd_nrt, dsp1_cmd_nrt};
    const uint32_t params[2] = {dsp0_param, dsp1_param};
    const char* const line_names[2] = {"<dsp0>line", "<dsp1>line"};
    const char* const rt_names[2] = {"<dsp0>cmd_rt", "<dsp1>cmd_rt"};
    const char* const nrt_names[2] = {"<dsp0>cmd_nrt", "<dsp1>cmd_nrt"};
    const char* const param_names[2] = {"<dsp0>param", "<dsp1>param"};
    for (size_t d = 0; d < 2; ++d) {
        // Line pools, cline and exterior are built without arrays; command and parameter pools
        // keep data and mask in 16-bit words.
        remake_pool(dsp[d].line, line_names[d], pool_unit::word, lines[d], line_size, false);
        remake_pool(dsp[d].cmd_rt, rt_names[d], pool_unit::word, rts[d], cmd_rt_size, true);
        remake_pool(dsp[d].cmd_nrt, nrt_names[d], pool_unit::word, nrts[d], cmd_nrt_size, true);
        remake_pool(dsp[d].param, param_names[d], pool_unit::word, params[d], param_size, true);
    }
    remake_pool(cline, "cline", pool_unit::word, pool_layout::cline, cline_size, false);
    remake_pool(exterior, "exterior", pool_unit::word, pool_layout::exterior, exterior_size, false);
    // The MCU pools count in bytes.
    remake_pool(mcu_sysinfo, "<mcu> sysinfo", pool_unit::byte, pool_layout::mcu_sysinfo, mcu_sysinfo_size, true);
    remake_pool(mcu_cmd_list, "<mcu> cmd_list", pool_unit::byte, pool_layout::mcu_cmd_list, mcu_cmd_list_size, true);
    remake_pool(mcu_param, "<mcu> param", pool_unit::byte, pool_layout::mcu_param, mcu_param_size, true);
    remake_pool(mcu_display, "<mcu> display", pool_unit::byte, pool_layout::mcu_display, mcu_display_size, true);
}

// For each segment: a header "name k : first-last @next_free", then, if it has arrays, one
// "address=data #mask" line per used unit.
QStringList pool_dump(const memory_pool_s& pool)
{
    QStringList out;
    const QString name = QString::fromLatin1(pool.name);
    for (int k = 0; k < static_cast<int>(pool.segments.size()); ++k) {
        const auto& seg = pool.segments[static_cast<size_t>(k)];
        const QString head = name + QLatin1Char(' ') + QString::number(k) + QStringLiteral(" : ");
        out << QStringLiteral("--------------------------------");
        out << head + hex4(seg.base) + QLatin1Char('-') + hex4(seg.base + seg.size - 1)
                   + QStringLiteral(" @") + hex4(seg.next_free);
        if (!seg.has_arrays())
            continue;
        // used is capped at size; a segment whose next_free lies below base is skipped, because
        // the subtraction would wrap.
        const uint32_t used = std::min(seg.next_free - seg.base, seg.size);
        if (seg.next_free < seg.base)
            continue;
        if (seg.unit == pool_unit::word) {
            for (uint32_t i = 0; i < used; ++i)
                out << head + hex4(seg.base + i) + QLatin1Char('=') + hex4(seg.data_word(i))
                           + QStringLiteral(" #") + hex4(seg.mask_word(i));
        } else {
            // Byte pools print two bytes per line as a little-endian word; a last lone byte pairs
            // with a zero high byte.
            for (uint32_t i = 0; i < used; i += 2) {
                const uint32_t d = seg.data[i] | (i + 1 < seg.size ? seg.data[i + 1] << 8 : 0);
                const uint32_t m = seg.mask[i] | (i + 1 < seg.size ? seg.mask[i + 1] << 8 : 0);
                out << head + hex4(seg.base + i) + QLatin1Char('=') + hex4(d) + QStringLiteral(" #")
                           + hex4(m);
            }
        }
    }
    return out;
}

QStringList dsp_table_dump(const design_pools_s& pools)
{
    QStringList out;
    out << QStringLiteral("======= show dsp table =========");
    out << pool_dump(pools.cline);
    for (const auto& d : pools.dsp) {
        out << pool_dump(d.line);
        out << pool_dump(d.cmd_rt);
        out << pool_dump(d.cmd_nrt);
        out << pool_dump(d.param);
    }
    return out;
}

QStringList mcu_table_dump(const design_pools_s& pools)
{
    QStringList out;
    out << QStringLiteral("======= show mcu table =========");
    out << pool_dump(pools.mcu_sysinfo);
    out << pool_dump(pools.mcu_cmd_list);
    out << pool_dump(pools.mcu_param);
    out << pool_dump(pools.mcu_display);
    return out;
}

// Empty buckets are skipped. A DSP entry prints its address, row, variable as -1 or 0, mask,
// two-digit shift and value bits; an MCU entry prints its address and row.
QStringList hash_table_dump(const address_hash_tables_s& tables)
{
    QStringList out;
    out << QStringLiteral("====== DSP HASH TABLE ======");
    for (int i = 0; i < kHashBuckets; ++i) {
        const auto& b = tables.dsp[static_cast<size_t>(i)];
        if (b.empty())
            continue;
        out << QStringLiteral("dsp_hash_table[%1]").arg(i);
        for (const auto& e : b)
            out << QStringLiteral("    addr=") + hex4(e.address) + QStringLiteral("  index=")
                       + QString::number(e.row) + QLatin1Char(':')
                       + (e.variable ? QStringLiteral("-1") : QStringLiteral("0")) + QLatin1Char(':')
                       + hex4(e.mask) + QLatin1Char(':') + hex2(e.shift) + QLatin1Char(':')
                       + hex4(e.value_bits);
    }
    out << QStringLiteral("====== MCU HASH TABLE ======");
    for (int i = 0; i < kHashBuckets; ++i) {
        const auto& b = tables.mcu[static_cast<size_t>(i)];
        if (b.empty())
            continue;
        out << QStringLiteral("mcu_hash_table[%1]").arg(i);
        for (const auto& e : b)
            out << QStringLiteral("    addr=") + hex4(e.address) + QStringLiteral("  index=")
                       + QString::number(e.row);
    }
    return out;
}
