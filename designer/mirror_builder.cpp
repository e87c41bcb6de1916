/*
 * Builds mirrors, extra copies of a row's main control placed on the Monitor window or in a group
 * window, either pasted from the row's existing main control or read back from a document's
 * control record, and turns a placed mirror back into such a record. A table maps each control
 * class and record kind to a maker. Each maker creates the widget, takes its settings from the
 * record, the main control or the registry's plan of it, and wires its change callback to the row.
 * bind_mirror or finish_graph_button then lists it in the registry and trims its popup;
 * delete_mirror unlists and deletes, orient_mirror turns faders and meters.
 */
#include "designer/mirror_builder.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/control_registry.h"
#include "controls/dovirivbar.h"
#include "designer/graph/eqgrp_form.h"
#include "controls/grp_btn.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/module_window_build.h"
#include "designer/module_window_changes.h"
#include "designer/module_window_graph.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/text8.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>

namespace {

// A graph button mirror pasted or read without a main control to size it.
constexpr int kGraphButtonWidth = 50;
constexpr int kGraphButtonHeight = 20;
constexpr int kMirrorFontSize = 8;
// Added on each side: a caption 70 pixels wide needs a button 78 wide.
constexpr int kGraphButtonPadding = 4; // between a graph button's caption and its edges
// A colour number holds red in its low byte and blue in its high byte, as make_check_button
// unpacks it: 0x0000FF gives QColor(255, 0, 0).
constexpr int kRedColour = 0x0000FF; // colour number of red

// Where a mirror's settings come from: the row's main control (`main`, may be null) or, while
// its module window is not made, the registry's plan of it (`plan`), and, when reading, the
// document's record.
struct mirror_source_s {
    // The class being built; a plan is used only when its own class equals this, so a plan for
    // another kind of control is ignored.
    QByteArray cls;
    int32_t row = -1;
    QPoint at;
    // May be of another class than the mirror; main_as returns it only when the classes agree.
    QWidget* main = nullptr;
    // Set only when reading a document; makers use it to tell reading from pasting.
    const control_record_s* record = nullptr;
    // Set only by read_mirror, and only then is `main` left null.
    const ControlRegistry::planned_control_s* plan = nullptr;
};

// These dereference without checks; paste_mirror and read_mirror call env_ready before any maker
// runs.
DesignContext& context_of(const mirror_env_s& env) { return *env.objects.context; }
ControlRegistry& registry_of(const mirror_env_s& env) { return *env.objects.controls; }

// The row must exist; both entry points check context_of(env).row before building.
const parameterlist& row_of(const mirror_env_s& env, const mirror_source_s& s)
{
    return *context_of(env).row(s.row);
}

// Null unless the main control's class name is exactly T's meta-object class name, so a maker
// never casts a control of another class.
template <class T>
T* main_as(const mirror_source_s& s)
{
    return s.main && control_class_name(s.main) == T::staticMetaObject.className() ? static_cast<T*>(s.main)
                                                                                     : nullptr;
}

QFont small_font(const QWidget* w)
{
    QFont f = w->font();
    f.setPointSize(kMirrorFontSize);
    return f;
}

// What every mirror takes: row, module id, names and hint of the main control; listed in the
// row's mirrors; its popup offers "Delete" only.
void bind_mirror(const mirror_env_s& env, const mirror_source_s& s, QWidget* control, PanelControl* pc)
{
    pc->set_para_idx(s.row);
    const auto* main_pc = dynamic_cast<const PanelControl*>(s.main);
    // The record's module id wins over the main control's; with neither, the mirror keeps its own
    // default.
    if (s.record)
        pc->set_module_id(s.record->module_id);
    else if (main_pc)
        pc->set_module_id(main_pc->module_id());
    if (main_pc) {
        pc->control_name = main_pc->control_name;
        pc->module_name = main_pc->module_name;
    } else if (s.plan) {
        pc->control_name = s.plan->control_name;
        pc->module_name = s.plan->module_name;
    }
    if (s.main)
        control->setToolTip(s.main->toolTip());
    else if (s.plan)
        control->setToolTip(s.plan->hint);
    registry_of(env).add_mirror(s.row, control);
    // Both captions are hidden, with and without the accelerator mark, whichever one the control's
    // popup uses.
    for (const char* copy : {"Copy", "&Copy"})
        pc->set_popup_item_visible(QString::fromLatin1(copy), false);
    for (int kind : {channel_ttl_in, channel_ttl_out, channel_analog})
        pc->set_channel_menu_visible(static_cast<channel_kind>(kind), false);
    const QString del = QStringLiteral("Delete");
    // The handler is wired only when the popup has a "Delete" item; the callback is copied in and
    // checked for null when clicked, not now.
    if (pc->has_popup_item(del)) {
        pc->set_popup_item_visible(del, true);
        const auto click = env.delete_click;
        pc->on_popup_item(del, [click] {
            if (click)
                click();
        });
    }
}

// The "Vertical" and "Horizontal" items of a fader or level meter, known by their names.
void wire_orientation(const mirror_env_s& env, QWidget* control, PanelControl* pc, bool vertical)
{
    for (const char* name : {kVerticalItemName, kHorizontalItemName}) {
        const QString caption = QString::fromLatin1(name);
        if (!pc->has_popup_item(caption))
            continue;
        pc->set_popup_item_visible(caption, true);
        // The item that matches the mirror's orientation is checked and the other unchecked:
        // vertical true checks "Vertical" and unchecks "Horizontal".
        pc->set_popup_item_check(caption, true, (name == kVerticalItemName) == vertical);
        const auto click = env.orientation_click;
        const QByteArray item_name(name);
        // Hands the clicked control and the item's name to the environment's callback, which may
        // pass them to orient_mirror.
        pc->on_popup_item(caption, [click, control, item_name] {
            if (click)
                click(control, item_name);
        });
    }
}

// The mirror's operable state in the panel's mode (the design lock makes it inert).
void set_operable(const mirror_env_s& env, QWidget* control)
{
    // Drag mode 1 while the panel is in control mode, 0 otherwise.
    registry_of(env).set_mirror_drag(control, env.control_mode ? 1 : 0);
}

// `at` is the widget placed on the panel, the control itself when null; a combo passes the frame
// that holds it.
mirror_s placed(QWidget* control, QWidget* at = nullptr, panel_control_role role = panel_control_role::mirror)
{
    return {control, at ? at : control, role};
}

mirror_s make_knob(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* k = new TBMPKnob(env.parent);
    k->move(s.at);
    const auto* main = main_as<TBMPKnob>(s);
    const parameterlist& r = row_of(env, s);
    // Read: face list from the context, range and digits from the record, value from the row.
    // Pasted: everything copied from the main control, which paste_mirror has required to be of
    // this class.
    if (s.record) {
        k->picture_list = context_of(env).picture_list;
        k->picture_index = s.record->picture_index;
        k->default_face_path = platform::program_file(QStringLiteral("05.bmp"));
        k->SetDigits(s.record->digits);
        k->SetMaxValue(s.record->max_value);
        k->SetMinValue(s.record->min_value);
        k->SetCurValue(r.value);
    } else {
        k->picture_list = main->picture_list;
        k->picture_index = main->picture_index;
        k->default_face_path = main->default_face_path;
        k->SetDigits(main->Digits());
        k->SetMaxValue(main->Max());
        k->SetMinValue(main->Min());
        k->SetCurValue(main->Position());
    }
    const shell_objects_s o = env.objects;
    // The shell objects are captured by value; a change casts the sender back and applies the
    // knob's position to its own row.
    k->OnChange = [o](QWidget* w) {
        if (auto* knob = qobject_cast<TBMPKnob*>(w))
            apply_knob_change(o, w, knob->para_idx(), knob->Position());
    };
    bind_mirror(env, s, k, k);
    k->set_external();
    set_operable(env, k);
    return placed(k);
}

mirror_s make_fader(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* f = new TDovirivBar(env.parent);
    f->move(s.at);
    const auto* main = main_as<TDovirivBar>(s);
    if (s.record) {
        f->SetDigits(s.record->digits);
        f->SetMaxValue(s.record->max_value);
        f->SetMinValue(s.record->min_value);
        // Only kOrientationVertical gives a vertical fader; any other stored value gives a
        // horizontal one.
        f->SetOrientation(s.record->orientation == kOrientationVertical ? TzelOrientation::Vertical
                                                                        : TzelOrientation::Horizontal);
    } else {
        f->SetDigits(main->Digits());
        f->SetMaxValue(main->Max());
        f->SetMinValue(main->Min());
    }
    f->create_edit();
    // A read fader starts at the row's value, a pasted one at the main control's position.
    f->SetCurValue(s.record ? row_of(env, s).value : main->Position());
    const shell_objects_s o = env.objects;
    f->OnChange = [o](QWidget* w) {
        if (auto* fader = qobject_cast<TDovirivBar*>(w))
            apply_bar_change(o, w, fader->para_idx(), fader->Position());
    };
    bind_mirror(env, s, f, f);
    wire_orientation(env, f, f, f->Orientation() == TzelOrientation::Vertical);
    f->set_external();
    set_operable(env, f);
    return placed(f);
}

mirror_s make_meter(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* m = new TLedBar(env.parent);
    m->mirror = true;
    // Vertical unless a record says horizontal, so every pasted meter starts vertical.
    const bool vertical = !s.record || s.record->orientation != kOrientationHorizontal;
    m->SetOrientation(vertical ? TLedBar::Vertical : TLedBar::Horizontal);
    m->move(s.at);
    const parameterlist& r = row_of(env, s);
    // A meter's range and position always come from the row, never from the record or the main
    // control.
    m->SetMaxValue(r.max_value);
    m->SetMinValue(r.min_value);
    m->SetPosition(r.value);
    bind_mirror(env, s, m, m);
    wire_orientation(env, m, m, vertical);
    return placed(m);
}

mirror_s make_lamp(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* l = new TBrix_imled(env.parent);
    l->move(s.at);
    if (s.record) {
        l->SetType(s.record->lamp_type);
        // Lit only when the row's value is exactly 1.0.
        l->SetChecked(row_of(env, s).value == 1.0f);
    } else {
        const auto* main = main_as<TBrix_imled>(s);
        l->SetChecked(main->Checked());
        l->SetType(main->Type());
    }
    bind_mirror(env, s, l, l);
    l->set_external();
    return placed(l);
}

mirror_s make_check_button(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* b = new TSCheckButton(env.parent);
    b->move(s.at);
    const auto* main = main_as<TSCheckButton>(s);
    const parameterlist& r = row_of(env, s);
    // Settings come from the main control when there is one, else from the plan when it plans a
    // check button; otherwise the button keeps its defaults.
    if (main) {
        b->SetColor(main->Color());
        b->momentary = main->momentary;
        b->mode = main->mode;
        b->name_digit = main->name_digit;
    } else if (s.plan && s.plan->cls == s.cls) {
        b->momentary = s.plan->momentary;
        b->mode = s.plan->mode;
        b->name_digit = s.plan->name_digit;
    }
    if (s.record || !main) {
        // Read from a document: red on the Monitor window, the row's colour (red when none) in a
        // group window.
        const int32_t c = env.group_window && r.colour != 0 ? r.colour : kRedColour;
        b->SetColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    b->init_back_bmps();
    // Read or planned buttons take their state from the row (pressed when the value is exactly
    // 1.0); pasted ones copy the main control's.
    b->SetDown(s.record || !main ? r.value == 1.0f : main->Down());
    const shell_objects_s o = env.objects;
    b->OnChange = [o](QWidget* w) {
        if (auto* btn = qobject_cast<TSCheckButton*>(w))
            apply_btn_change(o, w, btn->para_idx(), btn->Down());
    };
    bind_mirror(env, s, b, b);
    // The same bit bound_channel reads as a bound TTL channel, in either direction.
    if ((r.ttl_in_flags & 2) || (r.ttl_out_flags & 2))
        b->set_external();
    set_operable(env, b);
    return placed(b);
}

mirror_s make_combo(const mirror_env_s& env, const mirror_source_s& s)
{
    // The combo sits one pixel inside a raised frame, and the frame is what is placed on the
    // panel; mirror_record and delete_mirror reach the combo as the frame's direct child.
    auto* panel = new TPanel(env.parent);
    panel->move(s.at);
    auto* c = new TORVComboBox(panel);
    c->setEditable(false);
    c->move(1, 1);
    const auto* main = main_as<TORVComboBox>(s);
    if (main)
        c->resize(main->size());
    else if (s.plan && s.plan->cls == s.cls)
        c->resize(s.plan->size);
    if (s.record) {
        std::vector<combo_s> items;
        // The record's item names are 8-bit text, converted here, and mirror_record converts them
        // back.
        for (const combo_item_record_s& i : s.record->items)
            items.push_back({platform::from_8bit(i.name), i.value});
        c->assign_items(items);
    } else {
        c->assign_items(main->items());
    }
    // The item whose value equals the row's value is selected.
    c->select_by_value(row_of(env, s).value);
    // One pixel wider and taller than the combo: a 120 by 22 combo gives a 121 by 23 frame.
    panel->resize(c->width() + 1, c->height() + 1);
    c->holder = panel;
    const shell_objects_s o = env.objects;
    c->on_value_changed = [o](QWidget* w) {
        if (auto* combo = qobject_cast<TORVComboBox*>(w))
            apply_combo_change(o, w, combo->para_idx(), combo->cur_value);
    };
    bind_mirror(env, s, c, c);
    c->draw_analog_badge();
    set_operable(env, c);
    // Returned with the frame as the placed widget and the combo as the control, in the
    // combo_panel role.
    return placed(c, panel, panel_control_role::combo_panel);
}

mirror_s make_selector(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* sel = new TOrv_radio(env.parent);
    sel->move(s.at);
    const auto* main = main_as<TOrv_radio>(s);
    if (s.record) {
        sel->init_rb(1);
        sel->init_rb(s.record->panel_type);
        // A read selector takes the row's value; a pasted one, the main control's size, panel type
        // and position.
        sel->SetCurValue(row_of(env, s).value);
    } else {
        sel->resize(main->size());
        sel->init_rb(main->panel_type());
        sel->SetCurValue(main->Position());
    }
    const shell_objects_s o = env.objects;
    sel->OnChange = [o](QWidget* w) {
        if (auto* radio = qobject_cast<TOrv_radio*>(w))
            apply_radio_change(o, w, radio->para_idx(), radio->Position());
    };
    bind_mirror(env, s, sel, sel);
    set_operable(env, sel);
    return placed(sel);
}

// What both graph buttons share: the main control's window, colour and names (while the main
// control is only planned: the plan's, and the window through the registry when first opened),
// font size 8, "Delete" only, a shown window listed in the Window menu.
void finish_graph_button(const mirror_env_s& env, const mirror_source_s& s, TGraphButtonBase* b,
                         const TGraphButtonBase* main)
{
    b->move(s.at);
    b->setFont(small_font(b));
    b->setFocusPolicy(Qt::NoFocus);
    b->set_para_idx(s.row);
    if (main) {
        // Copied from the main control, the button shares its graph window rather than getting a
        // new one.
        b->set_graph_window(main->graph_window());
        b->setStyleSheet(main->styleSheet());
        b->setAutoFillBackground(main->autoFillBackground());
        b->setToolTip(main->toolTip());
        b->control_name = main->control_name;
        b->hint_prefix = main->hint_prefix;
        b->set_module_id(main->module_id());
    } else if (s.plan && s.plan->cls == s.cls) {
        // A negative plan colour leaves the button's background unfilled.
        if (s.plan->colour >= 0) {
            b->setAutoFillBackground(true);
            b->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour_from_number(s.plan->colour).name()));
        }
        b->setToolTip(s.plan->hint);
        b->control_name = s.plan->button_name;
        b->hint_prefix = s.plan->button_prefix;
        b->set_module_id(s.plan->module_id);
        QPointer<ControlRegistry> controls(&registry_of(env));
        // The window is looked up through the registry by row each time it is needed; QPointer
        // gives null once the registry is gone.
        b->set_window_source([controls, b]() -> QWidget* {
            return controls ? controls->graph_button_window(b->para_idx()) : nullptr;
        });
    }
    // The record's module id overrides what the main control or plan gave.
    if (s.record)
        b->set_module_id(s.record->module_id);
    WindowMenu* menu = env.objects.menu;
    // The button is the connection's context, so the connection ends with the button; each window
    // it shows is added to the Window menu when there is one.
    QObject::connect(b, &TGraphButtonBase::graph_window_shown, b, [menu](QWidget* window) {
        if (menu)
            menu->add_window_menu(window);
    });
    b->set_popup_item_visible(QStringLiteral("Copy"), false);
    b->set_popup_item_visible(QStringLiteral("Delete"), true);
    const auto click = env.delete_click;
    b->on_delete([click] {
        if (click)
            click();
    });
    registry_of(env).add_mirror(s.row, b);
    set_operable(env, b);
}

