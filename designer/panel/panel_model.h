#pragma once
// What a panel window (the Monitor window, a group window) holds: the controls placed on it,
// known by an id the window gives them, its pictures and text labels, a selection ring for each
// of the three, the paint order, the hit tests, the rubber-band rule and the release clamp.
//
// One coordinate system: every rectangle is held in panel coordinates (client coordinates plus
// the scroll positions). Calls that take a mouse point or a control's bounds take them in client
// coordinates and convert them at once; paint operations come back in client coordinates.
// Plain code, no widgets: the window places its controls at `object_client_rect` and paints
// what `paint_ops` lists.
//
// The model is the one place where the rectangles of what a panel holds are set: every call
// that places, moves or sizes a control, a picture, a label or a label's edit box keeps it on
// the panel by `within_panel`, so that whatever an edit makes is what a document can hold.
// Editors change those rectangles only through these calls.
#include "controls/hit_test.h"
#include "core/value_word.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

// Opaque id of a placed control, chosen by the window; never kNoControl.
using panel_control_id = uint64_t;
inline constexpr panel_control_id kNoControl = 0;

// What a placed control is, as far as editing cares.
enum class panel_control_role : int32_t {
    mirror,        // a mirror control or a graph button
    combo_panel,   // the panel that carries a mirror value combo box
    group_button,  // a group button (`TCont_Button`)
};

// Colour numbers (blue x 65536 + green x 256 + red).
inline constexpr uint32_t kClWhite = 0xFFFFFF;
inline constexpr uint32_t kClBlack = 0x000000;

// Font style codes of a label (those the document stores).
inline constexpr int32_t kLabelRegular = 1;
inline constexpr int32_t kLabelBold = 2;
inline constexpr int32_t kLabelItalic = 3;
// Frame styles of a label.
inline constexpr int32_t kLabelNoFrame = 1;
inline constexpr int32_t kLabelFramed = 2;

struct panel_object_s {
    panel_control_id control = kNoControl;
    panel_control_role role = panel_control_role::mirror;
    rect_s rect; // the control's bounds, panel coordinates
};

struct panel_picture_s {
    int32_t id = 0;
    rect_s rect;        // where it is drawn; its size is the drawn (stretched) size
    QSize loaded_size;  // size of the bitmap as loaded from its file
    QByteArray path;    // full path (file-system bytes), as the document stores it
};

// The look of a label's rendered bitmap: what a render carries over and the document stores.
struct label_look_s {
    QByteArray font_name;          // empty: the default font of a new bitmap
    int32_t font_style = kLabelRegular;
    uint32_t font_colour = kClBlack;
    uint32_t brush_colour = kClWhite;
    uint32_t pen_colour = kClBlack;
    int32_t pen_width = 0;
    int32_t frame_style = kLabelNoFrame;
    bool clear_brush = false;      // the box is drawn unfilled (a transparent framed label); not
                                   // stored by the document
    bool operator==(const label_look_s&) const = default;
};

struct panel_label_s {
    int32_t id = 0;
    rect_s rect;               // where the rendered bitmap is drawn
    QSize bitmap;              // size of the rendered bitmap (the rectangle's, unless a document
                               // stored another rectangle)
    rect_s edit;               // the edit box that holds the text
    bool edit_visible = false; // the text is being typed or edited; the bitmap is not painted
    QByteArray text;           // the edit box's text
    QByteArray shown;          // when not empty, what the bitmap shows instead of `text` (a
                               // replacement text of the properties window; not stored)
    label_look_s look;
    int32_t popup_flag = 0;    // 1 for the label under the last right click
};

// One step of painting, in client coordinates, in the order it is painted.
enum class paint_kind : int32_t {
    picture,     // the picture `item` (its drawn bitmap) at rect
    frame,       // a red 1-pixel frame from (left, top) to (right, bottom)
    label,       // the rendered bitmap of the label `item` at rect
    dotted_rect, // the black dotted target rectangle of a resize
    handle,      // one black resize handle square
    band,        // the red rubber band
};
struct paint_op_s {
    paint_kind kind = paint_kind::picture;
    int32_t item = 0; // picture or label id (0 for the other kinds)
    rect_s rect;
    bool operator==(const paint_op_s& o) const;
};

