/*
 * Keeps, for each design row, the widgets that show it: one main control (or a plan for one that
 * is built only when first asked for), mirror controls, and the row's eq and graph windows, along
 * with the group-window boxes by level. The context's row signals keep the table in step: value
 * changes reach every control of the row through show_row, and inserted, removed and moved rows
 * trim, clear or renumber the slots. Each registered widget is watched, so its destruction clears
 * it from rows, boxes and the clipboard. Mode calls are applied at once to built controls and
 * stamped with a sequence number, so a control built later replays, in order, the calls made after
 * it was planned.
 */
#include "controls/control_registry.h"

#include "controls/control_common.h"
#include "controls/grp_btn.h"
#include "controls/param_control.h"

#include <QWidget>

#include <algorithm>

namespace {

// Returned by mirrors() for a row without a slot, so callers always get a reference to a live
// vector.
const std::vector<QWidget*> kNoMirrors;

// A null widget is of no class.
bool is_class(const QWidget* w, const char* name) { return w && control_class_name(w) == name; }

// How one control shows a value v; `main` tells the lamp's threshold.
void show_value(QWidget* w, const QByteArray& cls, float v, const QObject* sender, bool main)
{
    // Widgets that are not parameter controls are left as they are.
    ParamControl* pc = as_param_control(w);
    if (!pc)
        return;
    // Knobs, faders, selectors and combo boxes skip the widget that sent the change, so a user's
    // own change is not shown back into it. A check button is down only at exactly 1. A main lamp
    // lights only at exactly 1, a mirror lamp at 0.5 or more, so 0.5 lights a mirror but not the
    // main one.
    if (cls == ctl_class::knob || cls == ctl_class::fader || cls == ctl_class::selector) {
        if (w != sender)
            pc->set_cur_value(v);
    } else if (cls == ctl_class::check_button) {
        pc->set_down(v == 1.0f);
    } else if (cls == ctl_class::level_meter) {
        pc->set_position(v);
    } else if (cls == ctl_class::lamp) {
        pc->set_checked(main ? v == 1.0f : v >= 0.5f);
    } else if (cls == ctl_class::combo_box) {
        if (w != sender)
            pc->select_by_value(v);
    }
}

// Destroys a mirror control: a combo box through its holder panel.
void destroy_mirror(QWidget* m)
{
    // A mirror that has a holder widget is not deleted itself; its holder is deleted in its place.
    ParamControl* pc = as_param_control(m);
    QWidget* holder = pc ? pc->holder_widget() : nullptr;
    delete (holder ? holder : m);
}

// Sets a popup item's visibility by caption; widgets that are not parameter controls are left
// alone.
void set_popup(QWidget* control, const char* caption, bool visible)
{
    if (ParamControl* pc = as_param_control(control))
        pc->set_popup_item_visible(QString::fromLatin1(caption), visible);
}

// Tooltip prefix of a bound control; any kind other than TTL in and TTL out, analog included, gets
// the analog text.
const char* bound_hint(int kind)
{
    switch (kind) {
    case channel_ttl_in: return "Set TTL_In Channel ";
    case channel_ttl_out: return "Set TTL_Out Channel ";
    default: return "Set TTL_Analog Channel ";
    }
}

} // namespace

