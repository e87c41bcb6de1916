#include "designer/channel_menus.h"

#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "core/channel_assignment.h"
#include "core/design_context.h"
#include "designer/component_form.h"
#include "designer/panel/panel_session.h"
#include "dsp/dsp_design_host.h"
#include "dsp/mcu_table.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

constexpr uint8_t kBoundBit = 0x02;

// Ticks item `index` of the kind's submenu and unticks the others; -1 unticks all.
void mark_items(PanelControl* pc, int kind, int index)
{
    pc->set_channel_checked_item(static_cast<channel_kind>(kind), index);
}

// The marks a control of a kind shows for `channel`: TTL Out ticks "None" for no channel,
// the counted kinds tick nothing.
int mark_of(int kind, int channel)
{
    return channel >= 1 || kind == channel_ttl_out ? channel : -1;
}

const QString& bound_text(int kind)
{
    switch (kind) {
    case channel_ttl_in: return channel_text::ttl_in_hint;
    case channel_ttl_out: return channel_text::ttl_out_hint;
    default: return channel_text::analog_hint;
    }
}

// The hint of a control whose binding of one kind went: a binding of another kind still held
// keeps naming its channel; with none the hint is the control's name.
QString unbound_hint(const PanelControl& pc, const parameterlist& r)
{
    if (r.ttl_in_flags & kBoundBit)
        return channel_text::ttl_in_hint + QString::number(r.ttl_in_channel);
    if (r.ttl_out_flags & kBoundBit)
        return channel_text::ttl_out_hint + QString::number(r.ttl_out_channel);
    if (r.analog_flags & kBoundBit)
        return channel_text::analog_hint + QString::number(r.analog_channel);
    return pc.control_name;
}

bool is_class(const QWidget* w, const char* cls) { return control_class_name(w) == cls; }

// Bound to an input channel: the user no longer operates it (a combo box takes automatic
// drag mode, so a press does not open its list).
void make_inert(QWidget* w)
{
    ParamControl* pc = as_param_control(w);
    if (!pc)
        return;
    if (is_class(w, ctl_class::combo_box))
        pc->set_drag_auto(true);
    else
        pc->set_drag(false);
}

void redraw_badge(QWidget* w)
{
    if (ParamControl* pc = as_param_control(w))
        pc->set_external();
}

} // namespace

ChannelMenus::ChannelMenus(QObject* parent) : QObject(parent) {}

bool ChannelMenus::mirrors_in_control_mode() const
{
    return panels_ && !panels_->palette().edit_mode();
}

bool ChannelMenus::pins_connected(QWidget* control, int row) const
{
    if (!objects_.context || !objects_.context->single_design())
        return false;
    const auto* window = qobject_cast<const TComponentForm*>(control->window());
    return window && window->design && parameter_pins_connected(*window->design, row);
}

void ChannelMenus::item_clicked(QWidget* control, int kind, int item_index)
{
    auto* pc = dynamic_cast<PanelControl*>(control);
    if (!pc || !objects_.context || !objects_.controls)
        return;
    DesignContext& ctx = *objects_.context;
    ControlRegistry& controls = *objects_.controls;
    const int items = pc->channel_item_count(static_cast<channel_kind>(kind));
    if (items == 0)
        return;
    const int row = pc->para_idx();
    const parameterlist* r = ctx.row(row);
    const bool main = r && controls.built_main_control(row) == control;
    if (!main || item_index < 0 || item_index >= items) {
        platform::debug_log(QStringLiteral("channel item %1 of kind %2 ignored: the control is not bound to row %3")
                                .arg(item_index)
                                .arg(kind)
                                .arg(row));
        int channel = 0;
        if (r && main)
            channel = kind == channel_ttl_in ? r->ttl_in_channel : kind == channel_ttl_out ? r->ttl_out_channel
                                                                                           : r->analog_channel;
        mark_items(pc, kind, mark_of(kind, channel));
        return;
    }

    ChannelAssignment assignment(ctx);
    const channel_choice_s choice = assignment.choose(kind, row, pc->module_id(), item_index);
    if (choice.status != channel_choice_status::done) {
        const QString text = ChannelAssignment::refusal_text(kind, choice.status);
        if (!text.isEmpty())
            platform::message_box(QStringLiteral("Error"), text, platform::MsgIcon::Stop);
        mark_items(pc, kind, mark_of(kind, choice.channel));
        return;
    }
    mark_items(pc, kind, mark_of(kind, choice.channel));

    const parameterlist& bound = *ctx.row(row);
    const std::vector<QWidget*> mirrors = controls.mirrors(row);
    const bool input = kind != channel_ttl_out;
    if (choice.channel >= 1) {
        const QString hint = bound_text(kind) + QString::number(choice.channel);
        control->setToolTip(hint);
        if (input)
            make_inert(control);
        for (QWidget* m : mirrors) {
            if (!input && !is_class(m, ctl_class::lamp) && !is_class(m, ctl_class::check_button))
                continue;
            m->setToolTip(hint);
            if (input)
                make_inert(m);
        }
    } else {
        const QString hint = unbound_hint(*pc, bound);
        control->setToolTip(hint);
        if (input)
            controls.set_widget_drag(control, ctx.locked ? 0 : 1);
        for (QWidget* m : mirrors) {
            m->setToolTip(hint);
            if (input)
                controls.set_mirror_drag(m, mirrors_in_control_mode() ? 1 : 0);
        }
    }
    redraw_badge(control);
    for (QWidget* m : mirrors)
        redraw_badge(m);

    // The document holds the row's channel; the MCU table only the rows whose pins connect.
    if (choice.row_changed() && objects_.services) {
        objects_.services->set_modified(1);
        if (pins_connected(control, row))
            objects_.services->set_compiled(0);
    }
    emit channel_view_refresh(control, kind);
}