// Rubber-band rule on one axis: with s <= e the band's edges in either drawing direction, the
// side [lo, hi] is touched when s < hi < e, or hi > e and lo < s, or s < lo < e (all strict: an
// edge lying exactly on a band edge does not count).
bool band_touches_axis(int lo, int hi, int s, int e);
// Touched on both axes by the band from `start` to `end`.
bool band_touches(const rect_s& r, QPoint start, QPoint end);

bool same_rect(const rect_s& a, const rect_s& b);
rect_s offset_rect(const rect_s& r, int dx, int dy);
inline int rect_width(const rect_s& r) { return difference_clamped(r.right, r.left); }
inline int rect_height(const rect_s& r) { return difference_clamped(r.bottom, r.top); }
rect_s rect_at(QPoint top_left, QSize size);
// Pixels a rectangle covers (an inside-out one by its size).
int64_t rect_area(const rect_s& r);
// The rectangle kept on the panel (side_on_panel on each axis): moved, where it must, so that
// its corners lie within the panel coordinates (+-kMaxPanelCoordinate, the document's bound);
// a side longer than the panel's span is first cut to it.
rect_s within_panel(const rect_s& r);
// A picture's rectangle kept on the panel (within_panel) and in reach: one that would lie
// wholly left of or above the panel's origin (drawn nowhere, out of every grab) is moved to 1
// on that axis with its size; one that shows in part stays.
rect_s picture_on_panel(const rect_s& r);

class PanelModel {
public:
    // Scroll positions (horizontal, vertical): panel = client + scroll.
    void set_scroll(QPoint scroll) { scroll_ = scroll; }
    QPoint scroll() const { return scroll_; }
    QPoint to_panel(QPoint client) const { return client + scroll_; }
    rect_s to_panel(const rect_s& client) const { return offset_rect(client, scroll_.x(), scroll_.y()); }
    rect_s to_client(const rect_s& panel) const { return offset_rect(panel, -scroll_.x(), -scroll_.y()); }

    // Empties everything (a new or loaded design).
    void clear();

    // ----- placed controls; `objects` keeps the newest first
    // Adds the record of a control at its client bounds, kept on the panel (the window moves the
    // control to `object_client_rect`); false (nothing added) for kNoControl or an id already
    // placed.
    bool add_control_rect(panel_control_id id, panel_control_role role, const rect_s& client_bounds);
    // Removes a control's record and its selection node; false when it is not placed.
    bool remove_object(panel_control_id id);
    // Removes the records of several controls at once (in one pass, however many).
    void remove_objects(const std::vector<panel_control_id>& ids);
    // The control's new client bounds (an orientation change, a new size or place), kept on the
    // panel; false when it is not placed.
    bool set_object_client_rect(panel_control_id id, const rect_s& client_bounds);
    const panel_object_s* object(panel_control_id id) const;
    const std::vector<panel_object_s>& objects() const { return objects_; }
    // Where the window puts the control.
    rect_s object_client_rect(const panel_object_s& o) const { return to_client(o.rect); }

    // ----- pictures; a new one is appended, so it is painted above the older ones
    // Adds a picture drawn at its loaded size with its top left at `panel_top_left`, kept on the
    // panel (picture_on_panel); returns its id.
    int32_t add_picture(const QByteArray& path, QSize loaded_size, QPoint panel_top_left);
    // The picture is drawn at `panel_rect` (moved, stretched), kept on the panel (picture_on_panel).
    void set_picture_rect(int32_t id, const rect_s& panel_rect);
    bool remove_picture(int32_t id);
    const panel_picture_s* picture(int32_t id) const;
    panel_picture_s* picture(int32_t id);
    const std::vector<panel_picture_s>& pictures() const { return pictures_; }
    // The pixels the pictures cover as drawn.
    int64_t picture_area() const;