// A graph button at least as wide as its caption in its own font.
void fit_caption(TGraphButtonBase* b)
{
    // Measured in the button's own font, which finish_graph_button has already made point size 8,
    // so this must run after it.
    const int needed = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2 * kGraphButtonPadding;
    // Only widens: a 50-wide button whose caption needs 78 grows to 78, a wider button keeps its
    // width.
    if (b->width() < needed)
        b->resize(needed, b->height());
}

mirror_s make_graph_button(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* b = new TGrp_Btn(env.parent);
    const auto* main = main_as<TGrp_Btn>(s);
    b->resize(kGraphButtonWidth, kGraphButtonHeight);
    // Only a pasted button copies the main control's caption; a read one always says "View
    // graphic".
    b->setText(main && !s.record ? main->text() : QStringLiteral("View graphic"));
    finish_graph_button(env, s, b, main);
    fit_caption(b);
    return placed(b);
}

mirror_s make_eq_button(const mirror_env_s& env, const mirror_source_s& s)
{
    auto* b = new TEQGrp_Btn(env.parent);
    const auto* main = main_as<TEQGrp_Btn>(s);
    const bool planned = s.plan && s.plan->cls == s.cls;
    // Size from the main control, else the plan, else 50 by 20; fit_caption may widen it
    // afterwards.
    b->resize(main ? main->size() : planned ? s.plan->size : QSize(kGraphButtonWidth, kGraphButtonHeight));
    // Pasted, and read into a group window: "Graphic"; read onto the Monitor window: "View graphic".
    b->setText(s.record && !env.group_window ? QStringLiteral("View graphic") : QStringLiteral("Graphic"));
    finish_graph_button(env, s, b, main);
    fit_caption(b);
    if (s.record)
        b->document_band_count = s.record->band_count;
    if (s.record && (main || planned)) {
        // The band count the document stored is the EQ window's own; the window keeps the one
        // its module's table gave it, and the document gets its own back.
        auto* eq = main ? qobject_cast<TEQGrp_Form*>(main->graph_window()) : nullptr;
        // The window's count, else the plan's, else the record's own (which can never differ); a
        // mismatch is only logged, and nothing is changed.
        const int bands = eq ? eq->band_count() : planned && !main ? s.plan->band_count : s.record->band_count;
        if (bands != s.record->band_count)
            platform::debug_log(QStringLiteral("Monitor: EQ button of row %1 stored %2 bands, its window has %3")
                                    .arg(s.row)
                                    .arg(s.record->band_count)
                                    .arg(bands));
    }
    return placed(b);
}

