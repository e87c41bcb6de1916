// Bookkeeping of the group buttons: captions, places, ids and counters of new rows, the level
// limit, opening and closing groups along rows and levels, deleting a group with what lies
// below it, the place and size a row shares, and records read from a document.
#include "designer/panel/group_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 6 pixels a character.
int width_of(const QByteArray& text) { return 6 * static_cast<int>(text.size()); }

// Each fixture holds one fresh group_levels; `made` is the out-list that make_row fills, and the
// tests show it holds only the latest row's buttons: a refused or empty row leaves it empty.
struct levels_fixture : ::testing::Test {
    group_levels levels;
    // Ids come from this counter, one per call of the generator lambda handed to make_row, so the
    // first button made in a fixture is 100, the next 101 and so on.
    panel_control_id next = 100;
    std::vector<new_button_s> made;

    // Builds a row request with a fixed colour and, by default, an insert point of 20, 40 and a
    // target place of 300, 200. It returns make_row's verdict, so callers can check made, nothing,
    // no_target, level_limit or too_many.
    row_result row(panel_control_id parent, int count, QByteArray name = {}, QPoint insert = {20, 40},
                   QPoint target = {300, 200})
    {
        row_request_s r;
        r.parent = parent;
        r.count = count;
        r.name = std::move(name);
        r.colour = 0x00FF00;
        r.insert = insert;
        r.target_place = target;
        // width_of is the text measure make_row sizes the buttons with, so the widths expected
        // below follow from six pixels a character.
        return levels.make_row(r, width_of, [this] { return next++; }, made);
    }
    // Dereferences find without a check: only for ids known to be in the levels.
    const group_record_s& rec(panel_control_id id) { return *levels.find(id); }
    // Captions of the latest row, in the order make_row listed its buttons.
    std::vector<QByteArray> captions() const
    {
        std::vector<QByteArray> out;
        for (const new_button_s& b : made)
            out.push_back(levels.find(b.id)->caption);
        return out;
    }
    // A chain of single-button rows down to `depth` levels below a Monitor row; returns the
    // deepest button.
    panel_control_id chain(int depth)
    {
        // The Monitor row is level 0; each pass nests one single-button row in the window of the
        // previous row's only button, so the returned button sits at level `depth`.
        row(kNoControl, 1);
        panel_control_id b = made.front().id;
        for (int i = 0; i < depth; ++i) {
            // The loop index in the message tells which nesting step failed.
            EXPECT_EQ(row(b, 1), row_result::made) << i;
            b = made.front().id;
        }
        return b;
    }
};

TEST_F(levels_fixture, captions_and_ids_of_new_rows)
{
    // One case per way of captioning: rows_before fixes the Monitor group number (rows_before +
    // 1), in_group nests the row under the first Monitor button, want and group are the captions
    // and group number expected.
    struct case_s {
        const char* what;
        int rows_before; // Monitor rows made first
        bool in_group;   // the row goes into the window of the first button made
        QByteArray name;
        int count;
        std::vector<QByteArray> want;
        int32_t group;
    };
    const case_s cases[] = {
        {"after four rows, three unnamed", 4, false, {}, 3, {"Group5_1", "Group5_2", "Group5_3"}, 5},
        {"a name numbers the buttons", 0, false, "Amp", 2, {"Amp1", "Amp2"}, 1},
        {"unnamed in a group window: the parent's caption", 1, true, {}, 2, {"Group1_1", "Group1_1"}, 1},
        {"named in a group window", 1, true, "Out", 3, {"Out1", "Out2", "Out3"}, 1},
    };
    for (const case_s& c : cases) {
        // clear resets the counters as well: the second case expects group 1 again after the first
        // case made five Monitor rows.
        levels.clear();
        for (int i = 0; i < c.rows_before; ++i)
            row(kNoControl, 1);
        // level(0).front() is the record of the first Monitor button made, the parent of a nested
        // case.
        const panel_control_id parent = c.in_group ? levels.level(0).front().button : kNoControl;
        ASSERT_EQ(row(parent, c.count, c.name), row_result::made) << c.what;
        EXPECT_EQ(captions(), c.want) << c.what;
        for (const new_button_s& b : made)
            EXPECT_EQ(rec(b.id).group, c.group) << c.what;
        // Member numbers count from 1 in row order, e.g. 1, 2, 3 for a three-button row.
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(rec(made[i].id).member, static_cast<int>(i) + 1) << c.what;
    }
}

