/*
 * Keeps the group-button records in one vector per level, plus a map from button id to (level,
 * position in that level) that makes lookups fast. make_row and add_loaded append records and
 * raise the counters. open, close_group and close_below walk the members recursively to release
 * open windows, and removal_of and remove_group gather and erase a whole subtree. Erasing shifts
 * positions, so remove_group marks the map stale and the next find rebuilds it; appends update the
 * map in place while it is current. A pointer from find stays valid only until that level's vector
 * next grows or loses a record.
 */
#include "designer/panel/group_levels.h"

#include "core/document_reader.h"

#include <algorithm>

namespace {
// Levels run from 0 to kBoxLevels - 1; anything else has no vector.
bool valid_level(int level) { return level >= 0 && level < kBoxLevels; }

// All three fields must match, so rows with the same group id under different parents stay
// separate rows.
bool same_row(const group_record_s& a, const group_record_s& b)
{
    return a.level == b.level && a.group == b.group && a.parent == b.parent;
}
} // namespace

// The index stays marked current, since empty levels need no entries.
void GroupLevels::clear()
{
    for (auto& level : levels_)
        level.clear();
    index_.clear();
    index_valid_ = true;
    group_count_ = 0;
    window_count_ = 0;
}

row_result GroupLevels::make_row(const row_request_s& r, const text_width_fn& text_width, const id_source_fn& new_id,
                                  std::vector<new_button_s>& made)
{
    // Emptied first, so on every refusal the caller gets no buttons.
    made.clear();
    group_record_s* parent = nullptr;
    if (r.parent != kNoControl) {
        parent = find(r.parent);
        if (!parent)
            return row_result::no_target;
        if (parent->level >= kTopGroupLevel)
            return row_result::level_limit;
    }
    const int count = std::min(r.count, kMaxRowButtons);
    if (count <= 0)
        return row_result::nothing;
    // All limits are checked before any counter or record changes. The window test is written as
    // window_count_ > max - count, so the sum cannot overflow.
    if (button_count() + count > kMaxGroupButtons)
        return row_result::too_many;
    // Numbers are not given again once their groups are deleted.
    if ((parent ? parent->next_group_id : group_count_ + 1) > kMaxGroupNumber || window_count_ > kMaxGroupNumber - count)
        return row_result::numbers_used_up;

    // A nested row lies one level below its parent and takes the parent's next_group_id, then
    // raises it. A Monitor row takes group_count_ + 1 and stores it as the new count.
    const int level = parent ? parent->level + 1 : 0;
    const int32_t group = parent ? parent->next_group_id : group_count_ + 1;
    if (parent)
        ++parent->next_group_id;
    else
        group_count_ = group;
    const int drop = parent ? kNestedRowDrop : kMonitorRowDrop;
    const QSize window_size = parent ? kNestedRowWindow : kMonitorRowWindow;
    for (int i = 0; i < count; ++i) {
        group_record_s rec;
        rec.button = new_id();
        rec.parent = r.parent;
        rec.level = level;
        rec.group = group;
        rec.member = i + 1;
        // Window numbers run on across rows: with window_count_ 7, a row of 3 gets serials 8, 9
        // and 10, and the count ends at 10.
        rec.serial = ++window_count_;
        // Captions: name "Fan" gives "Fan1", "Fan2"…; without a name, the second button of Monitor
        // row 3 is "Group3_2", and a nested row repeats the parent's caption.
        if (!r.name.isEmpty())
            rec.caption = r.name + QByteArray::number(i + 1);
        else if (parent)
            rec.caption = parent->caption;
        else
            rec.caption = "Group" + QByteArray::number(group) + '_' + QByteArray::number(i + 1);
        rec.colour = r.colour;
        // A nested row with target_place (100, 40) records windows at left 110, top 40 +
        // kGroupButtonHeight + 60.
        rec.window = {r.target_place.x() + kGroupWindowOffsetX, r.target_place.y() + kGroupButtonHeight + drop,
                      window_size.width(), window_size.height()};
        // The lower bound keeps a button at least the margin wide, even for an empty caption.
        const int width =
            std::clamp(text_width(rec.caption) + kGroupButtonTextMargin, kGroupButtonTextMargin, kMaxGroupButtonWidth);
        // With insert (20, 30) and width 60, button 1 (i = 1) stands at left 20 + 62 = 82, top 31;
        // the clamps keep the whole button inside the panel coordinates.
        const int left = std::clamp(r.insert.x() + (width + kGroupButtonGap) * i, -kMaxPanelCoordinate,
                                    kMaxPanelCoordinate - width);
        const int top = std::clamp(r.insert.y() + i, -kMaxPanelCoordinate, kMaxPanelCoordinate - kGroupButtonHeight);
        made.push_back({rec.button, {left, top, left + width, top + kGroupButtonHeight}});
        // The parent lies one level up: its record stays where it is.
        levels_[static_cast<size_t>(level)].push_back(std::move(rec));
        // The new record is last in its level, so its index entry is size() - 1.
        index_record(levels_[static_cast<size_t>(level)].back());
        // Listing the new button among the parent's members is what lets close_below and
        // removal_of reach it.
        if (parent)
            parent->members.push_back(made.back().id);
    }
    return row_result::made;
}