using maker_fn = mirror_s (*)(const mirror_env_s&, const mirror_source_s&);

struct mirror_kind_s {
    const char* cls;
    int32_t kind;
    maker_fn make;
};

// Lookups scan this in order and take the first match, by class name or by record kind.
const mirror_kind_s kMirrorKinds[] = {
    {ctl_class::eq_graph_button, kind_eq_graph_button, make_eq_button},
    {ctl_class::graph_button, kind_graph_button, make_graph_button},
    {ctl_class::combo_box, kind_combo_box, make_combo},
    {ctl_class::selector, kind_selector, make_selector},
    {ctl_class::knob, kind_knob, make_knob},
    {ctl_class::level_meter, kind_level_meter, make_meter},
    {ctl_class::lamp, kind_lamp, make_lamp},
    {ctl_class::check_button, kind_check_button, make_check_button},
    {ctl_class::fader, kind_fader, make_fader},
};

// Null for a class with no mirror kind, which paste_mirror and mirror_record treat as refusal.
const mirror_kind_s* kind_of_class(const QByteArray& cls)
{
    for (const mirror_kind_s& k : kMirrorKinds)
        if (cls == k.cls)
            return &k;
    return nullptr;
}

const mirror_kind_s* kind_of_record(int32_t kind)
{
    for (const mirror_kind_s& k : kMirrorKinds)
        if (kind == k.kind)
            return &k;
    return nullptr;
}

