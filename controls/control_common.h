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
#include <vector>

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
// not applied (and sent) a second time. Nothing is applied while the control is not operable;
// an emptied box changes nothing and shows the value held again (on Enter or when left).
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
    QString shown_; // the text of the value held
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

// The items of one kind of control's popup menu (a static of the control's class). Every
// control of the kind shares one menu, built when one of them first opens it and filled for
// the control it opens on; each control keeps only the state of its items.
struct popup_layout_s {
    std::vector<popup_item_s> items;
};

// What one control keeps of a popup item: whether the menu holds it, shows it, enables and
// ticks it (a submenu: how many channel items it keeps and which one is ticked), and what a
// click does.
struct popup_item_state_s {
    bool present = true;
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    int count = 0;         // submenu: channel items after "None"
    int checked_item = -1; // submenu: the ticked item (0 "None"), -1 none
    std::function<void()> clicked;
    std::function<void(int item)> item_clicked; // submenu: the item's index (0 "None")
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

    // ---- popup menu: the control's items, read and set without building any menu
    // Ticks item `channel` (0 "None") of the kind's submenu and unticks the others; a number
    // beyond the submenu changes nothing.
    void set_channel_item(channel_kind kind, int channel) override;
    // Ticks item `item` of the kind's submenu, or none with -1; beyond the submenu: none.
    void set_channel_checked_item(channel_kind kind, int item);
    // The ticked item of a channel submenu, -1 when none.
    int checked_channel_item(channel_kind kind) const;
    // Items of the kind's submenu ("None" included); 0 when the control has no such submenu.
    int channel_item_count(channel_kind kind) const;
    // Keeps "None" and the first `channels` channel items of the kind's submenu.
    void cut_channel_items(channel_kind kind, int channels);
    // Shows or hides the kind's submenu; takes it out of the menu altogether.
    void set_channel_menu_visible(channel_kind kind, bool visible);
    void remove_channel_menu(channel_kind kind);
    bool channel_menu_visible(channel_kind kind) const;
    // What a click on an item of the kind's submenu does (with the item's index).
    void on_channel_item(channel_kind kind, std::function<void(int item)> clicked);

    void set_popup_item_visible(const QString& caption, bool visible) override;
    bool popup_item_visible(const QString& caption) const;
    // A tick box item: ticked or not.
    void set_popup_item_check(const QString& caption, bool checkable, bool checked);
    void set_popup_item_checked(const QString& caption, bool checked);
    bool popup_item_checked(const QString& caption) const;
    // What a click on a plain item does.
    void on_popup_item(const QString& caption, std::function<void()> clicked);
    bool has_popup_item(const QString& caption) const { return popup_index(caption) >= 0; }

    // ---- the shared menu, filled for this control (as when it opens on it)
    // The popup menu; its top-level item by caption (null when none); a channel submenu.
    QMenu* popup_menu() const;
    QAction* popup_item(const QString& caption) const;
    QMenu* channel_menu(channel_kind kind) const;

    // Whether the user may operate the control (knob, fader, check button, selector).
    bool AllowUserDrag() const { return allow_drag_; }

    QString control_name;
    QString module_name;

    // Raised by user changes of an operable control, with the control as sender.
    control_event OnChange;
    control_mouse_event OnMouseDown;
    control_mouse_event OnMouseMove;
    control_mouse_event OnMouseUp;

    // Called by the shared menu: its item `index` (a submenu's item `item`) was clicked, the
    // menu is about to show.
    void popup_clicked(int index, int item);
    virtual void popup_opening() {}
    // The state of the items, in the layout's order.
    std::vector<popup_item_state_s>& popup_state() { return popup_state_; }
    const popup_layout_s* popup_layout() const { return popup_layout_; }

protected:
    // Takes the popup items of the control's kind (no menu is built here).
    void build_popup(const popup_layout_s& layout);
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

private:
    int popup_index(const QString& caption) const;
    int channel_index(channel_kind kind) const;

    const popup_layout_s* popup_layout_ = nullptr;
    std::vector<popup_item_state_s> popup_state_;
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
