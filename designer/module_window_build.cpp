/*
 * Builds the controls of a module control window from its parsed layout lines and binds each
 * control to its parameter row. build_first_level_line and build_second_level_line choose a
 * builder by keyword. Each first-level line that binds a row takes the module's next row through
 * module_build_s::take_row. Every builder works through the shared module_build_s: its parent,
 * window, registry and context, mode, problem list and curve links. plan_module_rows walks the
 * same lines without making widgets: it records a planned control for each row and registers
 * channels, button groups, colours and curve links. A later build with rows_planned set then only
 * shows what was already registered instead of registering it again.
 */
#include "designer/module_window_build.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/control_registry.h"
#include "controls/dovirivbar.h"
#include "designer/graph/eqgrp_form.h"
#include "controls/grp_btn.h"
#include "designer/graph/grp_form.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/bus_form.h"
#include "designer/component_form.h"
#include "designer/module_window_graph.h"
#include "platform/paths.h"
#include "platform/text8.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace {

// kBoundBit is tested in a row's analog_flags, ttl_in_flags and ttl_out_flags to tell whether a
// channel is bound; kMenuBit tells whether the matching channel submenu is offered.
constexpr int kBoundBit = 0x02;
constexpr int kMenuBit = 0x01;
// In a single-design context, cut_channel_menu trims each channel submenu to this many items.
constexpr int kSingleDesignChannels = 8;
// colour_from_number reads the low byte as red, so kRed (0x0000FF) becomes red 255, green 0, blue
// 0, and kGreen becomes green 128.
constexpr int32_t kGreen = 0x008000;
constexpr int32_t kRed = 0x0000FF;

// Both helpers dereference the shell objects without a check, so the context and the registry must
// be set before any builder runs.
DesignContext& context_of(const module_build_s& b) { return *b.objects.context; }
ControlRegistry& controls_of(const module_build_s& b) { return *b.objects.controls; }

// Builders treat null as "no row"; that is how the -1 from an exhausted take_row reaches them.
parameterlist* row_ptr(const module_build_s& b, int32_t row)
{
    return context_of(b).row(row);
}

bool single_design(const module_build_s& b) { return context_of(b).single_design(); }

QFont small_font(const QWidget* w)
{
    QFont f = w->font();
    f.setPointSize(8);
    return f;
}

// The number is the low 16 bits of module_id plus one: module_id 0x00030002 gives the caption
// "name(3)".
QString module_caption(const TComponentForm* w)
{
    return platform::from_8bit(w->module_name) + QStringLiteral("(%1)").arg((w->module_id & 0xFFFF) + 1);
}

// Popup "Copy" / "&Copy", the mouse hook and a hidden "Delete" of a panel control.
void wire_common(module_build_s& b, QWidget* control, PanelControl* pc, const char* copy_caption)
{
    TComponentForm* w = b.window;
    // The Copy handler captures the window and the control, so a copy always names the control
    // that was clicked.
    pc->on_popup_item(QString::fromLatin1(copy_caption), [w, control] { w->control_copy_click(control); });
    pc->OnMouseDown = [](QWidget* s, QMouseEvent* e) { TComponentForm::control_mouse_down(s, e); };
    // Module-window controls keep Delete hidden; only mirrors show it.
    pc->set_popup_item_visible(QStringLiteral("Delete"), false);
}

// Wires every item of a channel submenu to its handler.
using channel_handler_fn = void (TComponentForm::*)(QWidget*, int);
// The handler is a member-function pointer, so one helper wires Analog_Click, Bar_Analog_Click,
// combo_Analog_Click, TTL_InClick or TTL_OutClick to the same submenu shape.
void wire_channel_menu(module_build_s& b, QWidget* control, PanelControl* pc, int kind, channel_handler_fn handler)
{
    TComponentForm* w = b.window;
    pc->on_channel_item(static_cast<channel_kind>(kind),
                        [w, control, handler](int item) { (w->*handler)(control, item); });
}

// A bound channel of a row: registered in the context, or, when the rows were planned (the
// registration is done), shown on the control as the registration would have shown it.
void register_channel(module_build_s& b, int kind, int32_t row, int channel)
{
    DesignContext& ctx = context_of(b);
    // Before planning, the channel is stored in the context by kind; any kind other than TTL In or
    // TTL Out counts as analogue.
    if (!b.rows_planned) {
        if (kind == channel_ttl_in)
            ctx.set_ttl_in_channel(row, channel);
        else if (kind == channel_ttl_out)
            ctx.set_ttl_out_channel(row, channel);
        else
            ctx.set_ttl_analog_channel(row, channel);
        return;
    }
    // After planning, plan_module_rows has already registered the channel, so it is only shown,
    // and only for an existing row and a channel in 1..kMaxChannel; channel 0 shows nothing.
    if (ctx.row(row) && channel >= 1 && channel <= kMaxChannel)
        controls_of(b).show_channel_bound(kind, row, channel);
}

void set_hint(QWidget* control, const QString& hint)
{
    control->setToolTip(hint);
}

QString channel_hint(const char* text, int channel)
{
    return QString::fromLatin1(text) + QString::number(channel);
}

// Binds a control with an Analog channel menu to its row; a row bound to an analogue input
// ticks that channel, re-registers it and shows it in the hint. True when bound.
template <class Control>
bool bind_analog_row(Control* c, module_build_s& b, int32_t row, const QString& unbound)
{
    // Binding comes first, so even an unbound control becomes its row's main control.
    bind_control_row(controls_of(b), c, c, row, b.window->module_id);
    const parameterlist* r = row_ptr(b, row);
    // A missing row or a clear bound bit leaves the control with its name hint and no channel
    // tick.
    if (!r || !(r->analog_flags & kBoundBit)) {
        set_hint(c, unbound);
        return false;
    }
    const int ch = r->analog_channel;
    c->set_channel_item(channel_analog, ch);
    register_channel(b, channel_analog, row, ch);
    set_hint(c, channel_hint("Set Analog Channel ", ch));
    return true;
}

