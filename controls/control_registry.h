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

#include <array>
#include <cstdint>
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
    QWidget* main_control(int row) const;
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
    };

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
};
