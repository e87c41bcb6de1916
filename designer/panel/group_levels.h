#pragma once
// The group buttons of the panel windows, by nesting level: level 0 on the Monitor window,
// level n + 1 in the group window of a level-n button, at most level 19. Each button owns one
// group window; a row is the set of buttons with the same level, group id and parent window,
// and at most one window of a row is open. This is the bookkeeping of them: the records with
// their members (the controls and nested buttons placed in a button's window), making a row
// (captions, places, ids, the counters), opening a group (which closes the rest of its row),
// closing and deleting a group with everything below it, and the place and size a row's
// windows share. Plain code, no widgets: buttons and members are known by their placed-control
// ids, which the windows take from the panel session.
#include "core/document_reader.h"
#include "core/globe.h"
#include "designer/panel/group_window_edges.h"
#include "designer/panel/panel_model.h"

#include <QByteArray>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// The deepest level; a window of a button of this level holds no row.
inline constexpr int kTopGroupLevel = kBoxLevels - 1;
// A new group button: kGroupButtonHeight high, its caption's width + kGroupButtonTextMargin
// wide (core/globe.h), 2 pixels between the buttons of a row, each one pixel lower than the one
// before it.
inline constexpr int kGroupButtonGap = 2;
// New group windows: 10 right of the window that holds the row, below it by the button height
// and 70 (on the Monitor window) or 60 (in a group window); 150 x 200 for a row of the Monitor
// window, 200 x 150 for a nested row.
inline constexpr int kGroupWindowOffsetX = 10;
inline constexpr int kMonitorRowDrop = 70;
inline constexpr int kNestedRowDrop = 60;
inline constexpr QSize kMonitorRowWindow{150, 200};
inline constexpr QSize kNestedRowWindow{200, 150};
// The longest caption a document holds.
inline constexpr qsizetype kMaxGroupCaptionBytes = kMaxPanelText;
// The longest name a row of `count` buttons takes: the name with the highest button number
// after it is a caption the document holds.
inline qsizetype max_row_name_bytes(int count)
{
    return kMaxGroupCaptionBytes - QByteArray::number(count).size();
}

struct group_record_s {
    panel_control_id button = kNoControl; // the button, as placed in the window that holds it
    panel_control_id parent = kNoControl; // the button whose window holds it; none on the Monitor
    int32_t level = 0;
    int32_t group = 0;                    // group id: the row's number
    int32_t member = 0;                   // place in its row, from 1
    int32_t serial = 0;                   // number of its window
    QByteArray caption;
    uint32_t colour = 0;                  // colour number (blue x 65536 + green x 256 + red)
    window_geometry_s window;             // place and size of its window
    bool down = false;                    // its window is open
    int32_t next_group_id = 1;            // group id of the next row made in its window
    std::vector<panel_control_id> members; // controls and buttons placed in its window
};

// A row to make.
struct row_request_s {
    panel_control_id parent = kNoControl; // the window's button; none: the Monitor window
    int count = 0;                        // buttons (1 to 10)
    QByteArray name;                      // empty: the default captions
    uint32_t colour = 0;
    QPoint insert;                        // the target window's insert point
    QPoint target_place;                  // the target window's left and top (screen)
};

// A button of a new row: its id and its place in the target window (client coordinates).
struct new_button_s {
    panel_control_id id = kNoControl;
    rect_s rect;
};

enum class row_result : int32_t {
    made,        // the buttons and their records are made
    nothing,     // no button asked for: nothing made, no counter raised
    level_limit, // the target is a window of a level-19 button: nothing made
    no_target,   // the parent button is not known
    too_many,    // the design would hold more than kMaxGroupButtons: nothing made
    numbers_used_up, // the row's number or a window's would pass kMaxGroupNumber: nothing made
};

// What deleting a group takes with it.
struct group_removal_s {
    std::vector<panel_control_id> buttons;  // the nested buttons first, the deleted one last
    std::vector<panel_control_id> controls; // every other member of their windows
};

