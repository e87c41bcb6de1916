/*
 * Casts slot 4's widget to a design window; null when empty or another kind.
 */
#include "dsp/ui/design_window_table.h"

#include "dsp/ui/dspd_form.h"

TDSPDForm* DesignWindowTable::current() const
{
    return qobject_cast<TDSPDForm*>(slots_[kSingleDesignSlot]);
}
