// What a user places on a panel stays where the user reaches it, in the started program: a
// picture dragged with "Select picture" past the Monitor window's left and top edges stops at
// them and is put at 1 on release, as controls and labels are, so it is grabbed again, moved
// back, saved and opened; a document that holds a picture wholly beyond those edges opens with
// it back on the panel. A right click in a group window's edge zone opens the popup menu and
// starts no side drag, so the next band drag leaves the window's place and size.
#include "app_fixture.h"
#include "support/document_records.h"
#include "support/file_bytes.h"

#include "controls/cont_button.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/panel/group_levels.h"
#include "dsp/ui/dspd_form.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <string>
#include <vector>

namespace {

// A rectangle's left, top, right and bottom, as tests compare and print them.
using corners_t = std::array<int32_t, 4>;
corners_t corners_of(const rect_s& r) { return {r.left, r.top, r.right, r.bottom}; }
// A window's left, top, width and height.
corners_t placed_as(const window_geometry_s& g) { return {g.left, g.top, g.width, g.height}; }

// A mouse event on a widget, as the window system delivers it to the widget under the pointer.
void send_reach_mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class PanelReachProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("reach.orv"));
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return path; };
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(monitor()->isVisible());
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }
    GroupWindows& groups() const { return monitor()->groups(); }

    // A bitmap file of one colour in the test's folder.
    QString bitmap_file(const QString& name, QSize size, Qt::GlobalColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(img.save(file, "BMP"));
        return file;
    }
    // The picture rectangles of a panel, in ring order.
    static std::vector<corners_t> picture_rects(const PanelModel& model)
    {
        std::vector<corners_t> out;
        for (const panel_picture_s& p : model.pictures())
            out.push_back(corners_of(p.rect));
        return out;
    }
    // "Save" of the design under `path`, then File > Open of it: it opens without a message.
    void save_and_open_again()
    {
        ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
        ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

// A picture dragged past the Monitor window's left and top edges in several steps stopped
// nowhere and kept (-310,-340)-(-110,-240): drawn nowhere, out of every grab. It now stops at
// the edges while dragged and is put at 1 on release, as controls and labels are; grabbed
// again there and moved back, it is saved and opened where it was left.
TEST_F(PanelReachProgram, a_picture_dragged_past_the_monitors_edges_is_grabbed_again_moved_back_saved_and_opened)
{
    TImageForm* m = monitor();
    QWidget* canvas = m->canvas();
    const QString plate = bitmap_file(QStringLiteral("plate.bmp"), {200, 100}, Qt::darkCyan);
    m->choose_picture_file = [plate] { return plate; };
    send_reach_mouse(canvas, QEvent::MouseMove, {100, 120}, Qt::NoButton, Qt::NoButton);
    m->LoadPicture2->trigger();
    ASSERT_EQ(m->editor().model().pictures().size(), 1u);
    ASSERT_TRUE(same_rect(m->editor().model().pictures()[0].rect, {100, 120, 300, 220}));

    ModeForm->Image_Move->click();
    ASSERT_TRUE(ModeForm->Edit_Radio->isChecked());
    const auto picture = [m] { return corners_of(m->editor().model().pictures().at(0).rect); };
    // Grabbed at (150, 150) and dragged up and left, well past both edges.
    const std::vector<int32_t> grabbed{m->editor().model().pictures()[0].id};
    send_reach_mouse(canvas, QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(m->editor().model().selected_pictures(), grabbed);
    for (const QPoint step : {QPoint(90, 80), QPoint(0, -20), QPoint(-120, -150), QPoint(-260, -290)})
        send_reach_mouse(canvas, QEvent::MouseMove, step, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(picture(), (corners_t{0, 0, 200, 100})) << "stopped at the edges";
    send_reach_mouse(canvas, QEvent::MouseButtonRelease, {-260, -290}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(picture(), (corners_t{1, 1, 201, 101})) << "put at 1 on release";

    // Grabbed again inside it and moved back in three steps.
    send_reach_mouse(canvas, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(m->editor().model().selected_pictures(), grabbed) << "grabbed again";
    for (const QPoint step : {QPoint(90, 70), QPoint(170, 110), QPoint(249, 169)})
        send_reach_mouse(canvas, QEvent::MouseMove, step, Qt::NoButton, Qt::LeftButton);
    send_reach_mouse(canvas, QEvent::MouseButtonRelease, {249, 169}, Qt::LeftButton, Qt::NoButton);
    const corners_t moved_back{200, 120, 400, 220};
    EXPECT_EQ(picture(), moved_back);
    // It shows where it is.
    const QImage shown = canvas->grab().toImage();
    EXPECT_EQ(shown.pixelColor(300, 170), QColor(Qt::darkCyan));

    save_and_open_again();
    ASSERT_EQ(monitor()->editor().model().pictures().size(), 1u);
    EXPECT_EQ(corners_of(monitor()->editor().model().pictures()[0].rect), moved_back);
}

// A document saved by a version that let a picture go past the edges still holds it there.
// Opened, a picture that lies wholly left of or above the panel (drawn nowhere, out of every
// grab) comes back to 1 on that axis with its size, on the Monitor window and in a group
// window; one that still shows in part stays where the document puts it. The format is as it
// was: a save after the opening writes the places the panels show.
TEST_F(PanelReachProgram, a_document_with_pictures_beyond_the_panels_edges_opens_with_them_in_reach)
{
    const QString plate = bitmap_file(QStringLiteral("plate.bmp"), {200, 100}, Qt::darkCyan);
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    design_document_s d;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path), d, error)) << error.message().toStdString();
    const QByteArray file = QFile::encodeName(plate);
    struct case_s {
        const char* name;
        corners_t stored, opened;
    };
    const case_s cases[] = {
        {"beyond both edges, as a run left it", {-310, -340, -110, -240}, {1, 1, 201, 101}},
        {"beyond the left edge", {-400, 30, -200, 130}, {1, 30, 201, 130}},
        {"beyond the top edge", {60, -500, 260, -400}, {60, 1, 260, 101}},
        {"right side on the left edge", {-200, 30, 0, 130}, {1, 30, 201, 130}},
        {"showing in part", {-150, -50, 50, 50}, {-150, -50, 50, 50}},
    };
    d.monitor.pictures.clear();
    std::vector<picture_record_s> group_pictures;
    for (const case_s& c : cases) {
        const picture_record_s r{file, c.stored[0], c.stored[1], c.stored[2], c.stored[3]};
        d.monitor.pictures.push_back(r);
        group_pictures.push_back(r);
    }
    group_button_record_s b = group_button_as_made(1);
    b.top = 400;
    b.left = 30;
    b.caption = "Plates";
    b.window_left = 300;
    b.window_top = 100;
    b.pictures = group_pictures;
    d.monitor.levels = {{b}};
    const QString old = dir.filePath(QStringLiteral("old.orv"));
    QString why;
    ASSERT_TRUE(save_file_bytes(old, write_design_document(d), &why)) << why.toStdString();
    path = old;
    ASSERT_TRUE(MainForm->documents().file_open()) << boxes.describe();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    const panel_control_id button = groups().levels().level(0).at(0).button;
    TBoxForm* group = groups().window(button) ? groups().window(button) : groups().make_window(button);
    ASSERT_NE(group, nullptr);
    const PanelModel* panels[] = {&monitor()->editor().model(), &group->editor().model()};
    for (const PanelModel* model : panels) {
        SCOPED_TRACE(model == panels[0] ? "Monitor window" : "group window");
        const std::vector<corners_t> opened = picture_rects(*model);
        ASSERT_EQ(opened.size(), std::size(cases));
        for (size_t k = 0; k < opened.size(); ++k)
            EXPECT_EQ(opened[k], cases[k].opened) << cases[k].name;
    }

    // Saved again, the document holds the places shown.
    path = dir.filePath(QStringLiteral("again.orv"));
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    design_document_s again;
    ASSERT_TRUE(read_design_document(file_bytes(path), again, error)) << error.message().toStdString();
    ASSERT_EQ(again.monitor.pictures.size(), std::size(cases));
    ASSERT_EQ(again.monitor.levels.size(), 1u);
    ASSERT_EQ(again.monitor.levels[0].size(), 1u);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        for (const picture_record_s& p : {again.monitor.pictures[k], again.monitor.levels[0][0].pictures.at(k)}) {
            EXPECT_EQ(p.path, file);
            EXPECT_EQ((corners_t{p.left, p.top, p.right, p.bottom}), cases[k].opened);
        }
    }
}

// A right click in a group window's 6-pixel edge zone armed a side drag that its release,
// taken by the popup menu, never finished: the next band drag inside the window resized or
// moved it (150 x 200 at (900, 120) became 80 x 200 at (1000, 120); after a right click on the
// bottom edge it became 320 high). Only the left button starts a side drag now. Each edge and
// corner is right-clicked through the window system (the popup opens and is closed), then a
// band is drawn inside the window with the select tool.
TEST_F(PanelReachProgram, a_right_click_on_a_group_windows_edge_then_a_band_drag_leaves_its_place_and_size)
{
    ASSERT_EQ(groups().create_row(nullptr, 1, "Edges", 0x0000FF), row_result::made);
    const panel_control_id button = groups().levels().all_buttons().back();
    groups().open_from_tree(button);
    TBoxForm* w = groups().window(button);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const window_geometry_s placed{900, 120, 150, 200};
    const corners_t left_top_width_height = placed_as(placed);
    ModeForm->Edit_Radio->click();
    if (!ModeForm->Shap_But->isChecked())
        ModeForm->Shap_But->click();

    struct edge_s {
        const char* name;
        QPoint at;
    };
    const edge_s edges[] = {
        {"left", {3, 100}},     {"right", {146, 100}},  {"top", {75, 3}},          {"bottom", {75, 196}},
        {"top left", {2, 2}},   {"top right", {147, 2}}, {"bottom left", {2, 197}}, {"bottom right", {147, 197}},
    };
    for (const edge_s& edge : edges) {
        SCOPED_TRACE(edge.name);
        w->set_window_geometry(placed);
        ASSERT_EQ(placed_as(w->window_geometry()), left_top_width_height);
        QWindow* handle = w->windowHandle();
        ASSERT_NE(handle, nullptr);
        // The pointer comes to the edge (its cursor shows), and the right button is clicked there.
        QTest::mouseMove(handle, edge.at);
        QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, edge.at);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "the popup menu opened";
        popup->close();
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(placed_as(w->window_geometry()), left_top_width_height) << "the click itself changes nothing";
        // A band drawn inside the window, well off its edges.
        send_reach_mouse(w, QEvent::MouseMove, {40, 50}, Qt::NoButton, Qt::NoButton);
        send_reach_mouse(w, QEvent::MouseButtonPress, {40, 50}, Qt::LeftButton, Qt::LeftButton);
        send_reach_mouse(w, QEvent::MouseMove, {80, 100}, Qt::NoButton, Qt::LeftButton);
        send_reach_mouse(w, QEvent::MouseMove, {110, 150}, Qt::NoButton, Qt::LeftButton);
        send_reach_mouse(w, QEvent::MouseButtonRelease, {110, 150}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(placed_as(w->window_geometry()), left_top_width_height);
        EXPECT_FALSE(w->editor().banding()) << "the band ended";
    }
}
