// Nothing the user placed on a panel moves unless the user drags it with the left button, in
// the started program and through the window system: a right click on a placed control, on a
// selection or on a picture opens its menu, and after Escape the pointer moves with no button
// held and nothing follows it, on the Monitor window and in a group window; after a right click
// on a group window's move grip the window's edges still resize; a plain click on a picture that
// lies partly past the panel's left or top edge selects it and leaves it there, and a drag
// moves it by what the pointer moved. Each ends with Save and File > Open: the file holds the
// places the panels show, and the panels show them again.
#include "app_fixture.h"
#include "support/document_records.h"
#include "support/file_bytes.h"

#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "controls/simple_controls.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/panel/group_levels.h"
#include "designer/panel_widgets.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A rectangle's left, top, right and bottom.
using stay_rect_t = std::array<int32_t, 4>;
stay_rect_t stay_corners(const rect_s& r) { return {r.left, r.top, r.right, r.bottom}; }
// A group window's left, top, width and height.
stay_rect_t stay_geometry(const TBoxForm* w)
{
    const window_geometry_s g = w->window_geometry();
    return {g.left, g.top, g.width, g.height};
}

// Where everything on a panel stands: the controls as the panel holds them and as they show,
// the labels and the pictures.
struct stay_places_s {
    std::vector<stay_rect_t> controls;
    std::vector<QPoint> shown;
    std::vector<stay_rect_t> labels, pictures;
    bool operator==(const stay_places_s&) const = default;
};

void PrintTo(const stay_places_s& p, std::ostream* os)
{
    auto rects = [os](const char* what, const std::vector<stay_rect_t>& v) {
        *os << what << ":";
        for (const stay_rect_t& r : v)
            *os << " (" << r[0] << "," << r[1] << ")-(" << r[2] << "," << r[3] << ")";
        *os << "; ";
    };
    rects("controls", p.controls);
    *os << "shown at:";
    for (const QPoint& at : p.shown)
        *os << " (" << at.x() << "," << at.y() << ")";
    *os << "; ";
    rects("labels", p.labels);
    rects("pictures", p.pictures);
}

// One panel window as the user reaches it.
struct stay_panel_s {
    const char* name = "";
    QWidget* window = nullptr;  // the top-level window the window system delivers to
    QWidget* surface = nullptr; // where its controls sit and its background is pressed
    PanelWidgets* widgets = nullptr;
    QMenu* menu = nullptr;      // the window's own popup menu
    QAction* paste = nullptr;
    QAction* add_label = nullptr;
    QAction* load_picture = nullptr;

    PanelModel& model() const { return widgets->editor().model(); }
    QWindow* handle() const { return window->windowHandle(); }
    QPoint in_window(QPoint on_surface) const { return surface->mapTo(window, on_surface); }
};

