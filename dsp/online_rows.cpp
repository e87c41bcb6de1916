/*
 * Adapts the design context's parameter table to the OnlineRows interface that on-line decoding
 * reads, and writes decoded batches back into it. The constructor numbers each distinct button
 * group by its first appearance in the table. facts() reports a row's group as that index, and
 * group() maps the index back to the group object. A group that appears after construction reports
 * the list size, which group() answers with null.
 */
#include "dsp/online_rows.h"

#include "core/design_context.h"
#include "dsp/convert_functions.h"

#include <algorithm>

ContextOnlineRows::ContextOnlineRows(const DesignContext& context) : context_(context)
{
    // Null groups are skipped and each group is kept once, in table order; rows with groups A, B,
    // A give key 0 to A and key 1 to B.
    for (const parameterlist& r : context.parameter_table)
        if (r.button_group && std::find(groups_.begin(), groups_.end(), r.button_group) == groups_.end())
            groups_.push_back(r.button_group);
}

int32_t ContextOnlineRows::row_count() const { return context_.row_count(); }

online_row_facts_s ContextOnlineRows::facts(int32_t row) const
{
    online_row_facts_s f;
    const parameterlist* r = context_.row(row);
    // A row outside the table yields the default-constructed facts.
    if (!r)
        return f;
    f.dsp_bit = r->dsp_bit;
    f.mcu_bit = r->mcu_bit;
    f.digits = r->digits;
    f.scale_mode = r->scale_mode;
    f.conversion_copy = r->conversion_copy;
    f.min_value = r->min_value;
    if (r->button_group) {
        const auto it = std::find(groups_.begin(), groups_.end(), r->button_group);
        f.exclusive_group = int32_t(it - groups_.begin());
    }
    return f;
}

float ContextOnlineRows::value(int32_t row) const
{
    const parameterlist* r = context_.row(row);
    return r ? r->value : 0.0f;
}

QByteArray ContextOnlineRows::display_text(int32_t row) const
{
    const parameterlist* r = context_.row(row);
    return r ? r->display_text : QByteArray();
}

int32_t ContextOnlineRows::mcu_address(int32_t row) const
{
    const parameterlist* r = context_.row(row);
    return r ? r->mcu_address : 0;
}

button_group_s* ContextOnlineRows::group(int32_t key) const
{
    // The key is an index into the group list built by the constructor.
    return key >= 0 && key < int32_t(groups_.size()) ? groups_[size_t(key)] : nullptr;
}

int32_t ContextOnlineRows::group_selection(int32_t key) const
{
    const button_group_s* g = group(key);
    return g ? g->pressed_row : -1;
}

float ContextOnlineRows::from_device(int32_t slot, float raw) const
{
    // A slot outside 0..kConversionSlots-1 is treated like an empty one.
    if (slot < 0 || slot >= kConversionSlots || !convert_functions.from_device[size_t(slot)])
        return raw; // an empty slot: the raw value
    return convert_functions.from_device[size_t(slot)](raw);
}

float ContextOnlineRows::value_held(int32_t row, uint16_t word) const
{
    const parameterlist* r = context_.row(row);
    // A row outside the table reads 0 rather than decoding the word.
    return r ? row_value_held(*r, word) : 0.0f;
}

void apply_value_updates(DesignContext& context, const ContextOnlineRows& rows, const ValueUpdates& updates)
{
    // MCU values are shown at once; DSP values wait for the display tick.
    for (const row_value_update_s& u : updates.values) {
        if (u.refresh_now)
            context.set_row_value(u.row, u.value, value_origin::device);
        else
            context.store_reported_value(u.row, u.value);
    }
    // Selections are written after all values, straight into the group objects through the key
    // list; an unknown key is dropped.
    for (const group_selection_update_s& s : updates.selections)
        if (button_group_s* g = rows.group(s.group))
            g->pressed_row = s.row;
}