// Worked through: "Main1" has 5 characters, 30 pixels, so each button is 30 + 15 = 45 wide and 30
// high; the first spans 20 to 65, the next starts at 65 + 2 = 67 and one pixel lower at 41, the
// third at 112 + 2 = 114, top 42.
TEST_F(levels_fixture, buttons_stand_side_by_side_each_one_pixel_lower)
{
    ASSERT_EQ(row(kNoControl, 3, "Main", {20, 40}), row_result::made);
    // "Main1" is 30 wide by the measure: the button 45, the next 47 further.
    const rect_s want[] = {{20, 40, 65, 70}, {67, 41, 112, 71}, {114, 42, 159, 72}};
    ASSERT_EQ(made.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i].rect.left, want[i].left) << i;
        EXPECT_EQ(made[i].rect.top, want[i].top) << i;
        EXPECT_EQ(made[i].rect.right, want[i].right) << i;
        EXPECT_EQ(made[i].rect.bottom, want[i].bottom) << i;
    }
}

TEST_F(levels_fixture, new_windows_by_where_the_row_is_made)
{
    // The insert point 0, 0 puts the button's top at 0, so only its 30-pixel height enters the
    // window's top.
    ASSERT_EQ(row(kNoControl, 2, {}, {0, 0}, {300, 200}), row_result::made);
    const panel_control_id top = made.front().id;
    // On the Monitor window: 10 right, the button's height + 70 down, 150 x 200.
    EXPECT_EQ(rec(top).window, (window_geometry_s{310, 300, 150, 200}));
    EXPECT_EQ(rec(made[1].id).window, (window_geometry_s{310, 300, 150, 200}));
    // In a group window: + 60 instead, and the size the window really has, 200 x 150.
    ASSERT_EQ(row(top, 1, {}, {0, 0}, {500, 100}), row_result::made);
    // From 500, 100: left 510, top 100 + 30 + 60 = 190.
    EXPECT_EQ(rec(made.front().id).window, (window_geometry_s{510, 190, 200, 150}));
    // Window numbers count every window made.
    EXPECT_EQ(rec(top).serial, 1);
    // The Monitor row took serials 1 and 2, so the nested row's window is the third.
    EXPECT_EQ(rec(made.front().id).serial, 3);
    EXPECT_EQ(levels.window_count(), 3);
}

TEST_F(levels_fixture, group_ids_count_document_rows_on_the_monitor_and_window_rows_inside)
{
    // Two single-button Monitor rows: a is group 1, b is group 2.
    row(kNoControl, 1);
    const panel_control_id a = made.front().id;
    row(kNoControl, 1);
    const panel_control_id b = made.front().id;
    EXPECT_EQ(levels.group_count(), 2);
    row(a, 1);
    // The group number of a nested row comes from the parent button's own counter, not from
    // group_count.
    EXPECT_EQ(rec(made.front().id).group, 1);
    row(a, 1);
    EXPECT_EQ(rec(made.front().id).group, 2);
    row(b, 1);
    EXPECT_EQ(rec(made.front().id).group, 1) << "each window counts its own rows";
    EXPECT_EQ(rec(made.front().id).level, 1);
    EXPECT_EQ(rec(made.front().id).parent, b);
    EXPECT_EQ(levels.group_count(), 2) << "rows in group windows are not Monitor rows";
}

// Each counter is read back after refused requests to prove a refused row changes nothing.
TEST_F(levels_fixture, nothing_made_raises_no_counter)
{
    row(kNoControl, 1);
    const panel_control_id a = made.front().id;
    EXPECT_EQ(row(kNoControl, 0), row_result::nothing);
    EXPECT_EQ(row(a, 0), row_result::nothing);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(levels.group_count(), 1);
    EXPECT_EQ(levels.window_count(), 1);
    // next_group_id is the number the next row in a's window would take; it is still 1 because the
    // empty row was refused.
    EXPECT_EQ(rec(a).next_group_id, 1);
    // 999 is no id this fixture has handed out, so the parent is unknown and no window is counted.
    EXPECT_EQ(row(999, 2), row_result::no_target);
    EXPECT_EQ(levels.window_count(), 1);
}

TEST_F(levels_fixture, twenty_levels_at_most)
{
    // chain(18) leaves the deepest button at level 18; a row in its window lands one level deeper.
    const panel_control_id at18 = chain(18);
    EXPECT_EQ(rec(at18).level, 18);
    ASSERT_EQ(row(at18, 2), row_result::made);
    const panel_control_id at19 = made.front().id;
    // The row inside the level-18 window is at the top level, so kTopGroupLevel is 19 and levels 0
    // to 19 give the twenty of the test name.
    EXPECT_EQ(rec(at19).level, kTopGroupLevel);
    const int32_t windows = levels.window_count();
    // A row inside a top-level window would exceed the limit: refused before any id, window or
    // member is recorded.
    EXPECT_EQ(row(at19, 3), row_result::level_limit);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(levels.window_count(), windows);
    EXPECT_TRUE(rec(at19).members.empty());
    // With levels 0 to 19 all holding buttons, used_levels reaches kBoxLevels.
    EXPECT_EQ(levels.used_levels(), kBoxLevels);
}