// Context, registry and parent must all be set, since every maker dereferences them.
bool env_ready(const mirror_env_s& env) { return env.objects.context && env.objects.controls && env.parent; }

} // namespace

// The holder around a combo mirror: a raised panel frame one pixel thick, matching the one-pixel
// offset of the combo inside it.
TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

mirror_s paste_mirror(const mirror_env_s& env, const QByteArray& class_name, int32_t row, QPoint at)
{
    const mirror_kind_s* k = kind_of_class(class_name);
    // An unknown class, an unready environment or a missing row gives an empty mirror.
    if (!k || !env_ready(env) || !context_of(env).row(row))
        return {};
    mirror_source_s s{class_name, row, at, registry_of(env).main_control(row), nullptr};
    // Pasting needs a main control of exactly the pasted class to copy from; otherwise the paste
    // is logged and refused.
    if (control_class_name(s.main) != class_name) {
        platform::debug_log(QStringLiteral("Paste: row %1 has no %2 to copy").arg(row).arg(QString::fromLatin1(class_name)));
        return {};
    }
    return k->make(env, s);
}

mirror_s read_mirror(const mirror_env_s& env, const control_record_s& record)
{
    const mirror_kind_s* k = kind_of_record(record.kind);
    if (!k || !env_ready(env) || !context_of(env).row(record.row))
        return {};
    // A mirror read from a document takes what it needs of a main control not yet made from the
    // registry's plan; a graph button's window is made when the mirror is first opened.
    ControlRegistry& controls = registry_of(env);
    // When the registry has a plan for the row, any main control is ignored and the mirror is
    // built from the record and the plan alone.
    const ControlRegistry::planned_control_s* plan = controls.planned_control(record.row);
    const bool by_plan = plan != nullptr;
    mirror_source_s s{k->cls, record.row, {record.left, record.top},
                      by_plan ? nullptr : controls.main_control(record.row), &record, by_plan ? plan : nullptr};
    return k->make(env, s);
}

