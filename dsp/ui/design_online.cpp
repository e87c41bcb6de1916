/*
 * Connects a design window to the plain on-line value decoding. Each entry point wraps the
 * window's current design context in a ContextOnlineRows and builds an online_design_s view of its
 * hash tables. It then runs a decoder into a ValueUpdates batch and applies that batch to the
 * context. DSP paths push into queue_ and enable the window's Tm_display timer; its handler ticks
 * the queue and announces each listed row. set_variables also raises the tables' EQ refresh flag,
 * which the tick turns into one eq_recalc_all once it has refreshed an equaliser-band row.
 */
#include "dsp/ui/design_online.h"

#include "core/design_context.h"
#include "dsp/online_rows.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"

namespace {
// The blocks are copied from the tables on each call, so the view always follows the design the
// window holds at that moment.
mcu_blocks_s blocks_of(const CompiledTables& t)
{
    mcu_blocks_s b;
    b.ttl_input_block_address = t.ttl_input_block_address;
    b.external_input_items = t.external_input_items;
    b.led_items = t.led_items;
    return b;
}
} // namespace

DesignOnline::DesignOnline(TDSPDForm& window) : QObject(&window), window_(window) {}

// The view is rebuilt from window_.design() on every call, so after a design swap it refers to the
// new tables. The unconfirmed writes are attached so that reported and read-back words leave those
// rows alone.
online_design_s DesignOnline::decoding(const OnlineRows& rows)
{
    DspDesign& design = window_.design();
    online_design_s d{design.tables.hash, rows, blocks_of(design.tables), debug};
    d.unconfirmed = unconfirmed_;
    return d;
}

// Rows the context no longer has are skipped. touched is set only for a row bound to an equaliser
// band (eq_band not -1), and the tick uses it to decide on the EQ recalculation.
void DesignOnline::refresh(int row, bool* touched)
{
    DesignContext& ctx = window_.design().context();
    const parameterlist* r = ctx.row(row);
    if (!r)
        return;
    ctx.announce_row_value(row, value_origin::device_tick);
    if (r->eq_band != -1 && touched)
        *touched = true;
}

bool DesignOnline::mcu_value(uint16_t address, uint16_t value)
{
    DspDesign& design = window_.design();
    DesignContext& ctx = design.context();
    // d keeps a reference to rows, so rows must live until the updates have been applied.
    const ContextOnlineRows rows(ctx);
    const online_design_s d = decoding(rows);
    ValueUpdates updates;
    const bool matched = mcu_in(d, address, value, updates);
    apply_value_updates(ctx, rows, updates);
    return matched;
}

void DesignOnline::display_values(int count, int first, const QByteArray& values)
{
    DspDesign& design = window_.design();
    DesignContext& ctx = design.context();
    const ContextOnlineRows rows(ctx);
    const online_design_s d = decoding(rows);
    const DisplayList& list = design.tables.display_list;
    // The display list is copied into an array indexed by position, from which set_display_values
    // takes positions first to first + count - 1.
    std::vector<uint16_t> addresses(size_t(list.size()));
    for (int p = 0; p < list.size(); ++p)
        addresses[size_t(p)] = list.address(p);
    ValueUpdates updates;
    set_display_values(d, queue_, count, first, display_reply_words(values), addresses, updates);
    apply_value_updates(ctx, rows, updates);
    window_.Tm_display->set_enabled(true);
}

void DesignOnline::set_variables(const uint16_t* addresses, const uint16_t* values, int count)
{
    DspDesign& design = window_.design();
    DesignContext& ctx = design.context();
    const ContextOnlineRows rows(ctx);
    const online_design_s d = decoding(rows);
    ValueUpdates updates;
    // A negative count becomes zero, which gives empty spans and no updates.
    const size_t n = size_t(std::max(count, 0));
    set_variable(d, queue_, std::span<const uint16_t>(addresses, n), std::span<const uint16_t>(values, n), updates);
    apply_value_updates(ctx, rows, updates);
    // The flag is raised after the read-back values are applied; the next tick that refreshes a
    // band row then emits eq_recalc_all and clears it.
    design.tables.eq_refresh = 1;
    window_.Tm_display->set_enabled(true);
}

uint16_t DesignOnline::dsp_word_value(uint16_t address) const
{
    const DspDesign& design = window_.design();
    const ContextOnlineRows rows(design.context());
    return ::dsp_word_value(design.tables.hash, rows, address);
}

bool DesignOnline::display_word(uint16_t address, uint16_t w)
{
    DspDesign& design = window_.design();
    DesignContext& ctx = design.context();
    const ContextOnlineRows rows(ctx);
    const online_design_s d = decoding(rows);
    ValueUpdates updates;
    const bool matched = display_value(d, queue_, address, w, updates);
    apply_value_updates(ctx, rows, updates);
    // The timer is enabled even when nothing matched; a tick that finds the queue empty disables
    // it again.
    window_.Tm_display->set_enabled(true);
    return matched;
}

read_variable_request_s DesignOnline::read_variables() const
{
    const DspDesign& design = window_.design();
    const ContextOnlineRows rows(design.context());
    return read_variable(design.tables.hash, rows);
}

void DesignOnline::Tm_displayTimer()
{
    DspDesign& design = window_.design();
    const ContextOnlineRows rows(design.context());
    const online_design_s d{design.tables.hash, rows, blocks_of(design.tables), debug};
    const display_tick_result_s r = queue_.tick(d);
    // An empty queue stops the timer until the next DSP value enables it again.
    if (r.timer_stopped) {
        window_.Tm_display->set_enabled(false);
        return;
    }
    bool touched = false;
    for (const display_refresh_s& f : r.refreshes)
        refresh(f.row, &touched);
    // The recalculation happens at most once per tick, and only when a refreshed row belonged to a
    // band while the flag was set.
    if (touched && design.tables.eq_refresh) {
        emit eq_recalc_all();
        design.tables.eq_refresh = 0;
    }
}

void DesignOnline::clear()
{
    // replace_design calls this before the swap, so the queued flags cleared are those in the
    // outgoing design's hash tables.
    queue_.clear(window_.design().tables.hash);
    window_.Tm_display->set_enabled(false);
}