bool GroupLevels::add_loaded(const group_record_s& record)
{
    // A record is refused before anything changes if its level is out of range, its id is none or
    // already known, its parent is unknown or not one level up, or it has no parent while off
    // level 0.
    if (!valid_level(record.level) || record.button == kNoControl || find(record.button))
        return false;
    group_record_s* parent = nullptr;
    if (record.parent != kNoControl) {
        parent = find(record.parent);
        if (!parent || parent->level != record.level - 1)
            return false;
    } else if (record.level != 0) {
        return false;
    }
    levels_[static_cast<size_t>(record.level)].push_back(record);
    index_record(levels_[static_cast<size_t>(record.level)].back());
    window_count_ = std::max(window_count_, record.serial);
    if (parent) {
        parent = find(record.parent);
        // Counters only rise: a loaded nested record of group 4 makes the parent's next id at
        // least 5, and a Monitor record of group 4 makes group_count_ at least 4.
        parent->next_group_id = std::max(parent->next_group_id, record.group + 1);
        // A parent whose members already list the button is not given a second entry.
        if (std::find(parent->members.begin(), parent->members.end(), record.button) == parent->members.end())
            parent->members.push_back(record.button);
    } else {
        group_count_ = std::max(group_count_, record.group);
    }
    return true;
}

void GroupLevels::index_record(const group_record_s& record)
{
    // While the index is stale nothing is written; the next rebuild_index covers this record.
    if (index_valid_)
        index_[record.button] = {record.level, levels_[static_cast<size_t>(record.level)].size() - 1};
}

void GroupLevels::rebuild_index() const
{
    index_.clear();
    // Walks every level in order and records each button's (level, position), replacing the whole
    // map.
    for (int l = 0; l < kBoxLevels; ++l) {
        const auto& level = levels_[static_cast<size_t>(l)];
        for (size_t i = 0; i < level.size(); ++i)
            index_[level[i].button] = {l, i};
    }
    index_valid_ = true;
}

const group_record_s* GroupLevels::find(panel_control_id button) const
{
    if (button == kNoControl)
        return nullptr;
    // The const lookup may rebuild the map, which is why the map and its flag are mutable.
    if (!index_valid_)
        rebuild_index();
    const auto it = index_.find(button);
    return it == index_.end() ? nullptr : &levels_[static_cast<size_t>(it->second.first)][it->second.second];
}

group_record_s* GroupLevels::find(panel_control_id button)
{
    return const_cast<group_record_s*>(std::as_const(*this).find(button));
}

const group_record_s* GroupLevels::find_window(int level, int32_t serial) const
{
    if (!valid_level(level))
        return nullptr;
    // Linear scan of one level; the first record with that window number wins.
    for (const group_record_s& r : levels_[static_cast<size_t>(level)])
        if (r.serial == serial)
            return &r;
    return nullptr;
}

const std::vector<group_record_s>& GroupLevels::level(int level) const
{
    // Returned for an out-of-range level so callers always get a valid, empty vector.
    static const std::vector<group_record_s> none;
    return valid_level(level) ? levels_[static_cast<size_t>(level)] : none;
}

int GroupLevels::used_levels() const
{
    int used = 0;
    // Records the highest non-empty level plus one: buttons on levels 0 and 2 only give 3.
    for (int i = 0; i < kBoxLevels; ++i)
        if (!levels_[static_cast<size_t>(i)].empty())
            used = i + 1;
    return used;
}

std::vector<panel_control_id> GroupLevels::all_buttons() const
{
    std::vector<panel_control_id> out;
    for (const auto& level : levels_)
        for (const group_record_s& r : level)
            out.push_back(r.button);
    return out;
}

int GroupLevels::button_count() const
{
    int n = 0;
    for (const auto& level : levels_)
        n += static_cast<int>(level.size());
    return n;
}

std::vector<panel_control_id> GroupLevels::row_of(panel_control_id button) const
{
    std::vector<panel_control_id> out;
    const group_record_s* b = find(button);
    if (!b)
        return out;
    for (const group_record_s& r : levels_[static_cast<size_t>(b->level)])
        if (same_row(r, *b))
            out.push_back(r.button);
    return out;
}