QByteArray mirror_class(const QWidget* placed) { return control_class_name(placed); }

bool mirror_record(const QWidget* placed, QPoint at, control_record_s& out)
{
    const QByteArray cls = mirror_class(placed);
    const QWidget* control = placed;
    // A combo mirror is placed as its frame, so the record is taken from the combo inside; a frame
    // without one gives no record.
    if (cls == "TPanel") {
        control = placed->findChild<const TORVComboBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (!control)
            return false;
    }
    const mirror_kind_s* k = kind_of_class(control_class_name(control));
    const auto* pc = dynamic_cast<const ParamControl*>(control);
    // Both a known kind and a parameter control are needed, for the row and module id.
    if (!k || !pc)
        return false;
    // Reset first, so fields the kind does not use keep their defaults rather than values from an
    // earlier record.
    out = control_record_s{};
    out.kind = k->kind;
    out.top = at.y();
    out.left = at.x();
    out.row = pc->para_idx();
    out.module_id = pc->module_id();
    if (const auto* knob = qobject_cast<const TBMPKnob*>(control)) {
        out.picture_index = knob->picture_index;
        out.max_value = knob->Max();
        out.min_value = knob->Min();
        out.digits = knob->Digits();
    } else if (const auto* fader = qobject_cast<const TDovirivBar*>(control)) {
        out.max_value = fader->Max();
        out.min_value = fader->Min();
        out.digits = fader->Digits();
        out.orientation = fader->Orientation() == TzelOrientation::Vertical ? kOrientationVertical
                                                                            : kOrientationHorizontal;
    } else if (const auto* meter = qobject_cast<const TLedBar*>(control)) {
        out.orientation = meter->Orientation() == TLedBar::Vertical ? kOrientationVertical : kOrientationHorizontal;
    } else if (const auto* lamp = qobject_cast<const TBrix_imled*>(control)) {
        out.lamp_type = lamp->Type();
    } else if (const auto* eq = qobject_cast<const TEQGrp_Btn*>(control)) {
        auto* window = qobject_cast<TEQGrp_Form*>(eq->graph_window());
        // The document's count when it has one (zero or more), else the EQ window's, else 0.
        out.band_count = eq->document_band_count >= 0 ? eq->document_band_count : window ? window->band_count() : 0;
    } else if (const auto* combo = qobject_cast<const TORVComboBox*>(control)) {
        for (const combo_s& i : combo->items())
            out.items.push_back({platform::to_8bit(i.name), i.value});
    } else if (const auto* sel = qobject_cast<const TOrv_radio*>(control)) {
        out.panel_type = sel->panel_type();
    }
    return true;
}