ControlRegistry::ControlRegistry(DesignContext& context, QObject* parent) : QObject(parent), ctx_(context)
{
    // Registers itself as the context's row-control table; the destructor takes this back.
    ctx_.set_row_controls(this);
    // A value change that arrives while the row's main control is only planned is noted, so
    // planned_controls_built shows the value once the control exists; the mirrors are updated at
    // once.
    connect(&ctx_, &DesignContext::row_value_changed, this, [this](int row, value_origin, const QObject* sender) {
        if (row_widgets_s* s = slot(row, false); s && s->pending)
            s->value_changed = true;
        show_row(row, sender);
    });
    // A reset drops every slot.
    connect(&ctx_, &DesignContext::rows_reset, this, [this] { rows_.clear(); });
    // Slots at or past the first new row are dropped, so no old entries attach to the new rows;
    // with 10 slots and rows inserted at 8, slots 8 and 9 go.
    connect(&ctx_, &DesignContext::rows_inserted, this, [this](int first, int count) {
        // Rows come at the end: their controls are registered as the module window builds them.
        if (static_cast<int>(rows_.size()) > first)
            rows_.resize(static_cast<std::size_t>(first));
        (void)count;
    });
    connect(&ctx_, &DesignContext::rows_removing, this, &ControlRegistry::rows_removing);
    connect(&ctx_, &DesignContext::rows_moved, this, &ControlRegistry::rows_moved);
    connect(&ctx_, &DesignContext::channel_bound, this, &ControlRegistry::mark_bound);
    // Refreshes use only a control already built, so they never build a planned one; the control
    // is null when none is built.
    connect(&ctx_, &DesignContext::binding_node_dropped, this,
            [this](int row, int kind) { emit channel_view_refresh(built_main_control(row), kind); });
    connect(&ctx_, &DesignContext::channel_view_changed, this,
            [this](int kind, int row) { emit channel_view_refresh(built_main_control(row), kind); });
}

ControlRegistry::~ControlRegistry()
{
    // Unregisters, so the context no longer reaches this table.
    ctx_.set_row_controls(nullptr);
}

// With `grow`, a row past the end enlarges the table (row 5 on a 3-slot table makes 6 slots, 3 and
// 4 empty); without it the result is null. A negative row is always null. Growing may move every
// slot, so a pointer from an earlier call must not be kept across it.
ControlRegistry::row_widgets_s* ControlRegistry::slot(int row, bool grow)
{
    if (row < 0)
        return nullptr;
    if (row >= static_cast<int>(rows_.size())) {
        if (!grow)
            return nullptr;
        rows_.resize(static_cast<std::size_t>(row) + 1);
    }
    return &rows_[static_cast<std::size_t>(row)];
}