class GroupLevels {
public:
    // The width of a caption in the dialog's font.
    using text_width_fn = std::function<int(const QByteArray&)>;
    // A new placed-control id.
    using id_source_fn = std::function<panel_control_id()>;

    // Rows of the Monitor window made so far (`group_count`) and group windows made so far
    // (`box_window_count`, the number of the newest window).
    int32_t group_count() const { return group_count_; }
    int32_t window_count() const { return window_count_; }

    // Empties every level; both counters 0.
    void clear();

    // Makes a row. On the Monitor window the row's id is the next `group_count` and the
    // captions "Group" + id + "_" + n; in a group window it is the window's `next_group_id` and
    // the captions are the parent's caption. A name gives name + n instead. Button n (from 0)
    // stands at (insert.x + (width + 2) n, insert.y + n), its width the caption's + 15. Each
    // button gets the next window number; its window's place and size are recorded as the
    // window is made. Counters rise only when a button is made. A design holds at most
    // kMaxGroupButtons buttons and numbers at most kMaxGroupNumber rows and windows; a button
    // is at most kMaxGroupButtonWidth wide and stays within the panel coordinates.
    row_result make_row(const row_request_s& request, const text_width_fn& text_width, const id_source_fn& new_id,
                        std::vector<new_button_s>& made);

    // A record read from a document, appended to its level (the caller has found its parent,
    // one level up). The counters follow: the window count to the highest window number, the
    // Monitor window's row count and the parent window's next group id past the highest group
    // id, so rows made later take new numbers. False (nothing added) for a level out of range,
    // an id already known or an unknown parent.
    bool add_loaded(const group_record_s& record);

    const group_record_s* find(panel_control_id button) const;
    group_record_s* find(panel_control_id button);
    // The button of a level whose window has this number.
    const group_record_s* find_window(int level, int32_t serial) const;
    const std::vector<group_record_s>& level(int level) const;
    // Levels from 0 up to the last one that holds a button.
    int used_levels() const;
    // Every button, level by level.
    std::vector<panel_control_id> all_buttons() const;
    int button_count() const;

    // The buttons of the button's row, in level order (the button included).
    std::vector<panel_control_id> row_of(panel_control_id button) const;
    // The button whose window holds `placed` (a control or a button); none when no window does.
    panel_control_id owner_of(panel_control_id placed) const;

    // The button went down: every other button of its row has the groups below it closed and
    // is released. Returns the buttons released (each after the ones below it), for their
    // windows to close.
    std::vector<panel_control_id> open(panel_control_id button);
    // Closes the open groups below a button, deepest first; returns the buttons released.
    std::vector<panel_control_id> close_group(panel_control_id button);
    void set_down(panel_control_id button, bool down);

    // What deleting a button would take: the buttons below it (deepest first), then it, and
    // every other member of their windows.
    group_removal_s removal_of(panel_control_id button) const;
    // Deletes a button with every button below it; it leaves its parent's members.
    group_removal_s remove_group(panel_control_id button);

    // Members of a button's window.
    bool add_member(panel_control_id owner, panel_control_id placed);
    // Takes `placed` out of the members of the window that holds it; returns that window's
    // button (none when no window listed it).
    panel_control_id remove_member(panel_control_id placed);

    // The windows of a row share one place and size: every button of the row records it.
    // Returns the other buttons of the row, whose windows follow.
    std::vector<panel_control_id> set_row_geometry(panel_control_id button, const window_geometry_s& geometry);
    std::vector<panel_control_id> set_row_place(panel_control_id button, QPoint place);

    bool rename(panel_control_id button, const QByteArray& caption);
    bool set_colour(panel_control_id button, uint32_t colour);

private:
    void close_below(const group_record_s& record, std::vector<panel_control_id>& released);
    // Where each button's record stands (level, place in it); rebuilt after a record left.
    void index_record(const group_record_s& record);
    void rebuild_index() const;

    std::array<std::vector<group_record_s>, kBoxLevels> levels_;
    mutable std::unordered_map<panel_control_id, std::pair<int, size_t>> index_;
    mutable bool index_valid_ = true;
    int32_t group_count_ = 0;
    int32_t window_count_ = 0;
};