TEST_F(levels_fixture, a_design_holds_so_many_buttons_at_most)
{
    // Full rows of kMaxRowButtons until the next full row would pass the design's limit.
    for (int i = 0; i < kMaxGroupButtons / kMaxRowButtons; ++i)
        ASSERT_EQ(row(kNoControl, kMaxRowButtons), row_result::made);
    // left is how many buttons still fit after the full rows.
    const int left = kMaxGroupButtons % kMaxRowButtons;
    const int32_t rows = levels.group_count();
    // One button too many refuses the whole row and leaves the group counter where it was.
    EXPECT_EQ(row(kNoControl, left + 1), row_result::too_many);
    EXPECT_EQ(levels.group_count(), rows);
    EXPECT_EQ(row(kNoControl, left), row_result::made);
    // The remainder fills the design exactly to kMaxGroupButtons.
    EXPECT_EQ(levels.button_count(), kMaxGroupButtons);
}

// Two Monitor rows A (a1, a2) and B (b1); a nested row under a1 (n1, n2) and one under n1 (d).
struct tree_fixture : levels_fixture {
    // The ids of the six buttons, in the layout the comment above the fixture draws.
    panel_control_id a1, a2, b1, n1, n2, d;
    // Makes the rows parents first, since a nested row needs its parent button to exist.
    tree_fixture()
    {
        row(kNoControl, 2);
        a1 = made[0].id;
        a2 = made[1].id;
        row(kNoControl, 1);
        b1 = made[0].id;
        row(a1, 2);
        n1 = made[0].id;
        n2 = made[1].id;
        row(n1, 1);
        d = made[0].id;
    }
};

TEST_F(tree_fixture, rows_are_level_group_and_parent)
{
    // row_of returns every button sharing the given button's level, group and parent, in member
    // order, whichever member is asked.
    EXPECT_EQ(levels.row_of(a1), (std::vector<panel_control_id>{a1, a2}));
    EXPECT_EQ(levels.row_of(b1), (std::vector<panel_control_id>{b1}));
    EXPECT_EQ(levels.row_of(n2), (std::vector<panel_control_id>{n1, n2}));
    // owner_of is the button whose window holds the row; Monitor rows have none.
    EXPECT_EQ(levels.owner_of(n2), a1);
    EXPECT_EQ(levels.owner_of(d), n1);
    EXPECT_EQ(levels.owner_of(a1), kNoControl);
}

TEST_F(tree_fixture, opening_closes_the_rest_of_the_row_with_what_is_open_below_it)
{
    // Each open here is the first in its row, so nothing has to close; the empty result lists no
    // closed buttons.
    EXPECT_TRUE(levels.open(a1).empty());
    EXPECT_TRUE(levels.open(n1).empty());
    EXPECT_TRUE(levels.open(d).empty());
    EXPECT_TRUE(levels.open(b1).empty()) << "another row stays as it is";
    // a2 opens: a1 goes, after the groups open below it, deepest first.
    EXPECT_EQ(levels.open(a2), (std::vector<panel_control_id>{d, n1, a1}));
    EXPECT_TRUE(rec(a2).down);
    for (panel_control_id id : {a1, n1, d})
        EXPECT_FALSE(rec(id).down);
    // Only a2's own row and what lies below it are touched; b1 in another Monitor row stays down.
    EXPECT_TRUE(rec(b1).down);
}

TEST_F(tree_fixture, closing_a_group_closes_every_group_open_below_it)
{
    // After these opens a1, n1 and d are down and n2 has been closed again by n1.
    levels.open(a1);
    levels.open(n2);
    levels.open(n1); // closes n2
    levels.open(d);
    // close_group lists only the open groups below the button, deepest first; n2 is absent because
    // it is already up.
    EXPECT_EQ(levels.close_group(a1), (std::vector<panel_control_id>{d, n1}));
    EXPECT_TRUE(rec(a1).down) << "the button itself is its click's business";
    // A second close finds nothing left open below a1.
    EXPECT_TRUE(levels.close_group(a1).empty());
}

