/*
 * Decides from a row's DSP and MCU addresses and its output target whether the third-party grid
 * lists it or lets it be selected.
 */
#include "core/third_party_rows.h"

bool third_party_listed(const parameterlist& row) { return row.dsp_address != 0 || row.mcu_address != 0; }

bool third_party_selectable(const parameterlist& row)
{
    const bool one_address = (row.dsp_address != 0) != (row.mcu_address != 0);
    return one_address && (row.output_target == 0 || row.output_target == 1);
}