void report_bad_number(module_build_s& b, const layout_line_s& l, int column, const char* what)
{
    // The column index must lie inside l.text; the message quotes that column's raw text.
    b.problems->add(l.line, QStringLiteral("column %1 \"%2\" is not %3")
                                .arg(column)
                                .arg(platform::from_8bit(l.text[static_cast<size_t>(column)]))
                                .arg(QString::fromLatin1(what)));
}

// The name digit in the second character of `text`; 0 and a problem when there is none.
int name_digit(module_build_s& b, const layout_line_s& l, const QByteArray& text, int column)
{
    int32_t d = 0;
    if (!second_char_digit(text, &d)) {
        b.problems->add(l.line, QStringLiteral("column %1 \"%2\" has no digit as its second character")
                                    .arg(column)
                                    .arg(platform::from_8bit(text)));
        return 0;
    }
    return d;
}

void note_curve_link(module_build_s& b, const layout_line_s& l, int32_t row)
{
    // A line that got no row (-1) records no curve link, and its column 13 is not even checked.
    if (row < 0)
        return;
    if (!parse_curve_link(l.text[13], b.curve_links, row))
        report_bad_number(b, l, 13, "a curve link \"@curve/#slot\"");
}

// Starting value of a knob, fader or combo box.
float start_value(const module_build_s& b, const layout_line_s& l, const parameterlist* r)
{
    // Mode 1 takes the row's live value; otherwise, or without a row, the decimal in column 15 is
    // used.
    if (b.mode == 1 && r)
        return r->value;
    return layout_decimal(l.text[15]);
}

// A panel control of a line: at the line's place, named after column 2, with the window's
// module name and id.
template <class Control>
Control* new_panel_control(module_build_s& b, const layout_line_s& l)
{
    auto* c = new Control(b.parent);
    c->move(l.left(), l.top());
    c->control_name = platform::from_8bit(l.text[2]);
    c->module_name = platform::from_8bit(b.window->module_name);
    c->set_module_id(static_cast<int32_t>(b.window->module_id));
    return c;
}

QWidget* build_knob(module_build_s& b, const layout_line_s& l, bool second_level, int32_t row)
{
    auto* k = new_panel_control<TBMPKnob>(b, l);
    // The digit count comes from column 14 and the range from columns 7 and 8.
    k->SetDigits(l.num[14]);
    k->SetMinValue(layout_decimal(l.text[7]));
    k->SetMaxValue(layout_decimal(l.text[8]));
    k->default_face_path = platform::program_file(QStringLiteral("05.bmp"));
    k->picture_index = 0;
    // The picture index starts at 0 and is replaced below by the digit in the row's name.
    k->picture_list = context_of(b).picture_list;
    wire_common(b, k, k, "&Copy");
    TComponentForm* w = b.window;
    k->OnChange = [w](QWidget* s) { w->KnobChange(s); };
    if (single_design(b))
        cut_channel_menu(k, channel_analog);
    wire_channel_menu(b, k, k, channel_analog, &TComponentForm::Analog_Click);

    // A knob bound to an analogue channel cannot be dragged; the hint separator is " - " on the
    // second level and " _ " on the first.
    if (bind_analog_row(k, b, row, unbound_hint(b.window->module_name, second_level ? " - " : " _ ", l.text[2])))
        k->SetDrag(false);
    const parameterlist* r = row_ptr(b, row);
    if (r) {
        int32_t d = 0;
        // For a row name "x3", the second character '3' gives picture index 3; a name with no
        // digit there keeps index 0 and adds a problem.
        if (second_char_digit(r->name, &d))
            k->picture_index = d;
        else
            b.problems->add(l.line, QStringLiteral("the parameter name \"%1\" has no digit as its second character")
                                        .arg(platform::from_8bit(r->name)));
    }
    // Second-level knobs and mode 1 follow the row's value (0 without a row) and are marked
    // external; first-level knobs in other modes start from start_value.
    if (second_level || b.mode == 1) {
        k->SetCurValue(r ? r->value : 0.0f);
        k->set_external();
    } else {
        k->SetCurValue(start_value(b, l, r));
    }
    if (!second_level)
        note_curve_link(b, l, row);
    return k;
}

QWidget* build_fader(module_build_s& b, const layout_line_s& l, bool second_level, int32_t row)
{
    auto* f = new_panel_control<TDovirivBar>(b, l);
    f->SetDigits(l.num[14]);
    f->SetMinValue(layout_decimal(l.text[7]));
    f->SetMaxValue(layout_decimal(l.text[8]));
    // The name digit comes from column 9; with no digit the fader gets 0 and a problem is
    // recorded.
    f->name_digit = name_digit(b, l, l.text[9], 9);
    f->create_edit();
    wire_common(b, f, f, "&Copy");
    // Orientation items stay hidden on the module window.
    f->set_popup_item_visible(QStringLiteral("Vertical"), false);
    f->set_popup_item_visible(QStringLiteral("Horizontal"), false);
    TComponentForm* w = b.window;
    f->OnChange = [w](QWidget* s) { w->BarChange(s); };
    if (single_design(b))
        cut_channel_menu(f, channel_analog);
    wire_channel_menu(b, f, f, channel_analog, &TComponentForm::Bar_Analog_Click);

    if (bind_analog_row(f, b, row, unbound_hint(b.window->module_name, " - ", l.text[2])))
        f->SetDrag(false);
    const parameterlist* r = row_ptr(b, row);
    if (second_level || b.mode == 1) {
        f->SetCurValue(r ? r->value : 0.0f);
        f->set_external();
    } else {
        f->SetCurValue(start_value(b, l, r));
    }
    if (!second_level)
        note_curve_link(b, l, row);
    return f;
}