    // ----- labels; a new one is appended
    // Adds a label whose edit box (panel coordinates, kept on the panel) is shown; its bitmap
    // has the edit box's size and the look of a new bitmap. Returns its id.
    int32_t add_label(const rect_s& panel_edit);
    // The label is drawn at `panel_rect` (its bitmap's place and size), kept on the panel.
    void set_label_rect(int32_t id, const rect_s& panel_rect);
    // The label's edit box takes `panel_edit`, kept on the panel.
    void set_label_edit(int32_t id, const rect_s& panel_edit);
    bool remove_label(int32_t id);
    const panel_label_s* label(int32_t id) const;
    panel_label_s* label(int32_t id);
    const std::vector<panel_label_s>& labels() const { return labels_; }
    // Moves a label to the end, so it is painted on top.
    void bring_label_to_end(int32_t id);

    // ----- selections, each in ring order
    const std::vector<panel_control_id>& selected_objects() const { return selected_objects_; }
    const std::vector<int32_t>& selected_pictures() const { return selected_pictures_; }
    const std::vector<int32_t>& selected_labels() const { return selected_labels_; }
    bool object_selected(panel_control_id id) const;
    bool picture_selected(int32_t id) const;
    bool label_selected(int32_t id) const;
    // A new object node goes to the front, a picture node to the front, a label node to the
    // end; an item already selected (or not there) is left alone.
    void select_object(panel_control_id id);
    void select_picture(int32_t id);
    void select_label(int32_t id);
    void clear_widget_selection();
    void clear_picture_selection();
    void clear_label_selection();
    // A value combo box whose panel a band selected is disabled until the object selection is
    // cleared.
    bool combo_disabled(panel_control_id id) const;
    void disable_combo(panel_control_id id);

    // ----- hit tests, client points, edges included
    // First label (ring order) containing the point; 0 for none.
    int32_t label_at(QPoint client) const;
    // First selected label (selection order) containing the point; 0 for none.
    int32_t selected_label_at(QPoint client) const;
    // Last picture in ring order (the topmost) whose rectangle grown by `grow` on every side
    // contains the point; 0 for none.
    int32_t picture_at(QPoint client, int grow) const;
    // Controls and labels the band from `start` to `end` (client points) touches.
    std::vector<panel_control_id> objects_in_band(QPoint start, QPoint end) const;
    std::vector<int32_t> labels_in_band(QPoint start, QPoint end) const;

    // ----- moving the selection
    // True when some selected control or label has its left or top at 0 or less.
    bool selection_at_edge() const;
    // Moves every selected control and label by `delta`, together: as far as keeps each of them
    // on the panel. A label's right and bottom follow from its bitmap's size.
    void move_selection(QPoint delta);
    // Release clamp: every selected control and label whose left or top is below 1 is brought
    // back to 1 on that axis, a control keeping its size and a label taking its bitmap's (as far
    // as it stays on the panel). True when something moved.
    bool clamp_objects();
    // The same for the selected pictures (each keeps its size) after a picture drag that began
    // with the picture's top left at `start`, on each axis where the drag took it below 1: a
    // picture that lay past an edge before the drag is left where the drag left it.
    bool clamp_pictures(QPoint start);

    // Removes every selected control, picture and label with its selection node. Returns the
    // controls removed, in selection order, for the window to unbind and free.
    std::vector<panel_control_id> delete_selections();

    // ----- painting
    // Pictures in ring order, frames of the selected pictures, frames one pixel outside the
    // selected controls, the labels whose edit box is hidden, frames of the selected labels.
    std::vector<paint_op_s> paint_ops() const;

private:
    std::vector<panel_object_s>::iterator find_object(panel_control_id id);

    QPoint scroll_;
    int32_t next_id_ = 1;
    std::vector<panel_object_s> objects_;
    std::vector<panel_picture_s> pictures_;
    std::vector<panel_label_s> labels_;
    std::vector<panel_control_id> selected_objects_;
    std::vector<int32_t> selected_pictures_;
    std::vector<int32_t> selected_labels_;
    std::vector<panel_control_id> disabled_combos_;
};