TEST_F(tree_fixture, deleting_a_group_takes_everything_below_it)
{
    // add_member records control ids in a button's member list; 500 to 502 stand for controls in
    // three windows.
    levels.add_member(a1, 500); // a mirror in a1's window
    levels.add_member(n1, 501);
    levels.add_member(d, 502);
    const group_removal_s r = levels.remove_group(a1);
    // Removal lists buttons from the deepest level up: d at level 2, then n1 and n2 at level 1,
    // then a1.
    EXPECT_EQ(r.buttons, (std::vector<panel_control_id>{d, n1, n2, a1}));
    // Controls come in the same deepest-first order, one per window: d's, n1's, then a1's.
    EXPECT_EQ(r.controls, (std::vector<panel_control_id>{502, 501, 500}));
    for (panel_control_id id : {a1, n1, n2, d})
        EXPECT_EQ(levels.find(id), nullptr);
    EXPECT_NE(levels.find(a2), nullptr);
    // Only the level-0 records of a2 and b1 remain, so one level is in use.
    EXPECT_EQ(levels.used_levels(), 1);
    // A nested group leaves its parent's members.
    row(a2, 1);
    const panel_control_id x = made[0].id;
    // A nested row's buttons are recorded as members of the button whose window holds them.
    EXPECT_EQ(rec(a2).members, (std::vector<panel_control_id>{x}));
    levels.remove_group(x);
    EXPECT_TRUE(rec(a2).members.empty());
}

TEST_F(tree_fixture, a_row_shares_its_place_and_size)
{
    // Any geometry not used by the fixture's rows, so a changed record is easy to tell apart.
    const window_geometry_s g{40, 50, 260, 180};
    // set_row_geometry writes the whole row and returns the other buttons it changed, not the one
    // asked.
    EXPECT_EQ(levels.set_row_geometry(a2, g), (std::vector<panel_control_id>{a1}));
    EXPECT_EQ(rec(a1).window, g);
    EXPECT_EQ(rec(a2).window, g);
    EXPECT_NE(rec(b1).window, g) << "another row of the same level";
    EXPECT_NE(rec(n1).window, g) << "a row one level down";
    // set_row_place moves only left and top; the width stays the 200 of a nested window.
    EXPECT_EQ(levels.set_row_place(n1, {7, 8}), (std::vector<panel_control_id>{n2}));
    EXPECT_EQ(rec(n2).window.left, 7);
    EXPECT_EQ(rec(n2).window.top, 8);
    EXPECT_EQ(rec(n2).window.width, 200);
}

TEST(group_levels, records_read_from_a_document_set_the_counters)
{
    group_levels levels;
    // Builds a record as a document would store it: button id, parent, level, group and window
    // serial.
    auto record = [](panel_control_id id, panel_control_id parent, int level, int group, int serial) {
        group_record_s r;
        r.button = id;
        r.parent = parent;
        r.level = level;
        r.group = group;
        r.serial = serial;
        return r;
    };
    // Two Monitor records with groups 3 and 2 and serials 4 and 9, and a nested record under 1.
    EXPECT_TRUE(levels.add_loaded(record(1, kNoControl, 0, 3, 4)));
    EXPECT_TRUE(levels.add_loaded(record(2, kNoControl, 0, 2, 9)));
    EXPECT_TRUE(levels.add_loaded(record(3, 1, 1, 5, 2)));
    // Refused records are not counted: the checks below see only the three accepted ones.
    EXPECT_FALSE(levels.add_loaded(record(4, 77, 1, 1, 1))) << "an unknown parent";
    EXPECT_FALSE(levels.add_loaded(record(5, 3, 1, 1, 1))) << "a parent on the same level";
    EXPECT_FALSE(levels.add_loaded(record(2, kNoControl, 0, 1, 1))) << "an id already known";
    EXPECT_FALSE(levels.add_loaded(record(6, kNoControl, 2, 1, 1))) << "a nested level without a parent";
    // group_count is the highest Monitor group read (3), not the number of records.
    EXPECT_EQ(levels.group_count(), 3);
    // window_count is the highest serial read, 9 from record 2.
    EXPECT_EQ(levels.window_count(), 9);
    // Record 3 is group 5 in button 1's window, so a new row there would be group 6.
    EXPECT_EQ(levels.find(1)->next_group_id, 6);
    EXPECT_EQ(levels.find(1)->members, (std::vector<panel_control_id>{3}));
    // find_window looks a window up by level and serial: serial 2 exists at level 1 (record 3) but
    // not at level 0.
    EXPECT_EQ(levels.find_window(1, 2)->button, 3);
    EXPECT_EQ(levels.find_window(0, 2), nullptr);
}

} // namespace