QWidget* build_meter(module_build_s& b, const layout_line_s& l, int32_t row)
{
    auto* m = new_panel_control<TLedBar>(b, l);
    const QByteArray& c9 = l.text[9];
    // For column 9 "dB/#-20/x" the unit is "dB" (the text before the first '/') and the zero mark
    // is "-20" (the text after '#', cut at the next '/').
    const qsizetype slash = c9.indexOf('/');
    m->unit_text = platform::from_8bit(slash < 0 ? c9 : c9.left(slash));
    const qsizetype hash = c9.indexOf('#');
    if (hash >= 0) {
        QByteArray mark = c9.mid(hash + 1);
        const qsizetype end = mark.indexOf('/');
        if (end >= 0)
            mark.truncate(end);
        m->zero_mark = platform::from_8bit(mark);
    }
    m->SetMinValue(layout_decimal(l.text[7]));
    m->SetMaxValue(layout_decimal(l.text[8]));
    wire_common(b, m, m, "&Copy");
    m->set_popup_item_visible(QStringLiteral("Vertical"), false);
    m->set_popup_item_visible(QStringLiteral("Horizontal"), false);
    bind_control_row(controls_of(b), m, m, row, b.window->module_id);
    set_hint(m, unbound_hint(b.window->module_name, " - ", l.text[2]));
    if (const parameterlist* r = row_ptr(b, row))
        m->SetPosition(r->value);
    m->SetPosition(m->MinValue());
    return m;
}

QWidget* build_lamp(module_build_s& b, const layout_line_s& l, int32_t row)
{
    auto* lamp = new_panel_control<TBrix_imled>(b, l);
    // A lamp lights one of three bitmaps: a type outside 0..2 is refused like a malformed one
    // (the lamp gets type 0), so a layout never makes a lamp that shows nothing when lit.
    int32_t type = 0;
    if (!layout_int(l.text[7], &type) || type < 0 || type > 2) {
        report_bad_number(b, l, 7, "a lamp type");
        type = 0;
    }
    lamp->SetType(type);
    wire_common(b, lamp, lamp, "&Copy");
    bind_control_row(controls_of(b), lamp, lamp, row, b.window->module_id);
    const parameterlist* r = row_ptr(b, row);
    // The TTL Out submenu is wired only when the row offers it; otherwise the submenu is hidden
    // and never gets a handler.
    if (r && (r->ttl_out_flags & kMenuBit)) {
        if (single_design(b))
            cut_channel_menu(lamp, channel_ttl_out);
        wire_channel_menu(b, lamp, lamp, channel_ttl_out, &TComponentForm::TTL_OutClick);
    } else {
        lamp->set_channel_menu_visible(channel_ttl_out, false);
    }
    // The lamp is lit only when the row's value is exactly 1.0.
    lamp->SetChecked(r && r->value == 1.0f);
    if (r && (r->ttl_out_flags & kBoundBit)) {
        const int ch = r->ttl_out_channel;
        lamp->set_channel_item(channel_ttl_out, ch);
        // Channel 0 is ticked in the menu but never registered.
        if (ch != 0)
            register_channel(b, channel_ttl_out, row, ch);
        set_hint(lamp, QStringLiteral("Set TTL_Out"));
    } else {
        set_hint(lamp, unbound_hint(b.window->module_name, " - ", l.text[2]));
    }
    return lamp;
}

// Colour of a check button from its row (red when the row has none; the row takes red).
void colour_check_button(module_build_s& b, TSCheckButton* btn, int32_t row, bool mask)
{
    parameterlist* r = row_ptr(b, row);
    // A mask button is green whatever its row says. A row colour of 0 means "none" and turns red,
    // and the red is written back so later reads of the row agree.
    if (mask) {
        btn->SetColor(colour_from_number(kGreen));
    } else if (r && r->colour != 0) {
        btn->SetColor(colour_from_number(r->colour));
    } else {
        btn->SetColor(colour_from_number(kRed));
        if (r)
            r->colour = kRed;
    }
    btn->init_back_bmps();
    btn->RePaint();
}

// The channel hints of a check button, worded apart by the first- and the second-level tables.
struct check_button_hints_s {
    const char* ttl_in;
    const char* ttl_out;
};
// Index 0 holds the first-level wording, index 1 the second-level wording.
constexpr check_button_hints_s kCheckButtonHints[2] = {
    {"Set TTL_In Channel ", "Set TTL_Out Channel "},
    {"Set TTL In Channel ", "Set TTL Out Channel "},
};
// The separator of a check button's unbound hint, on either level.
constexpr const char* kCheckButtonHintSeparator = " _ ";

// The momentary flag of a first-level check button: column 9 after "#" (up to a "/").
int momentary_flag(module_build_s& b, const layout_line_s& l)
{
    const QByteArray& c9 = l.text[9];
    const qsizetype hash = c9.indexOf('#');
    // With no '#' the flag is 0. For "A1#1/x" the text "1" gives 1; an empty flag after '#' also
    // gives 0 without a problem.
    if (hash < 0)
        return 0;
    QByteArray flag = c9.mid(hash + 1);
    const qsizetype end = flag.indexOf('/');
    if (end >= 0)
        flag.truncate(end);
    int32_t m = 0;
    if (!flag.isEmpty() && !layout_int(flag, &m))
        report_bad_number(b, l, 9, "a momentary flag after \"#\"");
    return m;
}

