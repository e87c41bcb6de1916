// Group windows in the design document: three levels of groups with mirrors, labels and
// pictures in each are written, rebuilt into buttons and windows and written again byte for
// byte, with the same windows, members and bindings; and a picture of a Monitor window with two
// rows of group buttons and an open nested group for the gallery.
#include "group_fixture.h"

#include "controls/orv_combo_box.h"
#include "controls/simple_controls.h"
#include "support/as_user.h"
#include "support/gallery.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

using namespace montest;

namespace {

// What a group window shows of itself: title, place and size, open or not, its placed
// controls by class with their places and rows, and whether each row lists its mirror.
struct window_view_s {
    QString title;
    QRect geometry;
    bool open = false;
    // The button's member_number, taken from the group's button, so a reload that renumbers
    // members makes two views differ.
    int32_t member = 0;
    // One entry per placed control: its class name, its place in the window, its parameter row (-1
    // when it is not a parameter control) and whether its row's mirror list holds it exactly once.
    std::vector<std::tuple<QByteArray, QPoint, int32_t, bool>> controls;
    // Count of the group's member records, read from the levels rather than from the window.
    size_t members = 0;
    // Memberwise equality lets a whole list of views, taken before and after a reload, be compared
    // in one EXPECT_EQ.
    bool operator==(const window_view_s&) const = default;
};

// Builds a three-level group document through the same mouse, menu and keyboard paths a user
// takes, and reads back what each group window shows.
class GroupDocumentTest : public GroupTest {
protected:
    // Rows of T_All: 0 knob, 1 fader, 6 combo box, 8 lamp, 9 meter; 5 a check button.
    void build()
    {
        // Only rows 0, 1, 5, 6, 8 and 9 of this module are placed in group windows below; the
        // reload test checks the mirrors of exactly these.
        home.table(QStringLiteral("T_All"), kAllTable);
        make_module(QStringLiteral("T_All"), 0x00050000, "All");
        monitor->resize(560, 300);
        monitor->show();
        // Top level gets two rows: three buttons captioned from "Zone " and two without a prefix,
        // which the saved document holds as five level-0 records.
        top = add_row(nullptr, {20, 20}, 3, QStringLiteral("Zone "));
        second = add_row(nullptr, {20, 70}, 2);
        palette->Control_Radio->click();
        TBoxForm* zone = open(top[0]);
        // The grip drag puts the window's left edge at 580, the value the saved record must carry.
        drag_grip(zone, {580, 0});
        // Dragging the right edge 180 pixels wider gives the width of 330 the saved record
        // expects; the bottom edge follows with 40 more.
        drag_edge(zone, {zone->width() - 2, 100}, {180, 0});
        drag_edge(zone, {100, zone->height() - 2}, {0, 40});
        paste_row(zone, 0, {10, 30});
        paste_row(zone, 1, {70, 45});
        add_label(zone, {10, 205}, "Zone 1 levels");
        // A row made inside the Zone 1 window is a nested level; its buttons become level-1
        // records whose parent is that window.
        nested = add_row(zone, {10, 130}, 2, QStringLiteral("Bar "));
        palette->Control_Radio->click();
        TBoxForm* bar = open(nested[0]);
        drag_grip(bar, {640, 260});
        paste_row(bar, 8, {10, 30});
        paste_row(bar, 6, {50, 30});
        // The right click at this spot comes before the picture is loaded, the same press and
        // release add_label uses before its menu action.
        press_on(bar, {130, 80}, Qt::RightButton);
        release_on(bar, {130, 80}, Qt::RightButton);
        const QString path = bitmap_file(QStringLiteral("logo.bmp"), {40, 24}, QColor(40, 90, 160));
        // The file chooser is replaced so loading a picture takes the generated bitmap without a
        // dialog.
        bar->widgets().choose_picture_file = [path] { return path; };
        bar->LoadPicture1->trigger();
        deep = add_row(bar, {10, 90}, 1, QStringLiteral("Mics"));
        // Both rows are copied before one paste, so the single paste puts two controls, rows 9 and
        // 5, into the Mics window.
        copy_row(9);
        copy_row(5);
        paste_into(window_of(deep[0]), {10, 30});
        add_label(window_of(deep[0]), {60, 100}, "Stage");
        palette->Control_Radio->click();
    }
    void paste_row(TBoxForm* w, int row, QPoint at)
    {
        copy_row(row);
        // The helper's ASSERT only leaves this helper; build goes on after a failed paste, and the
        // row number in the message tells which one.
        ASSERT_EQ(paste_into(w, at).size(), 1u) << row;
    }
    // Drags an edge of a group window from `at` by `by`.
    void drag_edge(TBoxForm* w, QPoint at, QPoint by)
    {
        // The mouse first rests on the edge with no button held, then presses there, so the press
        // lands on the edge as a user's would.
        move_on(w, at);
        press_on(w, at);
        move_on(w, at + by, Qt::LeftButton);
        release_on(w, at + by);
    }
    void drag_grip(TBoxForm* w, QPoint to)
    {
        const QPoint g0 = w->Image1->mapToGlobal(QPoint(5, 5));
        // The offset is from the window's current top-left to the target; the local and global
        // points of the move both shift by it, so a window that follows the mouse ends with its
        // top-left at `to`.
        const QPoint by = to - w->pos();
        send_at(w->Image1, QEvent::MouseButtonPress, {5, 5}, g0, Qt::LeftButton, Qt::LeftButton);
        send_at(w->Image1, QEvent::MouseMove, QPoint(5, 5) + by, g0 + by, Qt::NoButton, Qt::LeftButton);
        send_at(w->Image1, QEvent::MouseButtonRelease, QPoint(5, 5) + by, g0 + by, Qt::LeftButton, Qt::NoButton);
    }
    void add_label(TBoxForm* w, QPoint at, const char* text)
    {
        press_on(w, at, Qt::RightButton);
        release_on(w, at, Qt::RightButton);
        w->AddLabel->trigger();
        // The label just added is the last one in the window's model; its id finds the edit box
        // the text is typed into.
        const int32_t id = w->editor().model().labels().back().id;
        QTest::keyClicks(w->widgets().label_edit(id), QString::fromLatin1(text));
        QTest::keyClick(w->widgets().label_edit(id), Qt::Key_Return);
    }