stay_places_s stay_places_of(const stay_panel_s& panel)
{
    stay_places_s out;
    for (const panel_object_s& o : panel.model().objects())
        out.controls.push_back(stay_corners(o.rect));
    for (QWidget* w : panel.widgets->placed_controls())
        out.shown.push_back(w->pos());
    for (const panel_label_s& l : panel.model().labels())
        out.labels.push_back(stay_corners(l.rect));
    for (const panel_picture_s& p : panel.model().pictures())
        out.pictures.push_back(stay_corners(p.rect));
    // An opened panel places its controls in another order.
    std::sort(out.controls.begin(), out.controls.end());
    std::sort(out.shown.begin(), out.shown.end(), [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    return out;
}

// What a saved panel holds: its controls' places, its labels' and its pictures' rectangles.
struct stay_saved_s {
    std::vector<QPoint> controls;
    std::vector<stay_rect_t> labels, pictures;
    bool operator==(const stay_saved_s&) const = default;
};

void PrintTo(const stay_saved_s& s, std::ostream* os)
{
    *os << "controls at:";
    for (const QPoint& at : s.controls)
        *os << " (" << at.x() << "," << at.y() << ")";
    *os << "; labels:";
    for (const stay_rect_t& r : s.labels)
        *os << " (" << r[0] << "," << r[1] << ")-(" << r[2] << "," << r[3] << ")";
    *os << "; pictures:";
    for (const stay_rect_t& r : s.pictures)
        *os << " (" << r[0] << "," << r[1] << ")-(" << r[2] << "," << r[3] << ")";
}

stay_saved_s stay_saved_of(const std::vector<control_record_s>& controls, const std::vector<label_record_s>& labels,
                           const std::vector<picture_record_s>& pictures)
{
    stay_saved_s out;
    for (const control_record_s& c : controls)
        out.controls.push_back({c.left, c.top});
    for (const label_record_s& l : labels)
        out.labels.push_back({l.rect_left, l.rect_top, l.rect_right, l.rect_bottom});
    for (const picture_record_s& p : pictures)
        out.pictures.push_back({p.left, p.top, p.right, p.bottom});
    return out;
}

stay_saved_s stay_saved_of(const stay_places_s& p)
{
    stay_saved_s out;
    for (const stay_rect_t& r : p.controls)
        out.controls.push_back({r[0], r[1]});
    out.labels = p.labels;
    out.pictures = p.pictures;
    return out;
}

// Where the group button of the tests' row stands on the Monitor window.
constexpr QPoint kStayGroupButtonAt(360, 320);

class PlacedItemsStay : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("stay.orv"));
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return path; };
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(monitor()->isVisible());
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }
    GroupWindows& groups() const { return monitor()->groups(); }

    stay_panel_s monitor_panel() const
    {
        TImageForm* m = monitor();
        return {"the Monitor window", m, m->canvas(), &m->widgets(), m->PopupMenu1, m->Paste1, m->AddLabel1,
                m->LoadPicture2};
    }
    static stay_panel_s group_panel(TBoxForm* w)
    {
        return {"a group window", w, w, &w->widgets(), w->PopupMenu1, w->Paste, w->AddLabel, w->LoadPicture1};
    }
    // The group window of the first button on the Monitor window (made when not yet).
    TBoxForm* first_group_window()
    {
        const panel_control_id button = groups().levels().level(0).at(0).button;
        return groups().window(button) ? groups().window(button) : groups().make_window(button);
    }
    // A row of one group button at (360, 320) on the Monitor window (the point of the last
    // right click), its window open at the size it is made with (150 x 200).
    TBoxForm* open_group_window()
    {
        QMenu* menu = right_click(monitor_panel(), kStayGroupButtonAt);
        if (!menu)
            return nullptr;
        QTest::keyClick(menu, Qt::Key_Escape);
        if (groups().create_row(nullptr, 1, "Stay", 0x0000FF) != row_result::made)
            return nullptr;
        const panel_control_id button = groups().levels().all_buttons().back();
        groups().open_from_tree(button);
        return groups().window(button);
    }

    // The first row whose module-window control is a knob.
    int knob_row()
    {
        for (int r = 0; r < ctx.row_count(); ++r)
            if (control_class_name(shell.controls.main_control(r)) == "TBMPKnob")
                return r;
        return -1;
    }

    // A bitmap file of one colour in the test's folder.
    QString plate_file(QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString file = dir.filePath(QStringLiteral("plate.bmp"));
        EXPECT_TRUE(img.save(file, "BMP"));
        return file;
    }

    static void choose_tool(QToolButton* tool)
    {
        if (!tool->isChecked())
            tool->click();
        ASSERT_TRUE(tool->isChecked());
    }

    // A right click through the window system at a point of the panel; returns the menu that
    // opened (null when none did).
    static QMenu* right_click(const stay_panel_s& panel, QPoint on_surface)
    {
        const QPoint at = panel.in_window(on_surface);
        QTest::mouseMove(panel.handle(), at);
        QTest::mouseClick(panel.handle(), Qt::RightButton, Qt::NoModifier, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // A click on a menu's item.
    static void choose(QMenu* menu, QAction* item)
    {
        ASSERT_NE(menu, nullptr) << "a menu opened";
        ASSERT_TRUE(menu->actions().contains(item));
        ASSERT_TRUE(item->isEnabled() && item->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    }
    static void escape(QMenu* menu)
    {
        ASSERT_NE(menu, nullptr) << "a menu opened";
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape closed the menu";
    }
    // A left-button drag through the window system, in three steps.
    static void left_drag(const stay_panel_s& panel, QPoint from, QPoint to)
    {
        QWindow* h = panel.handle();
        QTest::mouseMove(h, panel.in_window(from));
        QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, panel.in_window(from));
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(h, panel.in_window(from + (to - from) * step / 3));
        QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, panel.in_window(to));
    }

    // A knob, a label and a picture placed on the panel as the user places them: the knob
    // pasted by the window's "Paste" at (20, 40), a label "Hall" added at (20, 120) and
    // committed with Return, and a 40 x 30 picture loaded at (90, 40).
    void place_knob_label_picture(const stay_panel_s& panel, int row, const QString& picture)
    {
        ctx.control_clipboard.push_back({row, "TBMPKnob"}); // as the module window's "Copy"
        choose(right_click(panel, {20, 40}), panel.paste);
        ASSERT_NE(knob_on(panel), nullptr);
        EXPECT_EQ(knob_on(panel)->pos(), QPoint(20, 40));

        choose(right_click(panel, {20, 120}), panel.add_label);
        ASSERT_EQ(panel.model().labels().size(), 1u);
        TBrixEdit* edit = panel.widgets->label_edit(panel.model().labels()[0].id);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("Hall"));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(panel.model().labels()[0].edit_visible);

        panel.widgets->choose_picture_file = [picture] { return picture; };
        choose(right_click(panel, {90, 40}), panel.load_picture);
        ASSERT_EQ(panel.model().pictures().size(), 1u);
        EXPECT_EQ(stay_corners(panel.model().pictures()[0].rect), (stay_rect_t{90, 40, 130, 70}));
    }

    // File > Open of `file`; `panel` is then the Monitor window or the first group window,
    // which shows.
    void open_panel(const QString& file, bool in_group, stay_panel_s& panel)
    {
        path = file;
        ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
        TBoxForm* w = first_group_window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        panel = in_group ? group_panel(w) : monitor_panel();
    }

    // The document saved at `path`, which holds one group button on the Monitor window.
    void read_saved(design_document_s& d)
    {
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(path), d, error)) << error.message().toStdString();
        ASSERT_EQ(d.monitor.levels.size(), 1u);
        ASSERT_EQ(d.monitor.levels[0].size(), 1u);
    }

    // The knob placed on a panel (the Monitor window also holds the group button).
    static QWidget* knob_on(const stay_panel_s& panel)
    {
        for (QWidget* w : panel.widgets->placed_controls())
            if (control_class_name(w) == "TBMPKnob")
                return w;
        return nullptr;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

// A right press on a placed control set the drag for any button, and the control's menu took
// the release that would end it: after Escape the control followed the pointer with no button
// held (a knob at (10,100) ended at (410,400)), with the labels selected with it, until the next
// click dropped it there. In a group window the "Select picture" tool grabbed a picture with the
// right button the same way. Only the left button starts a drag now, and an opening menu ends
// any. Each case opens the design with a knob, a label and a picture on both panels, chooses the
// tool and the selection, right-clicks the item (its menu opens), presses Escape, moves the
// pointer twice with no button held, clicks the empty background, and saves the design under a
// name of its own.
TEST_F(PlacedItemsStay, a_right_click_then_escape_leaves_every_placed_item_where_it_is)
{
    const int row = knob_row();
    ASSERT_GE(row, 0);
    const QString plate = plate_file({40, 30});
    ModeForm->Edit_Radio->click();
    TBoxForm* group = open_group_window();
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isVisible());
    std::vector<stay_places_s> placed;
    for (const stay_panel_s& panel : {monitor_panel(), group_panel(group)}) {
        SCOPED_TRACE(panel.name);
        ASSERT_NO_FATAL_FAILURE(place_knob_label_picture(panel, row, plate));
        placed.push_back(stay_places_of(panel));
    }
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
    const QString placed_file = path;

    enum class target { knob, knob_with_label, picture };
    struct case_s {
        const char* name;
        target what;
    };
    const case_s cases[] = {
        {"a knob with \"Select element\"", target::knob},
        {"a knob selected with a label, with \"Select element\"", target::knob_with_label},
        {"a picture with \"Select picture\"", target::picture},
    };
    int saved = 0;
    for (const bool in_group : {false, true})
        for (const case_s& c : cases) {
            SCOPED_TRACE(std::string(in_group ? "a group window" : "the Monitor window") + ": " + c.name);
            stay_panel_s panel;
            ASSERT_NO_FATAL_FAILURE(open_panel(placed_file, in_group, panel));
            const stay_places_s& before = placed[in_group ? 1 : 0];
            ASSERT_EQ(stay_places_of(panel), before) << "it opens as it was placed";

            const QPoint empty(75, 185);
            choose_tool(c.what == target::picture ? ModeForm->Image_Move : ModeForm->Shap_But);
            left_drag(panel, empty, empty); // a click on the empty background clears the selections
            if (c.what == target::knob_with_label) {
                left_drag(panel, {10, 30}, {80, 150}); // a band round the knob and the label
                ASSERT_EQ(panel.model().selected_objects().size(), 1u);
                ASSERT_EQ(panel.model().selected_labels().size(), 1u);
            }
            const QPoint on = c.what == target::picture ? QPoint(110, 55) : knob_on(panel)->geometry().center();
            QMenu* menu = right_click(panel, on);
            ASSERT_NE(menu, nullptr) << "the right click opens a menu";
            if (c.what == target::picture)
                EXPECT_EQ(menu, panel.menu) << "the window's menu";
            else
                EXPECT_NE(menu, panel.menu) << "the knob's own menu";
            escape(menu);
            QTest::mouseMove(panel.handle(), panel.in_window(on + QPoint(20, 15)));
            QTest::mouseMove(panel.handle(), panel.in_window(on + QPoint(30, 25)));
            EXPECT_EQ(stay_places_of(panel), before) << "nothing follows the pointer";
            left_drag(panel, empty, empty);
            EXPECT_EQ(stay_places_of(panel), before) << "the next click drops nothing";

            // Saved, the file holds the places the items were placed at.
            path = dir.filePath(QStringLiteral("case%1.orv").arg(++saved));
            ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
            design_document_s d;
            ASSERT_NO_FATAL_FAILURE(read_saved(d));
            const group_button_record_s& b = d.monitor.levels[0][0];
            std::vector<control_record_s> members;
            for (const member_record_s& m : b.members)
                members.push_back(m.control);
            const stay_saved_s file = in_group ? stay_saved_of(members, b.labels, b.pictures)
                                               : stay_saved_of(d.monitor.controls, d.monitor.labels, d.monitor.pictures);
            stay_saved_s expected = stay_saved_of(before);
            // The group button is saved in its level, not among the controls.
            std::erase(expected.controls, kStayGroupButtonAt);
            EXPECT_EQ(file, expected);
        }
}