// The labels of a second-level check button: up to three texts of column 7, each followed by
// "_": kept (hidden), up label, down label.
void add_check_button_labels(module_build_s& b, const layout_line_s& l, TSCheckButton* btn)
{
    QByteArray rest = l.text[7];
    std::vector<TPanLabel*> labels;
    qsizetype cut = 0;
    // For column 7 "a_b_c_d" the loop makes "a" (hidden), "b" and "c" and then stops at three, so
    // "d" is dropped. Text after the last '_' never becomes a label, so "a_b" gives only "a".
    while (labels.size() < 3 && (cut = rest.indexOf('_')) >= 0) {
        auto* lab = new TPanLabel(b.parent);
        lab->SetFont(small_font(lab));
        lab->SetAutoSize(true);
        lab->SetCaption(platform::from_8bit(rest.left(cut)));
        rest.remove(0, cut + 1);
        const int k = static_cast<int>(labels.size());
        // The first label sits at x 0 but is hidden; the up and down labels share one place, 5
        // pixels right of the button. The down label's inner text starts hidden.
        lab->move(k == 0 ? 0 : l.left() + btn->width() + 5, l.top());
        if (k == 0)
            lab->hide();
        else if (k == 2)
            lab->inner_label()->hide();
        labels.push_back(lab);
    }
    if (labels.size() > 0)
        btn->first_label = labels[0]->inner_label();
    if (labels.size() > 1)
        btn->up_label = labels[1]->inner_label();
    if (labels.size() > 2)
        btn->down_label = labels[2]->inner_label();
}

// A check button of either level. The first level reads its momentary flag, offers the TTL In
// submenu as its row allows, takes its colour mask, joins its button group and notes its curve
// link; the second level has labels from column 7 and no TTL In submenu.
QWidget* build_check_button(module_build_s& b, const layout_line_s& l, bool second_level, int32_t row)
{
    const check_button_hints_s& hints = kCheckButtonHints[second_level ? 1 : 0];
    TComponentForm* w = b.window;
    auto* btn = new_panel_control<TSCheckButton>(b, l);
    btn->name_digit = name_digit(b, l, l.text[9], 9);
    if (second_level) {
        add_check_button_labels(b, l, btn);
        btn->remove_channel_menu(channel_ttl_in);
    } else {
        btn->momentary = momentary_flag(b, l);
    }
    wire_common(b, btn, btn, "Copy");
    btn->OnChange = [w](QWidget* s) { w->BtnChange(s); };
    for (int kind : {int(channel_ttl_in), int(channel_ttl_out)}) {
        if (single_design(b))
            cut_channel_menu(btn, kind);
        wire_channel_menu(b, btn, btn, kind,
                          kind == channel_ttl_in ? &TComponentForm::TTL_InClick : &TComponentForm::TTL_OutClick);
    }
    bind_control_row(controls_of(b), btn, btn, row, w->module_id);
    const parameterlist* r = row_ptr(b, row);
    // The second level shows only the TTL Out submenu; each visibility follows the row's menu bit,
    // and a missing row hides both submenus.
    if (!second_level)
        btn->set_channel_menu_visible(channel_ttl_in, r && (r->ttl_in_flags & kMenuBit));
    btn->set_channel_menu_visible(channel_ttl_out, r && (r->ttl_out_flags & kMenuBit));

    btn->SetDown(r && r->value == 1.0f);
    const bool in_bound = r && (r->ttl_in_flags & kBoundBit);
    const bool out_bound = r && (r->ttl_out_flags & kBoundBit);
    if (in_bound) {
        const int ch = r->ttl_in_channel;
        btn->set_channel_item(channel_ttl_in, ch);
        register_channel(b, channel_ttl_in, row, ch);
        btn->SetDrag(false);
        set_hint(btn, channel_hint(hints.ttl_in, ch));
    }
    // This runs after the TTL In hint, so when both channels are bound the hint names the TTL Out
    // channel.
    if (out_bound) {
        const int ch = r->ttl_out_channel;
        btn->set_channel_item(channel_ttl_out, ch);
        register_channel(b, channel_ttl_out, row, ch);
        set_hint(btn, channel_hint(hints.ttl_out, ch));
    }
    // The name hint only when no channel is bound: a bound channel keeps its hint.
    if (!in_bound && !out_bound)
        set_hint(btn, unbound_hint(w->module_name, kCheckButtonHintSeparator, l.text[2]));

    // Only a first-level button whose column 17 reads "Mask" gets the mask colour.
    colour_check_button(b, btn, row, !second_level && l.text[17] == "Mask");
    if (second_level)
        return btn;
    // After planning, the group is already registered and only its mode is read; before planning,
    // the button registers its group under the module id, DSP number and row. Either way, a bad
    // column 8 is reported.
    if (row >= 0) {
        bool bad = false;
        btn->mode = b.rows_planned ? button_group_mode(l.text[8], &bad)
                                   : register_button_group(context_of(b), l.text[8], static_cast<int32_t>(w->module_id),
                                                           w->dsp_number, row, &bad);
        if (bad)
            report_bad_number(b, l, 8, "a button group number");
    }
    note_curve_link(b, l, row);
    return btn;
}

