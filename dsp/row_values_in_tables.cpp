/*
 * Writes the parameter rows' current values back into the compiled tables in two passes. The DSP
 * pass walks the variable entries of the DSP hash table that fall inside the used part of DSP0's
 * first word parameter segment. The MCU pass walks raw-value entries of whole-value "!Extenal"
 * rows into the first byte segment of the MCU parameter pool. Both passes change only bits that
 * the segment's mask leaves clear, and both count the fields whose stored bits actually changed.
 * put_row_values runs the DSP pass and then the MCU pass, and logs the two counts when either is
 * non-zero.
 */
#include "dsp/row_values_in_tables.h"

#include "core/control_kinds.h"
#include "core/design_context.h"
#include "dsp/convert_functions.h"
#include "dsp/expansion.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>

namespace {

constexpr int32_t kToDsp = 0;          // output_target of DSP rows
constexpr int32_t kWholeValue = -1;    // mcu_bit of a row that takes the whole word
// An MCU entry whose scale equals this carries the row's raw value; put_mcu_fields writes only
// such entries.
constexpr float kRawValueScale = -1.0f; // scale of an MCU entry that carries the raw value

// A level meter or a lamp shows what the processor reports; no user sets it.
bool reported_by_processor(const DesignContext& ctx, int row)
{
    const QByteArray cls = ctx.main_control_class(row);
    return cls == ctl_class::level_meter || cls == ctl_class::lamp;
}

// The first unit past the used part of a segment (next free kept inside the segment).
uint32_t used_end(const table_segment_s& seg)
{
    // next_free is clamped into [base, base + size], so a next_free below base gives an empty
    // range. For example, base 0x100, size 0x40 and next_free 0x200 give 0x140.
    return std::clamp(seg.next_free, seg.base, seg.base + seg.size);
}

void log_unencodable(int row, const parameterlist& p)
{
    platform::debug_log(QStringLiteral("store: row %1 \"%2\" holds %3, which a scaled value word with %4 digits "
                                       "cannot hold; its field keeps the compiled value")
                            .arg(QString::number(row), platform::from_8bit(p.name),
                                 QString::number(double(row_output_value(p)), 'g', 9), QString::number(p.digits)));
}

int put_dsp_fields(CompiledTables& tables, const DesignContext& ctx)
{
    // Only the first segment of DSP0's parameter pool is written; a segment without arrays or not
    // in word units changes nothing and counts zero.
    table_segment_s* param = tables.pools.dsp[0].param.first();
    if (!param || !param->has_arrays() || param->unit != pool_unit::word)
        return 0;
    const uint32_t end = used_end(*param);
    int changed = 0;
    for (const auto& bucket : tables.hash.dsp) {
        for (const dsp_hash_entry_s& e : bucket) {
            // Constant entries and addresses outside [base, used end) are skipped, which keeps the
            // index below inside the segment's arrays.
            if (!e.variable || e.address < param->base || e.address >= end)
                continue;
            const parameterlist* p = ctx.row(e.row);
            if (!p || p->output_target != kToDsp || reported_by_processor(ctx, e.row))
                continue;
            // An empty result means the value has no encoding, so the field keeps what the compile
            // wrote and the row is logged.
            const std::optional<uint16_t> value = parameter_field_value(*p);
            if (!value) {
                log_unencodable(e.row, *p);
                continue;
            }
            const uint32_t index = e.address - param->base;
            // Only mask bits that the usage mask leaves clear may change. For example, entry mask
            // 0x00F0 with usage mask 0x0030 gives writable 0x00C0, so value 5 shifted by 4 (0x50)
            // keeps only 0x40.
            const uint16_t writable = uint16_t(e.mask & ~param->mask_word(index));
            const uint16_t bits = uint16_t((uint32_t(*value) << e.shift) & writable);
            const uint16_t old = param->data_word(index);
            const uint16_t now = uint16_t((old & ~writable) | bits);
            // The word is written and counted only when its bits differ, so an unchanged table
            // reports zero fields and logs nothing.
            if (now != old) {
                param->set_data_word(index, now);
                ++changed;
            }
        }
    }
    return changed;
}

int put_mcu_fields(CompiledTables& tables, const DesignContext& ctx)
{
    table_segment_s* param = tables.pools.mcu_param.first();
    if (!param || !param->has_arrays() || param->unit != pool_unit::byte)
        return 0;
    // The MCU pass is bounded by the whole segment rather than its used part; the test e.address +
    // 1 >= end keeps both bytes of the word inside it.
    const uint32_t end = param->base + param->size;
    int changed = 0;
    for (const auto& bucket : tables.hash.mcu) {
        for (const mcu_hash_entry_s& e : bucket) {
            const parameterlist* p = ctx.row(e.row);
            // Only raw-value entries are written, and only for rows that take the whole value, are
            // bound to this same MCU address and have display text containing "!Extenal".
            if (!p || e.scale != kRawValueScale || p->mcu_bit != kWholeValue || p->mcu_address != int32_t(e.address)
                || !p->display_text.contains("!Extenal") || e.address < param->base || e.address + 1 >= end)
                continue;
            const uint16_t value = whole_row_word(p->value);
            bool field_changed = false;
            // The word goes low byte first: for example, 0x1234 writes 0x34 at the entry's address
            // and 0x12 at the next.
            for (uint32_t k = 0; k < 2; ++k) {
                const uint32_t index = e.address + k - param->base;
                // Bits set in the mask byte keep their stored value; only the clear bits take the
                // row's byte.
                const uint8_t writable = uint8_t(~param->mask[index]);
                const uint8_t byte = uint8_t(value >> (8 * k));
                const uint8_t now = uint8_t((param->data[index] & ~writable) | (byte & writable));
                field_changed = field_changed || now != param->data[index];
                param->data[index] = now;
            }
            // A two-byte field counts once, however many of its bytes changed.
            changed += field_changed ? 1 : 0;
        }
    }
    return changed;
}

} // namespace

row_values_put_s put_row_values(CompiledTables& tables, const DesignContext& ctx)
{
    row_values_put_s n;
    n.dsp_fields = put_dsp_fields(tables, ctx);
    n.mcu_fields = put_mcu_fields(tables, ctx);
    // The log line appears only when at least one field changed.
    if (n.dsp_fields + n.mcu_fields > 0)
        platform::debug_log(QStringLiteral("store: %1 DSP and %2 MCU fields take the values set since the compile")
                                .arg(n.dsp_fields)
                                .arg(n.mcu_fields));
    return n;
}