// The const lookup never grows the table.
const ControlRegistry::row_widgets_s* ControlRegistry::slot(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

// Connects to a widget's destroyed signal only once, since the insert into watched_ fails for a
// widget already held; null is ignored.
void ControlRegistry::watch(QWidget* w)
{
    if (!w || !watched_.insert(w).second)
        return;
    connect(w, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
}

// Clears the destroyed widget from every role in every row and box. The clipboard then keeps only
// entries whose row still has a control of the entry's class, which drops this widget's entry
// along with any other whose control is gone.
void ControlRegistry::forget(QObject* w)
{
    watched_.erase(w);
    for (auto& r : rows_) {
        if (r.main == w)
            r.main = nullptr;
        if (r.eq_window == w)
            r.eq_window = nullptr;
        if (r.graph_window == w)
            r.graph_window = nullptr;
        r.mirrors.erase(std::remove(r.mirrors.begin(), r.mirrors.end(), w), r.mirrors.end());
    }
    for (auto& level : boxes_)
        for (auto& box : level) {
            if (box.button == w)
                box.button = nullptr;
            box.members.erase(std::remove(box.members.begin(), box.members.end(), w), box.members.end());
        }
    // A control that goes leaves the clipboard with it.
    std::erase_if(ctx_.control_clipboard,
                  [this](const CopyObject& c) { return !clipboard_row_control(c.row, c.class_name); });
}

// A null control only clears an existing slot and never grows the table; a real one ends the row's
// plan, gets the context as its row source and is watched.
void ControlRegistry::set_main_control(int row, QWidget* control)
{
    row_widgets_s* s = slot(row, control != nullptr);
    if (!s)
        return;
    s->main = control;
    if (control)
        s->pending = false;
    if (ParamControl* pc = as_param_control(control))
        pc->set_row_source(&ctx_);
    watch(control);
}

// Builds a planned control on first request. The builder runs with building_ set, so a lookup made
// from inside it returns null instead of recursing. The slot is fetched again afterwards, as the
// builder may have grown the table. If the builder registers no control, the row stays pending and
// the next call tries again.
QWidget* ControlRegistry::main_control(int row) const
{
    const row_widgets_s* s = slot(row);
    if (!s)
        return nullptr;
    if (!s->main && s->pending && builder_ && !building_) {
        building_ = true;
        builder_(row);
        building_ = false;
        s = slot(row);
    }
    return s ? s->main : nullptr;
}

// Never builds: null for a row whose control is only planned.
QWidget* ControlRegistry::built_main_control(int row) const
{
    const row_widgets_s* s = slot(row);
    return s ? s->main : nullptr;
}

// Stamps the plan with the current mode sequence, so only mode calls made after it are replayed
// when the control is built; a value change noted before is forgotten.
void ControlRegistry::plan_main_control(int row, const planned_control_s& plan)
{
    row_widgets_s* s = slot(row, true);
    if (!s)
        return;
    s->pending = true;
    s->value_changed = false;
    s->planned_at = mode_seq_;
    s->plan = plan;
}

// The plan is given only while the row has no built control.
const ControlRegistry::planned_control_s* ControlRegistry::planned_control(int row) const
{
    const row_widgets_s* s = slot(row);
    return s && !s->main && s->pending ? &s->plan : nullptr;
}

bool ControlRegistry::main_control_pending(int row) const
{
    const row_widgets_s* s = slot(row);
    return s && !s->main && s->pending;
}

// A planned graph or eq graph button gets its window through the window maker, without the button
// being built. Otherwise the control is built if needed and asked for the window it made; the
// result is null when it is not a graph button.
QWidget* ControlRegistry::graph_button_window(int row) const
{
    const row_widgets_s* s = slot(row);
    if (!s)
        return nullptr;
    auto is_graph = [](const QByteArray& cls) {
        return cls == ctl_class::graph_button || cls == ctl_class::eq_graph_button;
    };
    if (!s->main && s->pending && is_graph(s->plan.cls) && window_maker_)
        return window_maker_(row);
    auto* button = qobject_cast<TGraphButtonBase*>(main_control(row));
    return button ? button->made_graph_window() : nullptr;
}

// Names come from the built control when it is a PanelControl; any other built control gives
// false, and a plan gives its own names. The outputs are written only when true is returned.
bool ControlRegistry::main_control_names(int row, QString* module_name, QString* control_name) const
{
    const row_widgets_s* s = slot(row);
    if (!s)
        return false;
    if (const auto* pc = dynamic_cast<const PanelControl*>(s->main)) {
        *module_name = pc->module_name;
        *control_name = pc->control_name;
        return true;
    }
    if (s->main || !s->pending)
        return false;
    *module_name = s->plan.module_name;
    *control_name = s->plan.control_name;
    return true;
}

// Ends the plans of rows first to last inclusive, once their window has built them. Pending and
// the noted value change are cleared even where no control was registered. Each built control
// replays the mode calls stamped after its plan, oldest first, and then shows the row's value if
// it changed in the meantime.
void ControlRegistry::planned_controls_built(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        row_widgets_s* s = slot(row, false);
        if (!s)
            continue;
        const uint64_t since = s->planned_at;
        const bool changed = s->value_changed;
        s->value_changed = false;
        s->pending = false;
        QWidget* c = s->main;
        if (!c)
            continue;
        // The mode calls made since the row was planned, in the order they were made.
        std::array<const mode_call_s*, 3> calls{};
        // E.g. plan stamped at 5, widgets_enabled at 4, widgets_mode at 6, menus_visible at 7:
        // widgets_mode then menus_visible are replayed, and widgets_enabled is skipped.
        for (std::size_t k = 0; k < calls.size(); ++k)
            calls[k] = &mode_calls_[k];
        std::sort(calls.begin(), calls.end(), [](const mode_call_s* a, const mode_call_s* b) { return a->seq < b->seq; });
        for (const mode_call_s* call : calls) {
            if (call->seq <= since)
                continue;
            // A call's kind is its index in mode_calls_, which note_mode_call indexes by kind.
            const auto kind = static_cast<mode_call>(call - mode_calls_.data());
            if (kind == mode_call::menus_visible)
                apply_menus_visible(row, c, call->mode);
            else if (kind == mode_call::widgets_mode)
                set_widget_menus_mode(c, 1, call->mode != 0 ? 1 : 0);
            else
                apply_widgets_enabled(row, c, call->locked);
        }
        // A null sender lets show_row set every control, the new one included.
        if (changed)
            show_row(row, nullptr);
    }
}

// Each kind keeps only its latest call. The lock is captured now, so a replayed widgets_enabled
// uses the lock as it was at the call.
void ControlRegistry::note_mode_call(mode_call kind, int mode)
{
    mode_call_s& c = mode_calls_[static_cast<std::size_t>(kind)];
    c.seq = ++mode_seq_;
    c.mode = mode;
    c.locked = ctx_.locked != 0;
}

// A mirror may be added to a planned or empty row. The same widget added twice is listed twice but
// watched once.
void ControlRegistry::add_mirror(int row, QWidget* control)
{
    row_widgets_s* s = slot(row, true);
    if (!s || !control)
        return;
    s->mirrors.push_back(control);
    if (ParamControl* pc = as_param_control(control))
        pc->set_row_source(&ctx_);
    watch(control);
}

// Removes only the first listing; the widget stays watched.
void ControlRegistry::remove_mirror(int row, QWidget* control)
{
    if (row_widgets_s* s = slot(row, false)) {
        auto it = std::find(s->mirrors.begin(), s->mirrors.end(), control);
        if (it != s->mirrors.end())
            s->mirrors.erase(it);
    }
}

const std::vector<QWidget*>& ControlRegistry::mirrors(int row) const
{
    const row_widgets_s* s = slot(row);
    return s ? s->mirrors : kNoMirrors;
}

void ControlRegistry::set_eq_window(int row, QWidget* window)
{
    // A null window only clears an existing slot; watch ignores null.
    if (row_widgets_s* s = slot(row, window != nullptr)) {
        s->eq_window = window;
        watch(window);
    }
}

QWidget* ControlRegistry::eq_window(int row) const
{
    const row_widgets_s* s = slot(row);
    return s ? s->eq_window : nullptr;
}

void ControlRegistry::set_graph_window(int row, QWidget* window)
{
    if (row_widgets_s* s = slot(row, window != nullptr)) {
        s->graph_window = window;
        watch(window);
    }
}

QWidget* ControlRegistry::graph_window(int row) const
{
    const row_widgets_s* s = slot(row);
    return s ? s->graph_window : nullptr;
}

// A binding node without a control gives null; otherwise a planned control is built.
QWidget* ControlRegistry::binding_control(const ttl_binding_s& node) const
{
    return node.has_control ? main_control(node.row) : nullptr;
}

std::vector<ControlRegistry::box_widgets_s>& ControlRegistry::box_widgets(int level)
{
    // An out-of-range level is clamped to the nearest one; -1 gives level 0.
    return boxes_[static_cast<std::size_t>(std::clamp(level, 0, kBoxLevels - 1))];
}

// ---- clipboard -----------------------------------------------------------------------------

void ControlRegistry::toggle_clipboard(QWidget* control)
{
    if (!control)
        return;
    auto& clip = ctx_.control_clipboard;
    // Entries are keyed by row and class. widget_param_index gives row 0 for a widget outside the
    // listed classes, and clears a selector's popup while reading its row.
    const CopyObject entry{widget_param_index(control), control_class_name(control)};
    auto same = [&entry](const CopyObject& c) { return c.row == entry.row && c.class_name == entry.class_name; };
    auto it = std::find_if(clip.begin(), clip.end(), same);
    if (it != clip.end())
        clip.erase(it);
    else
        clip.push_back(entry);
    // Removing the last entry puts it straight back, so toggling the only entry leaves it in place
    // and a toggle never empties the clipboard.
    if (clip.empty())
        clip.push_back(entry);
}

QWidget* ControlRegistry::clipboard_source(std::size_t index) const
{
    const auto& clip = ctx_.control_clipboard;
    if (index >= clip.size())
        return nullptr;
    // Null when the entry's row no longer has a control of its class.
    return clipboard_row_control(clip[index].row, clip[index].class_name);
}

// The main control comes first, then the first mirror of the class; a planned control is not
// built.
QWidget* ControlRegistry::clipboard_row_control(int row, const QByteArray& cls) const
{
    const row_widgets_s* s = slot(row);
    if (!s)
        return nullptr;
    if (s->main && control_class_name(s->main) == cls)
        return s->main;
    for (QWidget* m : s->mirrors)
        if (control_class_name(m) == cls)
            return m;
    return nullptr;
}

// ---- values ---------------------------------------------------------------------------------

void ControlRegistry::show_row(int row, const QObject* sender)
{
    // With a built main control, its class chooses the setter for the mirrors too, with `main`
    // false for them. While a plan is pending the plan's class is used; otherwise each mirror goes
    // by its own class.
    const parameterlist* r = ctx_.row(row);
    const row_widgets_s* s = slot(row);
    if (!r || !s)
        return;
    const float v = r->value;
    if (s->main) {
        const QByteArray cls = control_class_name(s->main);
        show_value(s->main, cls, v, sender, true);
        for (QWidget* m : s->mirrors)
            show_value(m, cls, v, sender, false);
        return;
    }
    if (s->pending) {
        // The main control is not made yet: its class still chooses the mirrors' setter.
        for (QWidget* m : s->mirrors)
            show_value(m, s->plan.cls, v, sender, false);
        return;
    }
    for (QWidget* m : s->mirrors)
        show_value(m, control_class_name(m), v, sender, false);
}

void ControlRegistry::reset_meters()
{
    for (int i = 0; i < ctx_.row_count(); ++i) {
        // A planned row counts by its plan's class, so it is reset without being built.
        const QByteArray cls = main_control_class(i);
        if (cls != ctl_class::lamp && cls != ctl_class::level_meter)
            continue;
        ctx_.set_row_value(i, ctx_.row(i)->min_value, value_origin::document);
    }
}

// ---- context signals ---------------------------------------------------------------------------

void ControlRegistry::mark_bound(int kind, int row, int channel)
{
    // A control not yet made shows its binding when its window builds it.
    QWidget* control = built_main_control(row);
    if (!control)
        return;
    // A parameter control ticks the channel in its submenu and is marked external. Any widget gets
    // the tooltip, e.g. TTL in channel 3 gives "Set TTL_In Channel 3".
    ParamControl* pc = as_param_control(control);
    if (pc) {
        pc->set_channel_item(static_cast<channel_kind>(kind), channel);
        pc->set_external();
    }
    control->setToolTip(QString::fromLatin1(bound_hint(kind)) + QString::number(channel));
    if (!pc)
        return;
    // A TTL in binding stops user operation. An analog binding stops it too, except on a combo
    // box, which is set to automatic drag instead. A TTL out binding leaves operation as it is.
    if (kind == channel_ttl_in) {
        pc->set_drag(false);
    } else if (kind == channel_analog) {
        if (is_class(control, ctl_class::combo_box))
            pc->set_drag_auto(true);
        else
            pc->set_drag(false);
    }
}

void ControlRegistry::rows_removing(const std::vector<int>& rows, bool closing)
{
    for (int row : rows) {
        row_widgets_s* s = slot(row, false);
        if (!s)
            continue;
        // While closing, the mirrors are only unlisted. Otherwise a copy of the list is walked,
        // because deleting a mirror raises destroyed and forget edits the row's list during the
        // loop.
        if (!closing) {
            // Mirrors leave every group window and are destroyed.
            const std::vector<QWidget*> gone = s->mirrors;
            for (QWidget* m : gone) {
                for (auto& level : boxes_)
                    for (auto& box : level)
                        box.members.erase(std::remove(box.members.begin(), box.members.end(), m),
                                          box.members.end());
                destroy_mirror(m);
            }
        }
        // The slot is fetched again after the deletions, which run other code through destroyed.
        if ((s = slot(row, false)))
            s->mirrors.clear();
    }
}

// Builds a new table with each slot at its mapped row, eq and graph windows included. Rows mapped
// below 0 are dropped, gaps stay empty, and nothing is kept past the highest mapped row. Moved
// controls get their new row index, and a graph button gets rebase_graph_rows with old minus new
// (row 7 to 4 gives 3).
void ControlRegistry::rows_moved(const RowMap& map)
{
    std::vector<row_widgets_s> moved;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const int to = map(i);
        if (to < 0)
            continue;
        row_widgets_s& r = rows_[static_cast<std::size_t>(i)];
        if (to != i) {
            if (ParamControl* main = as_param_control(r.main)) {
                main->set_para_idx(to);
                const QByteArray cls = control_class_name(r.main);
                if (cls == ctl_class::eq_graph_button || cls == ctl_class::graph_button)
                    main->rebase_graph_rows(i - to);
            }
            for (QWidget* m : r.mirrors)
                if (ParamControl* pc = as_param_control(m))
                    pc->set_para_idx(to);
        }
        if (static_cast<int>(moved.size()) <= to)
            moved.resize(static_cast<std::size_t>(to) + 1);
        moved[static_cast<std::size_t>(to)] = std::move(r);
    }
    rows_.swap(moved);
}

