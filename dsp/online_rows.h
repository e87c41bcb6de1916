#pragma once
// The parameter rows of the shared design data as on-line decoding reads them, and the
// writing back of what a batch of values decided (row values, exclusive-group selections).
// Plain code (QtCore): the caller then refreshes the rows' controls.
#include "dsp/online_values.h"

#include <vector>

class DesignContext;
struct button_group_s;

class ContextOnlineRows : public OnlineRows {
public:
    // Reads `context`'s rows; an exclusive group is known by its place among the groups of
    // the rows (the rows hold no group number of their own).
    explicit ContextOnlineRows(const DesignContext& context);

    int32_t row_count() const override;
    online_row_facts_s facts(int32_t row) const override;
    float value(int32_t row) const override;
    QByteArray display_text(int32_t row) const override;
    int32_t mcu_address(int32_t row) const override;
    int32_t group_selection(int32_t group) const override;
    float from_device(int32_t slot, float raw) const override;
    float value_held(int32_t row, uint16_t word) const override;

    // The group of a key, null for an unknown key.
    button_group_s* group(int32_t key) const;

private:
    const DesignContext& context_;
    std::vector<button_group_s*> groups_;
};

// Writes the batch into the rows: every value in order (an MCU value set and announced at
// once, origin device; a DSP value stored for the display tick to announce), then the groups'
// selected rows. Rows outside the table are skipped.
void apply_value_updates(DesignContext& context, const ContextOnlineRows& rows, const ValueUpdates& updates);