// A right press on a group window's move grip started the window's move, and the menu it
// opened took the release that would end it: after Escape every press on the window's edges
// was taken for the move, so the edges no longer resized until a release on the grip. Now only
// the left button holds the grip, and the menu ends any hold.
TEST_F(PlacedItemsStay, after_a_right_click_on_a_group_windows_move_grip_its_edges_still_resize)
{
    TBoxForm* w = open_group_window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    w->set_window_geometry({300, 150, 300, 300});
    const stay_panel_s panel = group_panel(w);
    const QPoint grip = w->Image1->geometry().center();
    escape(right_click(panel, grip));
    QTest::mouseMove(panel.handle(), grip + QPoint(-80, 60));
    EXPECT_EQ(stay_geometry(w), (stay_rect_t{300, 150, 300, 300})) << "the window stays";

    // The right edge dragged 30 pixels in with the left button.
    left_drag(panel, {297, 150}, {267, 150});
    EXPECT_EQ(stay_geometry(w), (stay_rect_t{300, 150, 270, 300})) << "the right edge resizes";
    // The grip held with the left button moves the window (under the pointer, which stays on
    // the grip).
    QWindow* h = panel.handle();
    const QPoint on_grip = w->Image1->geometry().center();
    QTest::mouseMove(h, on_grip);
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, on_grip);
    QTest::mouseMove(h, on_grip + QPoint(40, 20));
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, on_grip);
    EXPECT_EQ(stay_geometry(w), (stay_rect_t{340, 170, 270, 300})) << "the grip moves the window";

    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    design_document_s d;
    ASSERT_NO_FATAL_FAILURE(read_saved(d));
    const group_button_record_s& b = d.monitor.levels[0][0];
    EXPECT_EQ((stay_rect_t{b.window_left, b.window_top, b.window_width, b.window_height}),
              (stay_rect_t{340, 170, 270, 300}));
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
    TBoxForm* reopened = first_group_window();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(stay_geometry(reopened), (stay_rect_t{340, 170, 270, 300}));
}