// ---- modes ---------------------------------------------------------------------------------------

QByteArray ControlRegistry::main_control_class(int row) const
{
    // A planned row answers with its plan's class, anything else with the built control's class
    // (that of null for an empty or missing slot).
    const row_widgets_s* s = slot(row);
    if (s && !s->main && s->pending)
        return s->plan.cls;
    return control_class_name(s ? s->main : nullptr);
}

// 0 for a row with neither a plan nor a parameter control.
int32_t ControlRegistry::main_control_module_id(int row) const
{
    const row_widgets_s* s = slot(row);
    if (s && !s->main && s->pending)
        return s->plan.module_id;
    const ParamControl* pc = as_param_control(s ? s->main : nullptr);
    return pc ? pc->module_id() : 0;
}

void ControlRegistry::set_param_menus_visible(int mode)
{
    // Noted first so that rows built later replay it; only built controls are changed now.
    note_mode_call(mode_call::menus_visible, mode);
    for (int i = 0; i < ctx_.row_count(); ++i)
        if (QWidget* c = built_main_control(i))
            apply_menus_visible(i, c, mode);
}

void ControlRegistry::apply_menus_visible(int row, QWidget* c, int mode)
{
    // Mode 1 hides the channel items and any other mode shows them. An item is touched only when
    // bit 0 of the row's flags for that channel kind is set. Captions differ by class, e.g. the
    // lamp's "&TTL_Out" against the check button's "TTL_Out".
    const bool visible = mode != 1;
    const parameterlist& r = *ctx_.row(row);
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::fader)) {
        if (r.analog_flags & 1)
            set_popup(c, "&Analog", visible);
    } else if (is_class(c, ctl_class::check_button)) {
        if (r.ttl_in_flags & 1)
            set_popup(c, "TTL_In", visible);
        if (r.ttl_out_flags & 1)
            set_popup(c, "TTL_Out", visible);
    } else if (is_class(c, ctl_class::lamp)) {
        if (r.ttl_out_flags & 1)
            set_popup(c, "&TTL_Out", visible);
    }
}