QWidget* build_combo(module_build_s& b, const layout_line_s& l, int32_t row)
{
    auto* c = new_panel_control<TORVComboBox>(b, l);
    // Combos take the line's full size; columns 7 and 8 are passed to set_items.
    c->resize(l.width(), l.height());
    c->setEditable(false);
    c->set_items(platform::from_8bit(l.text[7]), platform::from_8bit(l.text[8]));
    wire_common(b, c, c, "&Copy");
    TComponentForm* w = b.window;
    c->on_value_changed = [w](QWidget* s) { w->ComboChange(s); };
    wire_channel_menu(b, c, c, channel_analog, &TComponentForm::combo_Analog_Click);
    // A combo bound to an analogue channel gets automatic drag, unlike the knob and fader, which
    // lose drag when bound.
    if (bind_analog_row(c, b, row, unbound_hint(b.window->module_name, " - ", l.text[2])))
        c->set_drag_auto(true);
    const parameterlist* r = row_ptr(b, row);
    // The item is chosen by value, not by index, from the row or column 15 as start_value decides.
    c->select_by_value(start_value(b, l, r));
    note_curve_link(b, l, row);
    return c;
}

void style_graph_button(QPushButton* btn, const layout_line_s& l, module_build_s& b)
{
    btn->resize(l.width(), l.height());
    // Column 11 is optional: empty leaves the default look, and a malformed number is reported
    // while the button is still made.
    if (!l.text[11].isEmpty()) {
        int32_t colour = 0;
        if (layout_int(l.text[11], &colour)) {
            btn->setAutoFillBackground(true);
            btn->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour_from_number(colour).name()));
        } else {
            report_bad_number(b, l, 11, "a colour number");
        }
    }
    btn->setFont(small_font(btn));
    btn->setFocusPolicy(Qt::NoFocus);
}

// Takes a graph window out of the Window menu when it is closed (closing hides it; it is not
// freed and its button shows it again).
class WindowMenuLeaver : public QObject {
public:
    // The object name lets wire_graph_button find an existing leaver, so each window gets at most
    // one.
    static constexpr const char* kName = "window_menu_leaver";