void delete_mirror(const shell_objects_s& objects, QWidget* placed)
{
    if (!placed)
        return;
    std::vector<QWidget*> bound{placed};
    // For a combo's frame, the combos inside are unlisted rather than the frame, since the combo
    // is what the registry holds.
    if (mirror_class(placed) == "TPanel") {
        bound.clear();
        for (auto* c : placed->findChildren<TORVComboBox*>(QString(), Qt::FindDirectChildrenOnly))
            bound.push_back(c);
    }
    for (QWidget* c : bound) {
        ParamControl* pc = as_param_control(c);
        if (!pc)
            continue;
        if (objects.controls)
            objects.controls->remove_mirror(pc->para_idx(), c);
        pc->set_drag(false);
        // A graph button forgets its window and its window source before it is deleted.
        if (auto* g = qobject_cast<TGraphButtonBase*>(c)) {
            g->set_graph_window(nullptr);
            g->clear_window_source();
        }
    }
    // Deleting the placed widget deletes its children too, so a frame takes its combo with it.
    delete placed;
}

bool orient_mirror(QWidget* control, const QByteArray& item_name)
{
    const std::optional<mirror_orientation> o = orientation_of_item(item_name);
    auto* pc = dynamic_cast<PanelControl*>(control);
    // False for a name that is not an orientation item or a control that is not a panel control;
    // other control kinds are refused below.
    if (!o || !pc)
        return false;
    const bool vertical = *o == mirror_orientation::vertical;
    if (auto* fader = qobject_cast<TDovirivBar*>(control)) {
        fader->SetOrientation(vertical ? TzelOrientation::Vertical : TzelOrientation::Horizontal);
    } else if (auto* meter = qobject_cast<TLedBar*>(control)) {
        meter->SetOrientation(vertical ? TLedBar::Vertical : TLedBar::Horizontal);
        // Its scale is drawn again for the new orientation.
        const float max = meter->MaxValue(), min = meter->MinValue(), pos = meter->Position();
        // Setting the range and position again after the orientation changes makes the meter draw
        // its scale anew.
        meter->SetMaxValue(max);
        meter->SetMinValue(min);
        meter->SetPosition(pos);
    } else {
        return false;
    }
    // The check marks follow the new orientation: vertical checks "Vertical" and unchecks
    // "Horizontal".
    for (const char* name : {kVerticalItemName, kHorizontalItemName})
        pc->set_popup_item_checked(QString::fromLatin1(name), (name == kVerticalItemName) == vertical);
    return true;
}

row_channel bound_channel(const shell_objects_s& objects, int32_t row)
{
    const parameterlist* r = objects.context ? objects.context->row(row) : nullptr;
    if (!r)
        return row_channel::none;
    // Analog is tested before TTL in, and TTL in before TTL out: a row with analog_flags 3 and
    // ttl_in_flags 2 reports analog.
    if (r->analog_flags & 2)
        return row_channel::analog;
    if (r->ttl_in_flags & 2)
        return row_channel::ttl_in;
    if (r->ttl_out_flags & 2)
        return row_channel::ttl_out;
    return row_channel::none;
}
