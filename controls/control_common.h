#pragma once
// What every panel control that shows a parameter row shares: the row binding (`para_idx`,
// `module_id`, control and module names), the popup menu with its items by caption and its
// channel submenus, the channel badges, the user-drag flag and change event of the operable
// controls, and the mouse hooks that the panel windows use for selection (raised before the
// control's own handling, as the class library's mouse events). PanelWidget puts them on a
// widget class.
#include "controls/param_control.h"
#include "core/globe.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

class QAction;
class QEvent;
class QMenu;
class QObject;
class QMouseEvent;
class QPainter;
class QWidget;

// Change event of a control: raised by user changes only, with the control as sender.
using control_event = std::function<void(QWidget* sender)>;
// Mouse hook of a control: raised first on every press, move and release.
using control_mouse_event = std::function<void(QWidget* sender, QMouseEvent* event)>;

// Badge colours of the channel kinds.
inline const QColor badge_analog_colour(255, 255, 0);     // yellow
inline const QColor badge_ttl_in_colour(127, 255, 127);   // light green
inline const QColor badge_ttl_out_colour(190, 125, 255); // violet

// The 11 x 8 channel badge: solid rectangle (0, 0, 11, 8) in `colour`, the channel number in
// black "Arial" size 6 at x = 5 - (text width div 2), y = -1.
QImage draw_channel_badge(const QColor& colour, int channel);

// The value edit box of the knob and the fader (object name "Edit", 8 points, no text
// margins). A text the user typed is read with "k" and "M", held within the control's limits
// and handed to the control: Enter applies it and leaves the box; leaving the box applies it
// only when the user typed since the value was last shown, so a value applied with Enter is
// not applied (and sent) a second time. Nothing is applied while the control is not operable
// or the box is empty.
class ValueEditBox : public QLineEdit {
    Q_OBJECT
public:
    struct control_s {
        std::function<bool()> operable;
        std::function<float()> min;
        std::function<float()> max;
        std::function<void(float value)> apply;
    };
    ValueEditBox(QWidget* parent, control_s control);

    // Shows the control's value text (not a typed text).
    void show_value(const QString& text);
    // Enter in the box.
    void enter();
    // The box loses the focus.
    void leave();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void apply_text();

    control_s control_;
    bool typed_ = false;
};

// One top-level item of a control's popup menu; a channel kind other than 0 makes it a
// submenu of "None" and `prefix` followed by 1..count.
struct popup_item_s {
    const char* caption;
    int channel_kind = 0;
    const char* prefix = nullptr;
    int count = 0;
};

class PanelControl : public ParamControl {
public:
    ~PanelControl() override;

    int32_t para_idx() const override { return para_idx_; }
    void set_para_idx(int32_t row) override { para_idx_ = row; }
    int32_t module_id() const override { return module_id_; }
    void set_module_id(int32_t id) override { module_id_ = id; }
    // The design data whose rows the control shows (its badges read the row's channels).
    void set_row_source(const DesignContext* source) override { rows_ = source; }
    // The bound row, or null when there is none.
    const parameterlist* bound_row() const;

    // Ticks item `channel` (0 "None") of the kind's submenu and unticks the others; a number
    // beyond the submenu changes nothing.
    void set_channel_item(channel_kind kind, int channel) override;
    void set_popup_item_visible(const QString& caption, bool visible) override;

    // The popup menu; its top-level item by caption (null when none); a channel submenu.
    QMenu* popup_menu() const { return popup_; }
    QAction* popup_item(const QString& caption) const;
    QMenu* channel_menu(channel_kind kind) const;
    // The ticked item of a channel submenu, -1 when none.
    int checked_channel_item(channel_kind kind) const;

    // Whether the user may operate the control (knob, fader, check button, selector).
    bool AllowUserDrag() const { return allow_drag_; }

    QString control_name;
    QString module_name;

    // Raised by user changes of an operable control, with the control as sender.
    control_event OnChange;
    control_mouse_event OnMouseDown;
    control_mouse_event OnMouseMove;
    control_mouse_event OnMouseUp;

protected:
    void build_popup(QWidget* owner, std::initializer_list<popup_item_s> items);
    // The bound row's channel byte of a kind; 0 when unbound or without a row.
    int row_channel(channel_kind kind) const;
    // Draws the channel badge of `kind` at (x, y) when the row has such a channel.
    void draw_badge(QPainter& p, channel_kind kind, const QColor& colour, int x, int y) const;
    // Opens the popup menu at a global position (the class library's right-click menu).
    void open_popup(const QPoint& global_pos);

    int32_t para_idx_ = -1;
    int32_t module_id_ = 0;
    bool allow_drag_ = true;
    const DesignContext* rows_ = nullptr;
    QMenu* popup_ = nullptr;
    std::array<QMenu*, 4> channel_menus_{};
};

// A panel control on a widget class: every press, move and release raises its mouse hook
// first, then the control's own handling (mouse_down, mouse_move, mouse_up: nothing unless the
// control has some); a right click opens the popup menu.
template <typename Widget>
class PanelWidget : public Widget, public PanelControl {
public:
    explicit PanelWidget(QWidget* parent) : Widget(parent) {}

protected:
    virtual void mouse_down(QMouseEvent*) {}
    virtual void mouse_move(QMouseEvent*) {}
    virtual void mouse_up(QMouseEvent*) {}

    void mousePressEvent(QMouseEvent* e) final
    {
        if (OnMouseDown) OnMouseDown(this, e);
        mouse_down(e);
    }
    void mouseMoveEvent(QMouseEvent* e) final
    {
        if (OnMouseMove) OnMouseMove(this, e);
        mouse_move(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) final
    {
        if (OnMouseUp) OnMouseUp(this, e);
        mouse_up(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override { open_popup(e->globalPos()); }
};