    WindowMenuLeaver(WindowMenu* menu, QWidget* window) : QObject(window), menu_(menu)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a hide the program makes (not a spontaneous one from the window system) removes the
        // window from the menu.
        if (event->type() == QEvent::Hide && !event->spontaneous() && menu_)
            menu_->remove_window_menu(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    WindowMenu* menu_;
};

// A graph button's window, once shown, is listed in the Window menu until it is closed.
void wire_graph_button(module_build_s& b, TGraphButtonBase* btn)
{
    WindowMenu* menu = b.objects.menu;
    if (!menu)
        return;
    // The connection uses the button as its context, so the lambda goes with the button; without a
    // Window menu nothing is wired.
    QObject::connect(btn, &TGraphButtonBase::graph_window_shown, btn, [menu](QWidget* window) {
        if (!window)
            return;
        menu->add_window_menu(window);
        if (!window->findChild<QObject*>(QLatin1String(WindowMenuLeaver::kName), Qt::FindDirectChildrenOnly))
            new WindowMenuLeaver(menu, window);
    });
}

// The rest of a graph or equaliser button: place, look, caption, its window (listed in the
// Window menu once shown), hint, "Copy", a hidden "Delete" and the row binding.
QWidget* place_graph_button(module_build_s& b, const layout_line_s& l, TGraphButtonBase* btn, const QString& caption,
                            QWidget* window, int32_t row)
{
    TComponentForm* w = b.window;
    btn->move(l.left(), l.top());
    style_graph_button(btn, l, b);
    btn->setText(caption);
    btn->set_graph_window(window);
    wire_graph_button(b, btn);
    btn->set_module_id(static_cast<int32_t>(w->module_id));
    // control_name and hint_prefix keep the raw bytes; the hint is built from them with " _ ".
    btn->control_name = l.text[2];
    btn->hint_prefix = w->module_name;
    btn->setToolTip(unbound_hint(btn->hint_prefix, " _ ", btn->control_name));
    btn->on_copy([w, btn] { w->control_copy_click(btn); });
    btn->set_popup_item_visible(QStringLiteral("Delete"), false);
    bind_control_row(controls_of(b), btn, btn, row, w->module_id);
    return btn;
}

QWidget* build_grp_btn(module_build_s& b, const layout_line_s& l, int32_t row)
{
    TComponentForm* w = b.window;
    // A window a mirror made before this window is taken over as it stands.
    TGrp_form* graph = qobject_cast<TGrp_form*>(w->take_graph_window(l.line));
    if (!graph)
        graph = module_graph::make_line_graph_window(b.objects, w, l, w->pos(), module_caption(w), *b.problems);
    if (graph)
        w->graph_window = graph;
    auto* btn = new TGrp_Btn(b.parent);
    // When the button's rows are rebased, the offset is applied to the window the button made, if
    // it is a TGrp_form.
    QObject::connect(btn, &TGraphButtonBase::graph_rows_rebased, btn, [btn](int32_t offset) {
        if (auto* g = qobject_cast<TGrp_form*>(btn->made_graph_window()))
            module_graph::rebase_para_idx(g, offset);
    });
    return place_graph_button(b, l, btn, platform::from_8bit(l.text[2]), graph, row);
}

QWidget* build_eq_grp_btn(module_build_s& b, const layout_line_s& l, int32_t row)
{
    TComponentForm* w = b.window;
    TEQGrp_Form* eq = qobject_cast<TEQGrp_Form*>(w->take_graph_window(l.line));
    if (!eq)
        eq = module_graph::make_line_eq_window(b.objects, w, l, w->pos(), module_caption(w), *b.problems);
    w->eq_window = eq;

    auto* btn = new TEQGrp_Btn(b.parent);
    QObject::connect(btn, &TGraphButtonBase::graph_rows_rebased, btn, [btn](int32_t offset) {
        if (auto* e = qobject_cast<TEQGrp_Form*>(btn->made_graph_window()))
            module_graph::rebase_eq_rows(e, offset);
    });
    return place_graph_button(b, l, btn, QStringLiteral("Graphic"), eq, row);
}

QWidget* build_group_box(module_build_s& b, const layout_line_s& l)
{
    auto* g = new QGroupBox(platform::from_8bit(l.text[7]), b.parent);
    g->setGeometry(l.left(), l.top(), l.width(), l.height());
    return g;
}

QWidget* build_panel(module_build_s& b, const layout_line_s& l)
{
    auto* p = new QFrame(b.parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setGeometry(l.left(), l.top(), l.width(), l.height());
    return p;
}

QWidget* build_pan_label(module_build_s& b, const layout_line_s& l)
{
    auto* lab = new TPanLabel(b.parent);
    lab->move(l.left(), l.top());
    lab->SetFont(small_font(lab));
    lab->SetAutoSize(true);
    lab->SetCaption(platform::from_8bit(l.text[7]));
    return lab;
}

QWidget* build_check_box(module_build_s& b, const layout_line_s& l, bool second_level, int32_t row)
{
    auto* cb = new TBrixCheckBox(b.parent);
    cb->move(l.left(), l.top());
    cb->setText(platform::from_8bit(l.text[7]));
    // A first-level check box is as high as its size hint; a second-level one takes the line's
    // height.
    cb->resize(l.width(), second_level ? l.height() : cb->sizeHint().height());
    cb->set_module_id(static_cast<int32_t>(b.window->module_id));
    bind_control_row(controls_of(b), cb, cb, row, b.window->module_id);
    const parameterlist* r = row_ptr(b, row);
    cb->setChecked(r && r->value == 1.0f);
    TComponentForm* w = b.window;
    // Only clicked is connected, so checking it from code here does not call CheckBoxChang.
    QObject::connect(cb, &QCheckBox::clicked, cb, [w, cb] { w->CheckBoxChang(cb); });
    return cb;
}

QWidget* build_brix_button(module_build_s& b, const layout_line_s& l)
{
    auto* btn = new TBRIX_Button(b.parent);
    btn->setGeometry(l.left(), l.top(), l.width(), l.height());
    btn->setText(platform::from_8bit(l.text[7]));
    // The dialog belongs to the program, not to the window; it goes when the program ends.
    auto* dialog = new TBus_Form(nullptr);
    // deleteLater on aboutToQuit frees the parentless dialog at the end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
    dialog->set_owner(btn, b.objects.context);
    btn->bus_form = dialog;
    TComponentForm* w = b.window;
    QObject::connect(btn, &QPushButton::clicked, btn, [w, btn] { w->ShowBUS(btn); });
    return btn;
}

QWidget* build_level_button(module_build_s& b, const layout_line_s& l)
{
    auto* btn = new Tleve_button(b.parent);
    btn->setGeometry(l.left(), l.top(), l.width(), l.height());
    btn->setText(platform::from_8bit(l.text[7]));
    TComponentForm* w = b.window;
    // The window is the connection's context, so clicks stop reaching it once the window is gone.
    QObject::connect(btn, &QPushButton::clicked, w, [w, btn] { w->LevelClick(btn); });
    return btn;
}

QWidget* build_selector_2(module_build_s& b, const layout_line_s& l, int32_t row)
{
    auto* s = new_panel_control<TOrv_radio>(b, l);
    wire_common(b, s, s, "&Copy");
    s->init_rb(0);
    TComponentForm* w = b.window;
    s->OnChange = [w](QWidget* sender) { w->RadioChange(sender); };
    bind_control_row(controls_of(b), s, s, row, b.window->module_id);
    set_hint(s, unbound_hint(b.window->module_name, " - ", l.text[2]));
    if (const parameterlist* r = row_ptr(b, row))
        s->SetCurValue(r->value);
    return s;
}

} // namespace

int32_t module_build_s::take_row(const layout_line_s& line)
{
    // Rows are handed out in line order. With rows 10..12, three lines get 10, 11 and 12; a fourth
    // gets -1 and a problem. next_row does not advance past the end.
    if (next_row > last_row) {
        problems->add(line.line, QStringLiteral("\"%1\" binds no row of the module, which has %2 rows")
                                     .arg(platform::from_8bit(line.keyword()))
                                     .arg(module_rows));
        return -1;
    }
    return next_row++;
}

QString unbound_hint(const QByteArray& module_name, const char* separator, const QByteArray& name)
{
    return platform::from_8bit(module_name) + QString::fromLatin1(separator) + platform::from_8bit(name);
}

void bind_control_row(ControlRegistry& controls, QWidget* control, ParamControl* pc, int32_t row,
                      uint32_t module_id)
{
    // The module id and row source are set even for a missing row; such a control gets para_idx -1
    // and is not registered as any row's main control.
    pc->set_module_id(static_cast<int32_t>(module_id));
    pc->set_row_source(&controls.context());
    if (!controls.context().row(row)) {
        pc->set_para_idx(-1);
        return;
    }
    controls.set_main_control(row, control);
    pc->set_para_idx(row);
}

void cut_channel_menu(PanelControl* pc, int kind)
{
    pc->cut_channel_items(static_cast<channel_kind>(kind), kSingleDesignChannels);
}

QColor colour_from_number(int32_t c)
{
    // The number is read low byte first: 0x123456 becomes red 0x56, green 0x34, blue 0x12.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QWidget* build_first_level_line(module_build_s& b, const layout_line_s& l)
{
    const QByteArray& k = l.keyword();
    // Second-level keywords are refused here; their lines go through build_second_level_line with
    // a row the caller chooses.
    if (is_second_level(k))
        return nullptr;
    // Group boxes, panels, labels and the two plain button kinds are handled before take_row, so
    // they consume no row.
    if (k == layout_kw::group_box)
        return build_group_box(b, l);
    if (k == layout_kw::panel)
        return build_panel(b, l);
    if (k == layout_kw::pan_label)
        return build_pan_label(b, l);
    if (k == layout_kw::brix_button)
        return build_brix_button(b, l);
    if (k == layout_kw::level_button)
        return build_level_button(b, l);
    if (!first_level_binds_row(k))
        return nullptr;
    // The row is taken before the keyword is matched, so a row-binding keyword that no branch
    // below handles still uses up a row and returns null.
    const int32_t row = b.take_row(l);
    if (k == layout_kw::grp_btn)
        return build_grp_btn(b, l, row);
    if (k == layout_kw::eq_grp_btn)
        return build_eq_grp_btn(b, l, row);
    if (k == layout_kw::brix_check_box)
        return build_check_box(b, l, false, row);
    if (k == layout_kw::lamp)
        return build_lamp(b, l, row);
    if (k == layout_kw::check_button)
        return build_check_button(b, l, false, row);
    if (k == layout_kw::knob)
        return build_knob(b, l, false, row);
    if (k == layout_kw::fader)
        return build_fader(b, l, false, row);
    if (k == layout_kw::meter)
        return build_meter(b, l, row);
    if (k == layout_kw::combo)
        return build_combo(b, l, row);
    return nullptr;
}

QWidget* build_second_level_line(module_build_s& b, const layout_line_s& l, int32_t row)
{
    const QByteArray& k = l.keyword();
    if (k == layout_kw::group_box_2)
        return build_group_box(b, l);
    if (k == layout_kw::panel_2)
        return build_panel(b, l);
    if (k == layout_kw::pan_label_2)
        return build_pan_label(b, l);
    if (k == layout_kw::brix_check_box_2)
        return build_check_box(b, l, true, row);
    if (k == layout_kw::fader_2)
        return build_fader(b, l, true, row);
    if (k == layout_kw::check_button_2)
        return build_check_button(b, l, true, row);
    if (k == layout_kw::knob_2)
        return build_knob(b, l, true, row);
    if (k == layout_kw::selector_2)
        return build_selector_2(b, l, row);
    return nullptr;
}

bool module_row_range(const DesignContext& ctx, uint32_t module_id, int32_t dsp_number, int32_t* first,
                      int32_t* last)
{
    const std::vector<parameterlist>& table = ctx.parameter_table;
    const auto count = static_cast<int32_t>(table.size());
    auto of_module = [&](int32_t i) {
        const parameterlist& r = table[static_cast<size_t>(i)];
        return r.module_id == static_cast<int32_t>(module_id) && r.dsp_index == dsp_number;
    };
    // Only the first contiguous run of the module's rows counts. If rows 2, 3 and 5 match, first
    // is 2 and last is 3. With no match the function returns false and the outputs are left
    // untouched.
    int32_t f = 0;
    while (f < count && !of_module(f))
        ++f;
    if (f == count)
        return false;
    int32_t l = f;
    while (l + 1 < count && of_module(l + 1))
        ++l;
    *first = f;
    *last = l;
    return true;
}

namespace {

// The class of the control a row-binding first-level keyword makes.
const char* planned_class(const QByteArray& k)
{
    // Names come from each class's meta-object, so a plan's cls matches the className of the
    // control a build makes for the same keyword.
    if (k == layout_kw::grp_btn)
        return TGrp_Btn::staticMetaObject.className();
    if (k == layout_kw::eq_grp_btn)
        return TEQGrp_Btn::staticMetaObject.className();
    if (k == layout_kw::brix_check_box)
        return TBrixCheckBox::staticMetaObject.className();
    if (k == layout_kw::lamp)
        return TBrix_imled::staticMetaObject.className();
    if (k == layout_kw::check_button)
        return TSCheckButton::staticMetaObject.className();
    if (k == layout_kw::knob)
        return TBMPKnob::staticMetaObject.className();
    if (k == layout_kw::fader)
        return TDovirivBar::staticMetaObject.className();
    if (k == layout_kw::meter)
        return TLedBar::staticMetaObject.className();
    if (k == layout_kw::combo)
        return TORVComboBox::staticMetaObject.className();
    return nullptr;
}

// Whether the keyword's control carries the module and control names (a panel control).
bool planned_with_names(const QByteArray& k)
{
    // Graph buttons and the check box carry no module or control name in their plans.
    return k == layout_kw::lamp || k == layout_kw::check_button || k == layout_kw::knob || k == layout_kw::fader
           || k == layout_kw::meter || k == layout_kw::combo;
}

// The hint, size and check-button settings the builders give the control of line `l`.
void plan_settings(ControlRegistry::planned_control_s& plan, const layout_line_s& l, const parameterlist& r,
                   const QByteArray& module_name)
{
    const QByteArray& k = l.keyword();
    // The separators match the first-level builders: " _ " for knob and check button, " - " for
    // fader, meter, combo and lamp.
    const char* separator = " - ";
    if (k == layout_kw::knob || k == layout_kw::check_button)
        separator = " _ ";
    if (planned_with_names(k))
        plan.hint = unbound_hint(module_name, separator, l.text[2]);
    if (k == layout_kw::knob || k == layout_kw::fader || k == layout_kw::combo) {
        if (r.analog_flags & kBoundBit)
            plan.hint = channel_hint("Set Analog Channel ", r.analog_channel);
    } else if (k == layout_kw::lamp) {
        if (r.ttl_out_flags & kBoundBit)
            plan.hint = QStringLiteral("Set TTL_Out");
    } else if (k == layout_kw::check_button) {
        if (r.ttl_in_flags & kBoundBit)
            plan.hint = channel_hint(kCheckButtonHints[0].ttl_in, r.ttl_in_channel);
        // As in build_check_button, a bound TTL Out overrides the TTL In hint.
        if (r.ttl_out_flags & kBoundBit)
            plan.hint = channel_hint(kCheckButtonHints[0].ttl_out, r.ttl_out_channel);
        int32_t d = 0;
        // Planning reports nothing: a missing digit gives 0, a malformed momentary flag gives 0,
        // and the group mode is read with no bad flag.
        plan.name_digit = second_char_digit(l.text[9], &d) ? d : 0;
        const QByteArray& c9 = l.text[9];
        const qsizetype hash = c9.indexOf('#');
        if (hash >= 0) {
            QByteArray flag = c9.mid(hash + 1);
            const qsizetype end = flag.indexOf('/');
            if (end >= 0)
                flag.truncate(end);
            int32_t m = 0;
            if (!flag.isEmpty())
                layout_int(flag, &m);
            plan.momentary = m;
        }
        plan.mode = button_group_mode(l.text[8], nullptr);
    }
    if (k == layout_kw::combo)
        plan.size = QSize(l.width(), l.height());
    if (k == layout_kw::grp_btn || k == layout_kw::eq_grp_btn) {
        plan.size = QSize(l.width(), l.height());
        plan.button_name = l.text[2];
        plan.button_prefix = module_name;
        plan.hint = unbound_hint(module_name, " _ ", l.text[2]);
        int32_t colour = 0;
        if (!l.text[11].isEmpty() && layout_int(l.text[11], &colour))
            plan.colour = colour;
        // The band count is column 14's number.
        plan.band_count = l.num[14];
    }
}

} // namespace

bool plan_module_rows(const shell_objects_s& objects, const std::vector<layout_line_s>& lines, uint32_t module_id,
                      int32_t dsp_number, const QByteArray& module_name, int32_t* first, int32_t* last)
{
    DesignContext& ctx = *objects.context;
    ControlRegistry& controls = *objects.controls;
    if (!module_row_range(ctx, module_id, dsp_number, first, last))
        return false;
    std::vector<curve_link_s> curve_links;
    // One mark per row of the range; unmarked rows are handled by the loop after the lines.
    std::vector<char> planned(static_cast<size_t>(*last - *first + 1), 0);
    int32_t next = *first;
    const QString module_text = platform::from_8bit(module_name);
    for (const layout_line_s& l : lines) {
        const QByteArray& k = l.keyword();
        if (is_second_level(k) || !first_level_binds_row(k))
            continue;
        const char* cls = planned_class(k);
        // Lines past the range are skipped silently, whereas a build reports them through
        // take_row.
        if (!cls || next > *last)
            continue;
        const int32_t row = next++;
        planned[static_cast<size_t>(row - *first)] = 1;
        ControlRegistry::planned_control_s plan;
        plan.cls = cls;
        plan.module_id = static_cast<int32_t>(module_id);
        if (planned_with_names(k)) {
            plan.module_name = module_text;
            plan.control_name = platform::from_8bit(l.text[2]);
        }
        parameterlist* r = ctx.row(row);
        // Without a row the plan is still recorded, but with no settings and nothing registered.
        if (r)
            plan_settings(plan, l, *r, module_name);
        controls.plan_main_control(row, plan);
        if (!r)
            continue;
        if (k == layout_kw::knob || k == layout_kw::fader || k == layout_kw::combo) {
            if (r->analog_flags & kBoundBit)
                ctx.set_ttl_analog_channel(row, r->analog_channel);
        } else if (k == layout_kw::lamp) {
            if ((r->ttl_out_flags & kBoundBit) && r->ttl_out_channel != 0)
                ctx.set_ttl_out_channel(row, r->ttl_out_channel);
        } else if (k == layout_kw::check_button) {
            if (r->ttl_in_flags & kBoundBit)
                ctx.set_ttl_in_channel(row, r->ttl_in_channel);
            if (r->ttl_out_flags & kBoundBit)
                ctx.set_ttl_out_channel(row, r->ttl_out_channel);
            // A non-Mask button whose row has colour 0 gets red written back, as
            // colour_check_button does when it builds the button.
            if (l.text[17] != "Mask" && r->colour == 0)
                r->colour = kRed;
            // The group is registered here, which is why a planned build only reads the mode.
            register_button_group(ctx, l.text[8], static_cast<int32_t>(module_id), dsp_number, row, nullptr);
        }
        if (k == layout_kw::knob || k == layout_kw::fader || k == layout_kw::combo || k == layout_kw::check_button)
            parse_curve_link(l.text[13], curve_links, row);
    }
    // Rows whose control is not in this window keep their channels.
    for (int32_t i = *first; i <= *last; ++i) {
        if (planned[static_cast<size_t>(i - *first)])
            continue;
        const parameterlist& r = *ctx.row(i);
        // A bound channel 0 is not registered for these rows.
        if ((r.ttl_in_flags & kBoundBit) && r.ttl_in_channel != 0)
            ctx.set_ttl_in_channel(i, r.ttl_in_channel);
        if ((r.ttl_out_flags & kBoundBit) && r.ttl_out_channel != 0)
            ctx.set_ttl_out_channel(i, r.ttl_out_channel);
        if ((r.analog_flags & kBoundBit) && r.analog_channel != 0)
            ctx.set_ttl_analog_channel(i, r.analog_channel);
    }
    dump_curve_links(ctx, curve_links);
    free_curve_links(curve_links);
    return true;
}