void ControlRegistry::set_param_widgets_mode(int mode)
{
    // Every built main control is set as in place 1, and any nonzero mode hides its editing items.
    note_mode_call(mode_call::widgets_mode, mode);
    for (int i = 0; i < ctx_.row_count(); ++i)
        if (QWidget* c = built_main_control(i))
            set_widget_menus_mode(c, 1, mode != 0 ? 1 : 0);
}

// Mode 1 hides the editing items and other modes show them. Group buttons are handled alike in
// every place. Place 2 covers Delete and, on faders and meters, orientation. Place 1 covers copy
// and channel items by class, and keeps the fader and meter orientation items hidden whatever the
// mode. Other places change nothing.
void ControlRegistry::set_widget_menus_mode(QWidget* c, int place, int mode)
{
    if (!c)
        return;
    const bool show = mode != 1;
    const ParamControl* pc = as_param_control(c);
    const parameterlist* r = pc ? ctx_.row(pc->para_idx()) : nullptr;
    if (is_class(c, ctl_class::group_button)) {
        set_popup(c, "Delete", show);
        set_popup(c, "Change_name", show);
        set_popup(c, "Replace_color", show);
        return;
    }
    if (place == 2) {
        set_popup(c, "Delete", show);
        if (is_class(c, ctl_class::fader) || is_class(c, ctl_class::level_meter)) {
            set_popup(c, "Vertical", show);
            set_popup(c, "Horizontal", show);
        }
        return;
    }
    if (place != 1)
        return;
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::combo_box)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "&Analog", show);
    } else if (is_class(c, ctl_class::check_button)) {
        set_popup(c, "Copy", show);
        if (r && (r->ttl_in_flags & 1))
            set_popup(c, "TTL_In", show);
        if (r && (r->ttl_out_flags & 1))
            set_popup(c, "TTL_Out", show);
    } else if (is_class(c, ctl_class::fader)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "&Analog", show);
        set_popup(c, "Vertical", false);
        set_popup(c, "Horizontal", false);
    } else if (is_class(c, ctl_class::level_meter)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "Vertical", false);
        set_popup(c, "Horizontal", false);
    } else if (is_class(c, ctl_class::selector)) {
        set_popup(c, "&Copy", show);
    } else if (is_class(c, ctl_class::lamp)) {
        set_popup(c, "&Copy", show);
        if (r && (r->ttl_out_flags & 1))
            set_popup(c, "&TTL_Out", show);
    } else if (is_class(c, ctl_class::eq_graph_button) || is_class(c, ctl_class::graph_button)) {
        set_popup(c, "Copy", show);
    }
}

