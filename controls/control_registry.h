#pragma once
// The controls bound to the parameter rows, kept by row number: each row's main control (in
// its module control window), its mirrors (Monitor and group windows) and its EQ and graph
// windows, plus the group buttons and member controls of the group-button levels. The shell
// owns one registry per design context; module windows register what they build.
//
// The registry follows the context's signals: a row's new value is shown on its controls by
// the rules of their classes (`set_param_widgets`), removed rows take their mirrors off the panels,
// moved rows renumber their controls (a graph button's window rebases its rows), a bound
// channel marks the row's main control. It also holds the controls' side of the edit and
// operate modes. It answers the context's questions about the rows' main controls.
#include "core/design_context.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class QWidget;

class ControlRegistry : public QObject, public RowControls {
    Q_OBJECT
public:
    explicit ControlRegistry(DesignContext& context, QObject* parent = nullptr);
    ~ControlRegistry() override;
    ControlRegistry(const ControlRegistry&) = delete;
    ControlRegistry& operator=(const ControlRegistry&) = delete;

    DesignContext& context() { return ctx_; }
    const DesignContext& context() const { return ctx_; }

    // ---- controls of a row --------------------------------------------------------------------
    // The row's main control (null clears it). The control learns where its rows are.
    void set_main_control(int row, QWidget* control);
    // The row's main control; a control that is planned but not yet made is made first (through
    // the builder), so this is the one accessor for code that truly needs the widget.
    QWidget* main_control(int row) const;
    // The row's main control when it has been made; null while it is only planned.
    QWidget* built_main_control(int row) const;

    // What a row's main control will be while its module window is not yet made: its class,
    // module id and names answer for it (class, module id, channel views, the mirrors' setter).
    struct planned_control_s {
        QByteArray cls;
        int32_t module_id = 0;
        QString module_name;
        QString control_name;
        QString hint;                  // the hint the window's builder gives it
        QSize size;                    // a combo box's and a graph button's size
        int32_t momentary = 0;         // a check button's settings
        int32_t mode = 0;
        int32_t name_digit = 0;
        // A graph or EQ button's: its name and hint prefix (the module's name), its colour
        // number (-1: none) and the band count of its EQ window.
        QByteArray button_name;
        QByteArray button_prefix;
        int32_t colour = -1;
        int32_t band_count = 0;
    };
    void plan_main_control(int row, const planned_control_s& plan);
    // The plan of a row whose main control is not yet made, null otherwise.
    const planned_control_s* planned_control(int row) const;
    // Whether the row's main control is planned and not yet made.
    bool main_control_pending(int row) const;
    // Makes the main control of a planned row (the shell's module windows build its window).
    void set_main_control_builder(std::function<void(int row)> builder) { builder_ = std::move(builder); }
    // The window a graph or EQ button of the row opens, the one accessor for it: the made main
    // control's window; while that button is only planned, the window maker makes the window
    // alone (its module window is not made); without a maker the main control is made. Null
    // when the row's main control is no graph button.
    QWidget* graph_button_window(int row) const;
    void set_graph_button_window_maker(std::function<QWidget*(int row)> maker) { window_maker_ = std::move(maker); }
    // The module and control names of the row's main control, made or planned; false when none.
    bool main_control_names(int row, QString* module_name, QString* control_name) const;
    // The planned rows from `first` to `last` got their controls: the edit and operate modes set
    // since they were planned are applied to them and values that changed meanwhile are shown.
    void planned_controls_built(int first, int last);
    // Shows on the row's main control that the row is bound to a channel, as a registration
    // does (channel item, badge, hint, operable state).
    void show_channel_bound(int kind, int row, int channel) { mark_bound(kind, row, channel); }
    // Mirrors: appended last, removed with the later ones moving down.
    void add_mirror(int row, QWidget* control);
    void remove_mirror(int row, QWidget* control);
    const std::vector<QWidget*>& mirrors(int row) const;
    // The row's EQ window and the graph window of its curve binding (not saved).
    void set_eq_window(int row, QWidget* window);
    QWidget* eq_window(int row) const;
    void set_graph_window(int row, QWidget* window);
    QWidget* graph_window(int row) const;
    // The control a binding node stands for: the row's main control once the node has it.
    QWidget* binding_control(const ttl_binding_s& node) const;

    // ---- group-button levels: the widgets of context().box_levels, by level and index -----------
    struct box_widgets_s {
        QWidget* button = nullptr;          // the group button (TCont_Button)
        std::vector<QWidget*> members;      // controls and nested group buttons of its window
    };
    std::vector<box_widgets_s>& box_widgets(int level);

