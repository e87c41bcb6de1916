#pragma once
// Arithmetic of mirror controls on a panel window: where Paste puts each clipboard entry, which
// class names it makes, whether a pasted mirror is operable, and which orientation a fader's or
// level meter's menu item asks for. Plain code, no widgets.
#include <QByteArray>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

// One clipboard entry (`CopyObject` without its source control).
struct panel_clip_entry_s {
    int32_t row = -1;
    QByteArray class_name;
    bool operator==(const panel_clip_entry_s&) const = default;
};

// Paste steps this far to the right per entry.
inline constexpr int kPasteStep = 20;

// Class names that Paste makes a mirror of (compared exactly).
bool is_mirror_class(const QByteArray& class_name);

// Where one clipboard entry lands (client coordinates of the window that pastes).
struct paste_placement_s {
    int index = 0;          // position in the clipboard
    int32_t row = -1;
    QByteArray class_name;
    QPoint at;              // the control's (or the combo box's panel's) top left
    bool stepped = true;    // placed 20 pixels on from the entry before (not a group window's meter)
};

// Places entry i at (insert.x + 20 i, insert.y); entries of other class names take their
// index but are left out. In a group window (`window` not empty) a level meter is not stepped
// but placed at `insert` pulled back so that a meter of `meter_size` ends inside the window.
std::vector<paste_placement_s> plan_paste(QPoint insert, const std::vector<panel_clip_entry_s>& clipboard,
                                          QSize window = {}, QSize meter_size = {});

// A pasted control as the window made it: its top left (client coordinates) and its size, and
// whether Paste stepped it 20 pixels from the one before (a group window's level meter is not
// stepped).
struct pasted_control_s {
    QPoint at;
    QSize size;
    bool stepped = true;
};
// A paste into a group window keeps what it pastes inside the window (of `window` size), so that
// every control can be seen, selected and moved: a stepped control that would pass the window's
// right side starts a new row at the insert point's x, below the tallest control of the row
// before, and a control that still passes the right or bottom side is pulled back inside (never
// to the left of or above the window's start). Controls that fit stay where Paste put them.
void keep_paste_inside(std::vector<pasted_control_s>& pasted, QPoint insert, QSize window);

// The channel a row is bound to.
enum class row_channel : int32_t { none, analog, ttl_in, ttl_out };
// Whether a pasted mirror is operable: in control mode graph buttons, selectors and value
// combo boxes are; knobs and faders unless the row is bound to an analog channel; check
// buttons unless it is bound to a TTL channel; never in edit mode. Nothing (the control's own
// setting stays) for level meters, lamps and other class names.
std::optional<bool> paste_operable(const QByteArray& class_name, bool control_mode, row_channel channel);

// Orientation asked for by a "Vertical" / "Horizontal" item of a fader or level meter, told
// by the item's name (`kVerticalItemName`, `kHorizontalItemName`); nothing for another item.
inline constexpr const char* kVerticalItemName = "Vertical";
inline constexpr const char* kHorizontalItemName = "Horizontal";
enum class mirror_orientation : int32_t { vertical, horizontal };
std::optional<mirror_orientation> orientation_of_item(const QByteArray& item_name);