// Mode 1 lets the user operate the control and other modes stop it, within the row's bit-1 flags.
// A knob or fader turns on only while its analog bit 1 is clear, so with it set an operate call
// leaves it as it was. A combo box ignores the mode: automatic drag follows the analog bit 1
// alone. A selector stops or starts its run to match.
void ControlRegistry::set_widget_drag(QWidget* c, int mode)
{
    if (!c)
        return;
    ParamControl* pc = as_param_control(c);
    if (!pc)
        return;
    const parameterlist* r = ctx_.row(pc->para_idx());
    const bool operate = mode == 1;
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::fader)) {
        if (!operate)
            pc->set_drag(false);
        else if (!(r && (r->analog_flags & 2)))
            pc->set_drag(true);
    } else if (is_class(c, ctl_class::check_button)) {
        pc->set_drag(operate && !(r && (r->ttl_in_flags & 2)));
    } else if (is_class(c, ctl_class::eq_graph_button) || is_class(c, ctl_class::graph_button)
               || is_class(c, ctl_class::group_button)) {
        pc->set_drag(operate);
    } else if (is_class(c, ctl_class::combo_box)) {
        pc->set_drag_auto(r && (r->analog_flags & 2));
    } else if (is_class(c, ctl_class::selector)) {
        pc->set_drag(operate);
        if (operate)
            pc->run_stop();
        else
            pc->run_start();
    }
}