    // ---- control clipboard -------------------------------------------------------------------
    // "Copy" of a control's popup: toggles the control in the clipboard; the only entry stays.
    void toggle_clipboard(QWidget* control);
    // The control an entry of the clipboard stands for, null when none.
    QWidget* clipboard_source(std::size_t index) const;

    // ---- values --------------------------------------------------------------------------------
    // Shows the row's value on its main control and every mirror (no change events). With a
    // main control its class chooses the setter for all; without one each mirror is set by its
    // own class. Knob, fader, combo box and selector skip `sender`; check buttons (down at 1.0)
    // and level meters are set including the sender; a main lamp is lit at exactly 1.0, mirror
    // lamps at 0.5 or more. Other classes are left alone.
    void show_row(int row, const QObject* sender);
    // Every row whose main control is a lamp or a level meter: value := minimum, then shown.
    void reset_meters();

    // ---- edit and operate modes ----------------------------------------------------------------
    // Popup items of the channel menus: shown unless mode is 1 (in sync).
    void set_param_menus_visible(int mode);
    // Popup items of every row's main control: non-zero operate (hidden), 0 edit (shown).
    void set_param_widgets_mode(int mode);
    // Popup items of one control at a place (1 module control window, 2 Monitor or group
    // window); mode 1 hides them, any other value shows them.
    void set_widget_menus_mode(QWidget* control, int place, int mode);
    // Makes the controls of all rows and every group button operable or not: while the design
    // lock is set none is operable; otherwise controls bound to a channel are not, module-window
    // controls are, and mirrors and group buttons follow `mode` (1 operable, 0 not).
    void set_widgets_enabled(int mode);
    // One control: mode 1 operable when its binding allows, otherwise not operable.
    void set_widget_drag(QWidget* control, int mode);
    // The mode switch of the panel windows: every mirror of every row and every group button
    // becomes operable (mode 1, control mode) or inert (0, edit mode). In control mode knobs
    // and faders stay inert while their row is bound to an analogue input, check buttons while
    // it is bound to a TTL input or output (as a pasted mirror); a combo box is in automatic
    // drag mode (a click selects it) in edit mode and while bound to an analogue input. While
    // the design lock is set everything is inert.
    void set_mirrors_drag(int mode);
    void set_mirror_drag(QWidget* mirror, int mode);
    // The row number a control shows (a selector's zone highlight is cleared); 0 for null and
    // for classes that show no row.
    int32_t widget_param_index(QWidget* control) const;

    // ---- RowControls ---------------------------------------------------------------------------
    QByteArray main_control_class(int row) const override;
    int32_t main_control_module_id(int row) const override;

signals:
    // The channel assignment window's view of a kind is to be refilled for a control.
    void channel_view_refresh(QWidget* control, int kind);

private:
    struct row_widgets_s {
        QWidget* main = nullptr;
        std::vector<QWidget*> mirrors;
        QWidget* eq_window = nullptr;
        QWidget* graph_window = nullptr;
        // Planned main control (see plan_main_control): valid while `pending`.
        bool pending = false;
        bool value_changed = false;    // the row's value changed while pending
        uint64_t planned_at = 0;       // mode_calls_ count when planned
        planned_control_s plan;
    };
    // The last call of each mode setter, applied to main controls made after it.
    enum class mode_call { menus_visible, widgets_mode, widgets_enabled };
    struct mode_call_s {
        uint64_t seq = 0;              // 0: never called
        int mode = 0;
        bool locked = false;
    };
    void note_mode_call(mode_call kind, int mode);
    void apply_menus_visible(int row, QWidget* c, int mode);
    void apply_widgets_enabled(int row, QWidget* c, bool locked);

    row_widgets_s* slot(int row, bool grow);
    const row_widgets_s* slot(int row) const;
    void watch(QWidget* w);
    QWidget* clipboard_row_control(int row, const QByteArray& cls) const;
    void forget(QObject* w);
    void mark_bound(int kind, int row, int channel);
    void rows_removing(const std::vector<int>& rows, bool closing);
    void rows_moved(const RowMap& map);

    DesignContext& ctx_;
    std::vector<row_widgets_s> rows_;
    std::array<std::vector<box_widgets_s>, kBoxLevels> boxes_;
    std::unordered_set<QObject*> watched_;
    std::function<void(int row)> builder_;
    std::function<QWidget*(int row)> window_maker_;
    std::array<mode_call_s, 3> mode_calls_{};
    uint64_t mode_seq_ = 0;
    mutable bool building_ = false;
};