// A picture that lies partly past the panel's left or top edge (as a document of an earlier
// version holds it) was put at 1 by a plain click with "Select picture", and jumped there with
// the first move of a drag: a click only selects it now, and a drag moves it by what the
// pointer moved, never farther past the edges than it lay. On the Monitor window and in a
// group window; each case opens the document, presses at (40, 40) on the picture's showing part
// and releases where the gesture ends, then saves it under a name of its own and reads it back.
TEST_F(PlacedItemsStay, a_picture_partly_past_the_edges_moves_only_as_far_as_it_is_dragged)
{
    const QString plate = plate_file({200, 100});
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    design_document_s d;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path), d, error)) << error.message().toStdString();
    const picture_record_s partly_out{QFile::encodeName(plate), -150, -50, 50, 50};
    d.monitor.pictures = {partly_out};
    group_button_record_s b = group_button_as_made(1);
    b.top = 400;
    b.left = 30;
    b.caption = "Plates";
    b.window_left = 300;
    b.window_top = 150;
    b.window_width = 300;
    b.window_height = 300;
    b.down = 1;
    b.pictures = {partly_out};
    d.monitor.levels = {{b}};
    const QString old = dir.filePath(QStringLiteral("old.orv"));
    QString why;
    ASSERT_TRUE(save_file_bytes(old, write_design_document(d), &why)) << why.toStdString();

    struct case_s {
        const char* name;
        QPoint moved;         // the pointer's way from the press to the release
        stay_rect_t expected; // the picture afterwards
    };
    const case_s cases[] = {
        {"a plain click", {0, 0}, {-150, -50, 50, 50}},
        {"dragged right and down", {30, 20}, {-120, -30, 80, 70}},
        {"dragged left and up", {-30, -25}, {-150, -50, 50, 50}},
        {"dragged right and up", {30, -25}, {-120, -50, 80, 50}},
    };
    int saved = 0;
    for (const bool in_group : {false, true})
        for (const case_s& c : cases) {
            SCOPED_TRACE(std::string(in_group ? "a group window" : "the Monitor window") + ": " + c.name);
            stay_panel_s panel;
            ASSERT_NO_FATAL_FAILURE(open_panel(old, in_group, panel));
            ASSERT_EQ(panel.model().pictures().size(), 1u);
            ASSERT_EQ(stay_corners(panel.model().pictures()[0].rect), (stay_rect_t{-150, -50, 50, 50}))
                << "it opens where the document puts it";
            choose_tool(ModeForm->Image_Move);
            left_drag(panel, {40, 40}, QPoint(40, 40) + c.moved);
            EXPECT_EQ(stay_corners(panel.model().pictures()[0].rect), c.expected);
            EXPECT_EQ(panel.model().selected_pictures(), std::vector<int32_t>{panel.model().pictures()[0].id})
                << "it is selected";
            EXPECT_TRUE(panel.widgets->editor().handles_shown()) << "with its handles";

            path = dir.filePath(QStringLiteral("case%1.orv").arg(++saved));
            ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
            design_document_s again;
            ASSERT_NO_FATAL_FAILURE(read_saved(again));
            const std::vector<picture_record_s>& pictures =
                in_group ? again.monitor.levels[0].at(0).pictures : again.monitor.pictures;
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ((stay_rect_t{pictures[0].left, pictures[0].top, pictures[0].right, pictures[0].bottom}),
                      c.expected);
        }
}