// Unlike set_widget_drag, the design lock counts here and every class sets its drag outright.
// Knobs and faders follow the analog bit 1 and check buttons either TTL bit 1. A combo box is
// automatic when not operable or when analog-bound.
void ControlRegistry::set_mirror_drag(QWidget* c, int mode)
{
    ParamControl* pc = as_param_control(c);
    if (!pc)
        return;
    const parameterlist* r = ctx_.row(pc->para_idx());
    const bool operate = mode == 1 && ctx_.locked == 0;
    const bool analog = r && (r->analog_flags & 2);
    const bool ttl = r && ((r->ttl_in_flags & 2) || (r->ttl_out_flags & 2));
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::fader)) {
        pc->set_drag(operate && !analog);
    } else if (is_class(c, ctl_class::check_button)) {
        pc->set_drag(operate && !ttl);
    } else if (is_class(c, ctl_class::combo_box)) {
        pc->set_drag_auto(!operate || analog);
    } else if (is_class(c, ctl_class::eq_graph_button) || is_class(c, ctl_class::graph_button)
               || is_class(c, ctl_class::group_button)) {
        pc->set_drag(operate);
    } else if (is_class(c, ctl_class::selector)) {
        pc->set_drag(operate);
        if (operate)
            pc->run_stop();
        else
            pc->run_start();
    }
}