    std::vector<window_view_s> views()
    {
        std::vector<window_view_s> out;
        // Walks the buttons of every level, so nested windows are compared as well as top-level
        // ones.
        for (panel_control_id id : groups().levels().all_buttons()) {
            TBoxForm* w = groups().make_window(id); // a window not opened yet is made here
            window_view_s v{w->windowTitle(), w->geometry(), w->isVisible(), groups().button(id)->member_number, {},
                            groups().levels().find(id)->members.size()};
            for (QWidget* placed : w->widgets().placed_controls()) {
                QWidget* control = placed;
                // When a placed widget holds a combo box inside it, the inner combo is recorded,
                // since it is the parameter control whose mirror entry is checked.
                if (auto* combo = placed->findChild<TORVComboBox*>())
                    control = combo;
                const ParamControl* pc = as_param_control(control);
                const int32_t row = pc ? pc->para_idx() : -1;
                const auto& mirrors = shell.controls.mirrors(row);
                v.controls.emplace_back(control_class_name(placed), placed->pos(), row,
                                        std::count(mirrors.begin(), mirrors.end(), control) == 1);
            }
            out.push_back(std::move(v));
        }
        return out;
    }

    std::vector<TCont_Button*> top, second, nested, deep;
};

TEST_F(GroupDocumentTest, three_levels_of_groups_reopen_as_they_were_saved)
{
    build();
    const QByteArray first = bytes_of(monitor->save_section());
    const monitor_section_s saved = read_back(first);
    ASSERT_EQ(saved.levels.size(), 3u);
    // Five level-0 records are the three Zone buttons and the two of the second row; one each at
    // levels 1 and 2 would mean a nested row was lost.
    ASSERT_EQ(saved.levels[0].size(), 5u);
    ASSERT_EQ(saved.levels[1].size(), 2u);
    ASSERT_EQ(saved.levels[2].size(), 1u);
    const group_button_record_s& zone = saved.levels[0][0];
    EXPECT_EQ(zone.caption, QByteArray("Zone 1"));
    EXPECT_EQ(zone.down, 1);
    EXPECT_EQ(zone.window_left, 580);
    EXPECT_EQ(zone.window_width, 330);
    EXPECT_EQ(saved.levels[0][1].window_width, 330) << "the row shares the size";
    EXPECT_EQ(zone.members.size(), 2u);
    EXPECT_EQ(zone.labels.size(), 1u);
    const group_button_record_s& bar = saved.levels[1][0];
    EXPECT_EQ(bar.parent_window_number, zone.window_number);
    EXPECT_EQ(bar.parent_level, 0);
    EXPECT_EQ(bar.window_width, 200);
    EXPECT_EQ(bar.pictures.size(), 1u);
    // The Bar row placed inside Zone 1 is saved as level-1 buttons, not as members of the Zone
    // record, so only the two pasted rows count.
    EXPECT_EQ(bar.members.size(), 2u) << "the nested button is no member record";
    EXPECT_EQ(saved.levels[2][0].parent_window_number, bar.window_number);
    EXPECT_EQ(saved.levels[2][0].members.size(), 2u);
    const std::vector<window_view_s> before = views();

    // Reopened twice: the same bytes, windows, members and bindings each time.
    for (int round = 0; round < 2; ++round) {
        // Each round starts from an empty monitor: no windows, no mirrors of the placed rows and
        // no tree entries, so everything checked after loading comes from the bytes.
        monitor->clear_monitor_items();
        EXPECT_TRUE(groups().windows().empty());
        for (int row : {0, 1, 5, 6, 8, 9})
            EXPECT_TRUE(shell.controls.mirrors(row).empty()) << row;
        EXPECT_EQ(tree()->root()->childCount(), 0);
        monitor->load_section(read_back(first), files.filePath(QStringLiteral("groups.orv")));
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        // Saving right after loading must give the first bytes again, in both rounds.
        EXPECT_EQ(bytes_of(monitor->save_section()), first) << round;
        EXPECT_EQ(views(), before) << round;
        EXPECT_EQ(node_texts(tree()->root()), (QStringList{"Zone 1", "Zone 2", "Zone 3", "Group2_1", "Group2_2"}));
        // Nested buttons stand under their parents' entries.
        EXPECT_EQ(node_texts(tree()->node_of(groups().levels().level(0)[0].button)),
                  (QStringList{"Bar 1", "Bar 2"}));
        EXPECT_EQ(node_texts(tree()->node_of(groups().levels().level(1)[0].button)),
                  QStringList{"Mics1"});
        EXPECT_EQ(ctx.group_count, 2);
        EXPECT_EQ(ctx.box_window_count, 8);
    }

    // A row made after reopening takes new numbers.
    TBoxForm* zone_window = groups().window(groups().levels().level(0)[0].button);
    const std::vector<TCont_Button*> more = add_row(zone_window, {10, 120}, 1);
    EXPECT_EQ(groups().levels().find(groups().id_of(more[0]))->group, 2);
    // After the eight loaded buttons, the next button made takes serial 9, so loading carries the
    // numbering forward instead of reusing numbers.
    EXPECT_EQ(groups().levels().find(groups().id_of(more[0]))->serial, 9);
    const std::vector<TCont_Button*> third = add_row(nullptr, {20, 120}, 1);
    // A third top-level row is named after its place among the top rows, following the Zone row
    // and the Group2 row.
    EXPECT_EQ(third[0]->Caption_Text(), QStringLiteral("Group3_1"));

    // The reopened mirrors drive their rows (in control mode, the group opened by its button).
    monitor_section_s again = read_back(first);
    // The same bytes are loaded once more, then control mode is turned on so opening a group and
    // typing into its knob edits the design.
    monitor->load_section(again);
    monitor->ControlMode->trigger();
    TBoxForm* zone_window_opened = open(groups().button(groups().levels().level(0)[0].button));
    // The first placed control in Zone 1 is the knob pasted from row 0, so typing 3 must reach row
    // 0 and its main knob.
    auto* knob = static_cast<TBMPKnob*>(zone_window_opened->widgets().placed_controls()[0]);
    ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QStringLiteral("3")));
    EXPECT_FLOAT_EQ(parameter_table[0].value, 3.0f);
    EXPECT_FLOAT_EQ(static_cast<TBMPKnob*>(main_control(0))->Position(), 3.0f);
}

