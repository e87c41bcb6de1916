/*
 * Keeps a panel's controls, pictures and labels with their rectangles in panel coordinates,
 * together with their selections and the disabled combo boxes. It turns these into hit tests,
 * moves and paint operations. Rectangles from the window go through to_panel and within_panel
 * before they are stored, and paint_ops turns them back with to_client. Every remove also erases
 * the id from its selection list, and removing a control also clears it from the disabled combos.
 * Pictures and labels draw their ids from one counter, next_id_.
 */
#include "designer/panel/panel_model.h"

#include "core/document_reader.h"

#include <cstdlib>
#include <unordered_set>

#include <algorithm>
#include <utility>

namespace {

template <class T>
bool contains(const std::vector<T>& v, const T& x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

template <class T>
void erase_value(std::vector<T>& v, const T& x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// A red frame: the rectangle itself, or one pixel outside it.
paint_op_s frame_op(const rect_s& client, int outside)
{
    // The frame kind refers to no item, so its item is 0.
    return {paint_kind::frame, 0,
            {client.left - outside, client.top - outside, client.right + outside, client.bottom + outside}};
}

} // namespace

bool band_touches_axis(int lo, int hi, int s, int e)
{
    // The band is taken from its lower to its higher edge, so that a band drawn backwards
    // selects what the same band drawn forwards does.
    if (e < s)
        std::swap(s, e);
    // With [s, e] sorted, this is true when the band holds the high edge, the item holds the whole
    // band, or the band holds the low edge; edges equal to the band's ends do not count. Example:
    // for lo 10 and hi 20, a band from 5 to 15 touches, but one from 20 to 30 does not.
    return (s < hi && hi < e) || (hi > e && lo < s) || (s < lo && lo < e);
}

bool band_touches(const rect_s& r, QPoint start, QPoint end)
{
    // A rectangle is caught only when it touches the band on both axes.
    return band_touches_axis(r.left, r.right, start.x(), end.x()) &&
           band_touches_axis(r.top, r.bottom, start.y(), end.y());
}

bool same_rect(const rect_s& a, const rect_s& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool paint_op_s::operator==(const paint_op_s& o) const
{
    return kind == o.kind && item == o.item && same_rect(rect, o.rect);
}

rect_s offset_rect(const rect_s& r, int dx, int dy)
{
    return {sum_clamped(r.left, dx), sum_clamped(r.top, dy), sum_clamped(r.right, dx), sum_clamped(r.bottom, dy)};
}

rect_s rect_at(QPoint top_left, QSize size)
{
    return {top_left.x(), top_left.y(), sum_clamped(top_left.x(), size.width()), sum_clamped(top_left.y(), size.height())};
}

// next_id_ is left as it is, so ids handed out after a clear do not repeat ones given before it.
void PanelModel::clear()
{
    objects_.clear();
    pictures_.clear();
    labels_.clear();
    selected_objects_.clear();
    selected_pictures_.clear();
    selected_labels_.clear();
    disabled_combos_.clear();
}

// ----- objects

std::vector<panel_object_s>::iterator PanelModel::find_object(panel_control_id id)
{
    return std::find_if(objects_.begin(), objects_.end(), [id](const panel_object_s& o) { return o.control == id; });
}

bool PanelModel::add_control_rect(panel_control_id id, panel_control_role role, const rect_s& client_bounds)
{
    // Zero ids and duplicates are refused, so find_object and object each see at most one entry
    // per id.
    if (id == kNoControl || object(id))
        return false;
    // New controls go to the front, so object and objects_in_band meet the newest one first.
    objects_.insert(objects_.begin(), {id, role, within_panel(to_panel(client_bounds))});
    return true;
}

bool PanelModel::remove_object(panel_control_id id)
{
    const auto it = find_object(id);
    if (it == objects_.end())
        return false;
    objects_.erase(it);
    erase_value(selected_objects_, id);
    erase_value(disabled_combos_, id);
    return true;
}

void PanelModel::remove_objects(const std::vector<panel_control_id>& ids)
{
    const std::unordered_set<panel_control_id> gone(ids.begin(), ids.end());
    // The set lets each list be filtered in one pass however many ids are given; unknown ids are
    // ignored.
    std::erase_if(objects_, [&gone](const panel_object_s& o) { return gone.count(o.control) != 0; });
    std::erase_if(selected_objects_, [&gone](panel_control_id id) { return gone.count(id) != 0; });
    std::erase_if(disabled_combos_, [&gone](panel_control_id id) { return gone.count(id) != 0; });
}

bool PanelModel::set_object_client_rect(panel_control_id id, const rect_s& client_bounds)
{
    const auto it = find_object(id);
    if (it == objects_.end())
        return false;
    it->rect = within_panel(to_panel(client_bounds));
    return true;
}

const panel_object_s* PanelModel::object(panel_control_id id) const
{
    for (const panel_object_s& o : objects_)
        if (o.control == id)
            return &o;
    return nullptr;
}

// ----- pictures

int32_t PanelModel::add_picture(const QByteArray& path, QSize loaded_size, QPoint panel_top_left)
{
    panel_picture_s p;
    // Labels use the same counter, so a picture and a label do not share an id.
    p.id = next_id_++;
    // picture_on_panel also moves a picture lying wholly before 0 on an axis so that it starts at
    // 1.
    p.rect = picture_on_panel(rect_at(panel_top_left, loaded_size));
    p.loaded_size = loaded_size;
    p.path = path;
    pictures_.push_back(p);
    return p.id;
}

void PanelModel::set_picture_rect(int32_t id, const rect_s& panel_rect)
{
    if (panel_picture_s* p = picture(id))
        p->rect = picture_on_panel(panel_rect);
}

bool PanelModel::remove_picture(int32_t id)
{
    const auto it = std::find_if(pictures_.begin(), pictures_.end(), [id](const panel_picture_s& p) { return p.id == id; });
    if (it == pictures_.end())
        return false;
    pictures_.erase(it);
    erase_value(selected_pictures_, id);
    return true;
}

const panel_picture_s* PanelModel::picture(int32_t id) const
{
    for (const panel_picture_s& p : pictures_)
        if (p.id == id)
            return &p;
    return nullptr;
}

panel_picture_s* PanelModel::picture(int32_t id)
{
    // The const lookup does the search; the pointer it returns points into pictures_.
    return const_cast<panel_picture_s*>(std::as_const(*this).picture(id));
}

// ----- labels

int32_t PanelModel::add_label(const rect_s& panel_edit)
{
    panel_label_s l;
    // The label starts out as its edit box: its rectangle and bitmap size match the edit box until
    // apply_label_choice measures its text.
    l.id = next_id_++;
    l.edit = within_panel(panel_edit);
    l.edit_visible = true;
    l.rect = l.edit;
    l.bitmap = {rect_width(l.edit), rect_height(l.edit)};
    labels_.push_back(l);
    return l.id;
}

void PanelModel::set_label_rect(int32_t id, const rect_s& panel_rect)
{
    if (panel_label_s* l = label(id))
        l->rect = within_panel(panel_rect);
}

void PanelModel::set_label_edit(int32_t id, const rect_s& panel_edit)
{
    if (panel_label_s* l = label(id))
        l->edit = within_panel(panel_edit);
}

bool PanelModel::remove_label(int32_t id)
{
    const auto it = std::find_if(labels_.begin(), labels_.end(), [id](const panel_label_s& l) { return l.id == id; });
    if (it == labels_.end())
        return false;
    labels_.erase(it);
    erase_value(selected_labels_, id);
    return true;
}

const panel_label_s* PanelModel::label(int32_t id) const
{
    for (const panel_label_s& l : labels_)
        if (l.id == id)
            return &l;
    return nullptr;
}

panel_label_s* PanelModel::label(int32_t id)
{
    return const_cast<panel_label_s*>(std::as_const(*this).label(id));
}

void PanelModel::bring_label_to_end(int32_t id)
{
    const auto it = std::find_if(labels_.begin(), labels_.end(), [id](const panel_label_s& l) { return l.id == id; });
    // rotate moves this label to the end and keeps the others in order, so paint_ops emits it last
    // and label_at reaches it last.
    if (it != labels_.end())
        std::rotate(it, it + 1, labels_.end());
}

// ----- selections

bool PanelModel::object_selected(panel_control_id id) const { return contains(selected_objects_, id); }
bool PanelModel::picture_selected(int32_t id) const { return contains(selected_pictures_, id); }
bool PanelModel::label_selected(int32_t id) const { return contains(selected_labels_, id); }

void PanelModel::select_object(panel_control_id id)
{
    if (object(id) && !object_selected(id))
        selected_objects_.insert(selected_objects_.begin(), id);
}

void PanelModel::select_picture(int32_t id)
{
    if (picture(id) && !picture_selected(id))
        selected_pictures_.insert(selected_pictures_.begin(), id);
}

void PanelModel::select_label(int32_t id)
{
    if (label(id) && !label_selected(id))
        selected_labels_.push_back(id);
}

void PanelModel::clear_widget_selection()
{
    selected_objects_.clear();
    // The disabled combos are cleared along with the control selection; labels and pictures stay
    // selected.
    disabled_combos_.clear();
}

void PanelModel::clear_picture_selection() { selected_pictures_.clear(); }
void PanelModel::clear_label_selection() { selected_labels_.clear(); }

bool PanelModel::combo_disabled(panel_control_id id) const { return contains(disabled_combos_, id); }

void PanelModel::disable_combo(panel_control_id id)
{
    if (!combo_disabled(id))
        disabled_combos_.push_back(id);
}

// ----- hit tests

int32_t PanelModel::label_at(QPoint client) const
{
    const QPoint p = to_panel(client);
    // The first label in list order that holds the point is returned; 0 means no hit.
    for (const panel_label_s& l : labels_)
        if (pt_in_rect(l.rect, p.x(), p.y()))
            return l.id;
    return 0;
}

int32_t PanelModel::selected_label_at(QPoint client) const
{
    const QPoint p = to_panel(client);
    for (int32_t id : selected_labels_) {
        const panel_label_s* l = label(id);
        if (l && pt_in_rect(l->rect, p.x(), p.y()))
            return id;
    }
    return 0;
}

int32_t PanelModel::picture_at(QPoint client, int grow) const
{
    const QPoint p = to_panel(client);
    int32_t hit = 0;
    // Unlike label_at, the last picture in list order that holds the point wins; grow widens every
    // rectangle by that many pixels on each side.
    for (const panel_picture_s& pic : pictures_) {
        const rect_s r{pic.rect.left - grow, pic.rect.top - grow, pic.rect.right + grow, pic.rect.bottom + grow};
        if (pt_in_rect(r, p.x(), p.y()))
            hit = pic.id;
    }
    return hit;
}

std::vector<panel_control_id> PanelModel::objects_in_band(QPoint start, QPoint end) const
{
    const QPoint s = to_panel(start), e = to_panel(end);
    std::vector<panel_control_id> out;
    for (const panel_object_s& o : objects_)
        if (band_touches(o.rect, s, e))
            out.push_back(o.control);
    return out;
}

std::vector<int32_t> PanelModel::labels_in_band(QPoint start, QPoint end) const
{
    const QPoint s = to_panel(start), e = to_panel(end);
    std::vector<int32_t> out;
    for (const panel_label_s& l : labels_)
        if (band_touches(l.rect, s, e))
            out.push_back(l.id);
    return out;
}

// ----- moving

bool PanelModel::selection_at_edge() const
{
    // Pictures are not checked, and a left or top of exactly 0 already counts as the edge.
    for (panel_control_id id : selected_objects_)
        if (const panel_object_s* o = object(id); o && (o->rect.left <= 0 || o->rect.top <= 0))
            return true;
    for (int32_t id : selected_labels_)
        if (const panel_label_s* l = label(id); l && (l->rect.left <= 0 || l->rect.top <= 0))
            return true;
    return false;
}

namespace {
// The part of a move by `d` that keeps the side [lo, hi] within the panel coordinates.
int move_within_panel(int d, int lo, int hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    // Example: with hi 5 below kMaxPanelCoordinate, a move of 10 shrinks to 5, and a side already
    // past the limit moves 0; a move of 0 stays 0.
    if (d > 0)
        return int(std::min<int64_t>(d, std::max<int64_t>(0, int64_t(kMaxPanelCoordinate) - hi)));
    if (d < 0)
        return int(std::max<int64_t>(d, std::min<int64_t>(0, -int64_t(kMaxPanelCoordinate) - lo)));
    return 0;
}
} // namespace

void PanelModel::move_selection(QPoint delta)
{
    // The selection moves as one, so what it holds keeps its layout at the panel's end.
    int dx = delta.x(), dy = delta.y();
    // dx and dy shrink for each selected item in turn, so the final pair fits the most constrained
    // item and all items move by the same amount.
    const auto limit = [&](const rect_s& r) {
        dx = move_within_panel(dx, r.left, r.right);
        dy = move_within_panel(dy, r.top, r.bottom);
    };
    for (const panel_object_s& o : objects_)
        if (object_selected(o.control))
            limit(o.rect);
    for (const panel_label_s& l : labels_)
        if (label_selected(l.id))
            limit(l.rect);
    for (panel_object_s& o : objects_)
        if (object_selected(o.control))
            o.rect = within_panel(offset_rect(o.rect, dx, dy));
    // A label's right and bottom follow from its bitmap's size.
    for (panel_label_s& l : labels_)
        if (label_selected(l.id)) {
            l.rect = within_panel(rect_at({sum_clamped(l.rect.left, dx), sum_clamped(l.rect.top, dy)}, l.bitmap));
            // Once moved, the label is drawn by paint_ops as a bitmap rather than through its edit
            // box.
            l.edit_visible = false;
        }
}

namespace {
// Brings a rectangle of `size` whose left or top is below 1 back to 1 on that axis, as far as it
// stays on the panel; true when it moved.
bool clamp_rect(rect_s& r, QSize size)
{
    // A rectangle at 1 or more on both axes is left exactly as it is.
    if (r.left >= 1 && r.top >= 1)
        return false;
    // Only the axes below 1 change; the size is kept.
    const rect_s placed = within_panel(rect_at({std::max(r.left, 1), std::max(r.top, 1)}, size));
    const bool moved = !same_rect(placed, r);
    r = placed;
    return moved;
}
} // namespace

bool PanelModel::clamp_objects()
{
    bool moved = false;
    for (panel_object_s& o : objects_)
        if (object_selected(o.control))
            moved |= clamp_rect(o.rect, {rect_width(o.rect), rect_height(o.rect)});
    // A label's right and bottom follow from its bitmap's size.
    for (panel_label_s& l : labels_)
        if (label_selected(l.id))
            moved |= clamp_rect(l.rect, l.bitmap);
    return moved;
}

bool PanelModel::clamp_pictures(QPoint start)
{
    bool moved = false;
    for (panel_picture_s& p : pictures_) {
        if (!picture_selected(p.id))
            continue;
        // A side goes to 1 only when it lies before 1 and also before the start point's coordinate
        // on that axis.
        const int left = p.rect.left < 1 && p.rect.left < start.x() ? 1 : p.rect.left;
        const int top = p.rect.top < 1 && p.rect.top < start.y() ? 1 : p.rect.top;
        const rect_s placed = within_panel(rect_at({left, top}, {rect_width(p.rect), rect_height(p.rect)}));
        moved |= !same_rect(placed, p.rect);
        p.rect = placed;
    }
    return moved;
}

std::vector<panel_control_id> PanelModel::delete_selections()
{
    // These are copied first because the remove calls erase from these same lists while they are
    // being walked.
    const std::vector<panel_control_id> controls = selected_objects_;
    const std::vector<int32_t> pictures = selected_pictures_;
    const std::vector<int32_t> labels = selected_labels_;
    for (panel_control_id id : controls)
        remove_object(id);
    for (int32_t id : pictures)
        remove_picture(id);
    for (int32_t id : labels)
        remove_label(id);
    // Only the control ids are returned; the removed pictures and labels are not reported.
    return controls;
}

// ----- painting

std::vector<paint_op_s> PanelModel::paint_ops() const
{
    std::vector<paint_op_s> ops;
    // The ops come in this order: pictures, picture frames, control frames, labels, then label
    // frames. Labels whose edit box is visible are left out.
    for (const panel_picture_s& p : pictures_)
        ops.push_back({paint_kind::picture, p.id, to_client(p.rect)});
    for (int32_t id : selected_pictures_)
        if (const panel_picture_s* p = picture(id))
            ops.push_back(frame_op(to_client(p->rect), 0));
    for (panel_control_id id : selected_objects_)
        if (const panel_object_s* o = object(id))
            ops.push_back(frame_op(to_client(o->rect), 1));
    for (const panel_label_s& l : labels_)
        if (!l.edit_visible)
            ops.push_back({paint_kind::label, l.id, to_client(l.rect)});
    for (int32_t id : selected_labels_)
        if (const panel_label_s* l = label(id))
            ops.push_back(frame_op(to_client(l->rect), 0));
    return ops;
}

int64_t rect_area(const rect_s& r)
{
    // The area is computed in 64 bits with absolute values, so reversed rectangles count as
    // positive and large sides do not overflow.
    return std::llabs(int64_t(r.right) - r.left) * std::llabs(int64_t(r.bottom) - r.top);
}

rect_s within_panel(const rect_s& r)
{
    const panel_side_s across = side_on_panel(r.left, r.right);
    const panel_side_s down = side_on_panel(r.top, r.bottom);
    return {across.from, down.from, across.to, down.to};
}

rect_s picture_on_panel(const rect_s& r)
{
    // How far a side lying wholly at or before 0 moves to start at 1.
    const auto into_reach = [](int32_t a, int32_t b) { return std::max(a, b) <= 0 ? 1 - int64_t(std::min(a, b)) : 0; };
    const rect_s on = within_panel(r);
    // Example: a side from -20 to -5 moves by 21 to lie from 1 to 16; a side reaching past 0 is
    // not moved.
    const int64_t dx = into_reach(on.left, on.right), dy = into_reach(on.top, on.bottom);
    // A picture already reaching past 0 on both axes is returned as within_panel gives it.
    if (!dx && !dy)
        return on;
    const panel_side_s across = side_on_panel(on.left + dx, on.right + dx);
    const panel_side_s down = side_on_panel(on.top + dy, on.bottom + dy);
    return {across.from, down.from, across.to, down.to};
}

int64_t PanelModel::picture_area() const
{
    int64_t area = 0;
    for (const panel_picture_s& p : pictures_)
        area += rect_area(p.rect);
    return area;
}