void ControlRegistry::set_mirrors_drag(int mode)
{
    // Applies to every mirror of every slot and to every group box button.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        for (QWidget* m : mirrors(i))
            set_mirror_drag(m, mode);
    for (auto& level : boxes_)
        for (auto& box : level)
            set_mirror_drag(box.button, mode);
}

void ControlRegistry::set_widgets_enabled(int mode)
{
    // The design lock wins: while it is set nothing is operable, whatever the mode.
    note_mode_call(mode_call::widgets_enabled, mode);
    // While locked, mirrors and box buttons get mode 0. Each mirror is set once per flag byte,
    // with 0 when that byte has bit 1, so the call made for the analog byte, coming last, decides
    // the outcome.
    const bool locked = ctx_.locked != 0;
    const int mirror_mode = locked ? 0 : mode;
    for (int i = 0; i < ctx_.row_count(); ++i) {
        const parameterlist& r = *ctx_.row(i);
        const uint8_t flags[3] = {r.ttl_in_flags, r.ttl_out_flags, r.analog_flags};
        if (QWidget* main = built_main_control(i))
            apply_widgets_enabled(i, main, locked);
        for (QWidget* m : mirrors(i))
            for (uint8_t f : flags)
                set_widget_drag(m, (f & 2) ? 0 : mirror_mode);
    }
    for (auto& level : boxes_)
        for (auto& box : level)
            set_widget_drag(box.button, mirror_mode);
}

int32_t ControlRegistry::widget_param_index(QWidget* c) const
{
    // Row index of a control of a listed parameter class; 0 for null and for any other widget.
    // Reading a selector's row clears its popup.
    if (!c)
        return 0;
    static const char* const classes[] = {
        ctl_class::knob, ctl_class::check_button, ctl_class::fader, ctl_class::level_meter,
        ctl_class::lamp, ctl_class::eq_graph_button, ctl_class::graph_button,
        ctl_class::combo_box, ctl_class::selector,
    };
    const QByteArray name = control_class_name(c);
    for (const char* k : classes) {
        if (name != k)
            continue;
        ParamControl* pc = as_param_control(c);
        if (!pc)
            return 0;
        if (name == ctl_class::selector)
            pc->clear_popup();
        return pc->para_idx();
    }
    return 0;
}

void ControlRegistry::apply_widgets_enabled(int row, QWidget* main, bool locked)
{
    // Calls set_widget_drag for the TTL in, TTL out and analog bytes in turn, with mode 0 when
    // that byte has bit 1 or the design is locked. The last call, for the analog byte, sets the
    // final drag; a check button is also held off by its own TTL in bit.
    const parameterlist& r = *ctx_.row(row);
    const uint8_t flags[3] = {r.ttl_in_flags, r.ttl_out_flags, r.analog_flags};
    for (uint8_t f : flags)
        set_widget_drag(main, (f & 2) || locked ? 0 : 1);
}