panel_control_id GroupLevels::owner_of(panel_control_id placed) const
{
    // Linear scan over every record; the first one listing `placed` is returned.
    for (const auto& level : levels_)
        for (const group_record_s& r : level)
            if (std::find(r.members.begin(), r.members.end(), placed) != r.members.end())
                return r.button;
    return kNoControl;
}

void GroupLevels::close_below(const group_record_s& record, std::vector<panel_control_id>& released)
{
    // Members that are controls have no record and are skipped. Recursing before releasing a child
    // puts deeper buttons into `released` first.
    for (panel_control_id m : record.members) {
        group_record_s* child = find(m);
        if (!child)
            continue;
        close_below(*child, released);
        if (child->down) {
            child->down = false;
            released.push_back(child->button);
        }
    }
}

std::vector<panel_control_id> GroupLevels::open(panel_control_id button)
{
    std::vector<panel_control_id> released;
    group_record_s* b = find(button);
    if (!b)
        return released;
    // Only the other buttons of the row are closed and released; the pressed button's own nested
    // groups are left as they are.
    b->down = true;
    for (panel_control_id other : row_of(button)) {
        if (other == button)
            continue;
        group_record_s* o = find(other);
        close_below(*o, released);
        if (o->down) {
            o->down = false;
            released.push_back(other);
        }
    }
    return released;
}

std::vector<panel_control_id> GroupLevels::close_group(panel_control_id button)
{
    std::vector<panel_control_id> released;
    // Only the buttons below are released; the button itself keeps its down state.
    if (const group_record_s* b = find(button))
        close_below(*b, released);
    return released;
}

void GroupLevels::set_down(panel_control_id button, bool down)
{
    if (group_record_s* b = find(button))
        b->down = down;
}

group_removal_s GroupLevels::removal_of(panel_control_id button) const
{
    group_removal_s out;
    const group_record_s* b = find(button);
    if (!b)
        return out;
    // Nested buttons recurse, and every other member counts as a control. If A holds button B and
    // control c, and B holds control d, the result is buttons [B, A] and controls [d, c].
    for (panel_control_id m : b->members) {
        if (find(m)) {
            group_removal_s below = removal_of(m);
            out.buttons.insert(out.buttons.end(), below.buttons.begin(), below.buttons.end());
            out.controls.insert(out.controls.end(), below.controls.begin(), below.controls.end());
        } else {
            out.controls.push_back(m);
        }
    }
    out.buttons.push_back(button);
    return out;
}

group_removal_s GroupLevels::remove_group(panel_control_id button)
{
    // The subtree is gathered before anything is erased. remove_member then takes the button out
    // of its parent's member list.
    const group_removal_s out = removal_of(button);
    remove_member(button);
    for (panel_control_id b : out.buttons)
        for (auto& level : levels_)
            std::erase_if(level, [b](const group_record_s& r) { return r.button == b; });
    // The erased records shift the positions in their levels, so the map is rebuilt on the next
    // find.
    index_valid_ = false;
    return out;
}

bool GroupLevels::add_member(panel_control_id owner, panel_control_id placed)
{
    group_record_s* o = find(owner);
    if (!o || placed == kNoControl)
        return false;
    // A member already listed is not added again, and the call still reports true.
    if (std::find(o->members.begin(), o->members.end(), placed) == o->members.end())
        o->members.push_back(placed);
    return true;
}

panel_control_id GroupLevels::remove_member(panel_control_id placed)
{
    for (auto& level : levels_)
        for (group_record_s& r : level) {
            // Only the first window listing `placed` loses it.
            const auto it = std::find(r.members.begin(), r.members.end(), placed);
            if (it != r.members.end()) {
                r.members.erase(it);
                return r.button;
            }
        }
    return kNoControl;
}

std::vector<panel_control_id> GroupLevels::set_row_geometry(panel_control_id button, const window_geometry_s& g)
{
    std::vector<panel_control_id> others;
    for (panel_control_id id : row_of(button)) {
        // Ids from row_of come from existing records, so find cannot return null here.
        find(id)->window = g;
        if (id != button)
            others.push_back(id);
    }
    return others;
}

std::vector<panel_control_id> GroupLevels::set_row_place(panel_control_id button, QPoint place)
{
    std::vector<panel_control_id> others;
    for (panel_control_id id : row_of(button)) {
        group_record_s* r = find(id);
        // Only the place changes; each window keeps its recorded width and height.
        r->window.left = place.x();
        r->window.top = place.y();
        if (id != button)
            others.push_back(id);
    }
    return others;
}

bool GroupLevels::rename(panel_control_id button, const QByteArray& caption)
{
    group_record_s* b = find(button);
    if (!b)
        return false;
    b->caption = caption;
    return true;
}

bool GroupLevels::set_colour(panel_control_id button, uint32_t colour)
{
    group_record_s* b = find(button);
    if (!b)
        return false;
    b->colour = colour;
    return true;
}