TEST_F(GroupDocumentTest, without_the_grip_picture_the_document_loads_with_plain_grips)
{
    build();
    const QByteArray first = bytes_of(monitor->save_section());
    // A program folder like the test's, without "bmps/g_move.bmp".
    QTemporaryDir other;
    // Every entry of the test's program folder except bmps is linked into the new folder; bmps is
    // rebuilt below without the grip picture.
    for (const QString& entry : QDir(home.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("bmps"))
            QFile::link(QDir(home.path()).filePath(entry), QDir(other.path()).filePath(entry));
    QDir(other.path()).mkpath(QStringLiteral("bmps"));
    const QDir bmps(QDir(home.path()).filePath(QStringLiteral("bmps")));
    for (const QString& f : bmps.entryList(QDir::Files))
        if (f != QLatin1String("g_move.bmp"))
            QFile::link(bmps.filePath(f), other.path() + QStringLiteral("/bmps/") + f);
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    // The home path is read with a trailing slash, matched here; it is restored right after the
    // load so later code sees the test's folder.
    qputenv("TESSALY_HOME", other.path().toLocal8Bit() + '/');
    monitor->clear_monitor_items();
    monitor->load_section(read_back(first));
    qputenv("TESSALY_HOME", old_home);
    ASSERT_EQ(groups().levels().all_buttons().size(), 8u);
    for (panel_control_id id : groups().levels().all_buttons()) {
        TCont_Button* b = groups().button(id);
        EXPECT_TRUE(b->grip_picture().isNull());
        EXPECT_TRUE(b->show_grip());
    }
    TCont_Button* b = groups().button(groups().levels().all_buttons()[0]);
    const QImage face = b->grab().toImage();
    // Ten pixels in from the right edge the button's face shows the plain grip drawn when the
    // picture file is missing.
    EXPECT_EQ(face.pixelColor(b->width() - 10, 2), plain_group_grip().pixelColor(0, 0));
    // A missing grip picture changes nothing in the saved bytes.
    EXPECT_EQ(bytes_of(monitor->save_section()), first);
}

TEST_F(GroupDocumentTest, gallery_of_a_monitor_with_two_rows_and_an_open_nested_group)
{
    build();
    std::vector<QWidget*> shown{monitor.get()};
    for (TBoxForm* w : groups().windows())
        if (w->isVisible())
            shown.push_back(w);
    // Only Zone 1 and Bar 1 were opened by build; the Mics window was pasted into but is not
    // counted as visible.
    ASSERT_EQ(shown.size(), 3u) << "the Monitor window, a group and the group open inside it";
    QRect area;
    for (QWidget* w : shown)
        area |= w->geometry();
    // The picture spans every shown window plus an 8-pixel margin, so each window's frame falls
    // inside it.
    area.adjust(-8, -8, 8, 8);
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(90, 110, 130));
    QPainter p(&picture);
    for (QWidget* w : shown) {
        const QImage img = w->grab().toImage();
        ASSERT_FALSE(img.isNull());
        p.drawImage(w->geometry().topLeft() - area.topLeft(), img);
        p.setPen(Qt::black);
        p.drawRect(QRect(w->geometry().topLeft() - area.topLeft(), w->size()).adjusted(-1, -1, 0, 0));
    }
    p.end();
    EXPECT_TRUE(picture.save(gallery_dir() + QStringLiteral("/group_windows.png")));
}

} // namespace
namespace {
// Writes one view on a line: title, place and size, open flag, member number, member count, then
// each control as class@x,y with its row and L when its mirror is listed once or - otherwise.
[[maybe_unused]] void PrintTo(const window_view_s& v, std::ostream* os)
{
    *os << v.title.toStdString() << " " << v.geometry.x() << "," << v.geometry.y() << " " << v.geometry.width() << "x"
        << v.geometry.height() << " open=" << v.open << " member=" << v.member << " members=" << v.members << " [";
    for (const auto& [cls, pos, row, listed] : v.controls)
        *os << cls.toStdString() << "@" << pos.x() << "," << pos.y() << " r" << row << (listed ? "L" : "-") << " ";
    *os << "]\n";
}
} // namespace
