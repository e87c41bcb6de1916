// The Monitor window's section of the design document: a panel of every mirror class, labels
// and pictures written, rebuilt into widgets and written again byte for byte; pictures of a
// document that moved; the group levels it holds for the group windows; records that fit no row.
#include "monitor_fixture.h"

#include "controls/dovirivbar.h"
#include "controls/grp_btn.h"
#include "designer/graph/eqgrp_form.h"
#include "controls/scheck_button.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/simple_controls.h"
#include "controls/canvas_rules.h"
#include "designer/mirror_builder.h"
#include "designer/panel/panel_records.h"
#include "support/as_user.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QRadioButton>

#include <functional>

using namespace montest;

namespace {

// What a placed control shows of itself: class, place and size, row, whether the row lists it.
struct placed_view_s {
    QByteArray cls;
    QRect geometry;
    int32_t row = -1;
    bool listed = false;
    bool operator==(const placed_view_s&) const = default;
};

class MonitorDocumentTest : public MonitorTest {
protected:
    // Rows: T_All 0..10, T_Eq 11..22 (the EQ button first), T_Level 23..28 (the selector last).
    static constexpr int kEqButton = 11, kSelector = 28;

    void make_modules()
    {
        home.table(QStringLiteral("T_All"), kAllTable);
        home.table(QStringLiteral("T_Eq"), kEqTable);
        home.table(QStringLiteral("T_Level"), kLevelTable);
        make_module(QStringLiteral("T_All"), 0x00050000, "All");
        make_module(QStringLiteral("T_Eq"), 0x00060000, "Eq");
        TComponentForm* level = make_module(QStringLiteral("T_Level"), 0x00070000, "Strip");
        level->findChild<Tleve_button*>()->click(); // the selector's window
        ASSERT_EQ(control_class_name(main_control(kSelector)), QByteArray("TOrv_radio"));
    }

    // A panel of every mirror class, a fader and a meter turned, two labels and a picture.
    void build_panel()
    {
        make_modules();
        monitor->show();
        const struct {
            int row;
            QPoint at;
        } mirrors[] = {
            {0, {10, 10}},  {1, {70, 10}},   {2, {280, 10}},  {6, {330, 10}},           {8, {450, 10}},
            {9, {10, 90}},  {10, {60, 90}},  {kEqButton, {130, 90}}, {kSelector, {200, 150}}, {1, {20, 220}},
            {9, {520, 40}},
        };
        for (const auto& m : mirrors) {
            copy_row(m.row);
            ASSERT_EQ(paste_at(m.at).size(), 1u) << m.row;
        }
        const std::vector<QWidget*> placed = monitor->placed_controls();
        static_cast<TDovirivBar*>(placed[9])->popup_item(QStringLiteral("Vertical"))->trigger();
        static_cast<TLedBar*>(placed[10])->popup_item(QStringLiteral("Horizontal"))->trigger();

        right_click({300, 300});
        monitor->AddLabel1->trigger();
        int32_t id = model().labels().back().id;
        QTest::keyClicks(monitor->label_edit(id), QStringLiteral("Input"));
        QTest::keyClick(monitor->label_edit(id), Qt::Key_Return);
        right_click({300, 340});
        monitor->AddLabel1->trigger();
        id = model().labels().back().id;
        QTest::keyClicks(monitor->label_edit(id), QStringLiteral("Main out"));
        QTest::keyClick(monitor->label_edit(id), Qt::Key_Return);
        label_look_s look;
        look.font_style = kLabelBold;
        look.brush_colour = 0x80FFFF;
        look.pen_colour = 0x800000;
        look.pen_width = 2;
        look.frame_style = kLabelFramed;
        monitor->editor().set_label_look(id, look);

        right_click({420, 250});
        load_picture(bitmap_file("plate.bmp", {60, 40}, QColor(40, 90, 160)));
        palette->Control_Radio->click();
    }

    std::vector<placed_view_s> placed_views() const
    {
        std::vector<placed_view_s> out;
        for (QWidget* w : monitor->placed_controls()) {
            QWidget* control = w;
            if (auto* combo = w->findChild<TORVComboBox*>())
                control = combo;
            const int32_t row = as_param_control(control)->para_idx();
            const auto& listed = shell.controls.mirrors(row);
            out.push_back({control_class_name(w), w->geometry(), row,
                           std::find(listed.begin(), listed.end(), control) != listed.end()});
        }
        return out;
    }
};

} // namespace

TEST_F(MonitorDocumentTest, every_mirror_class_labels_and_a_picture_reopen_as_they_were_saved)
{
    build_panel();
    const QImage before = panel_image();
    const std::vector<placed_view_s> views = placed_views();
    const QByteArray first = bytes_of(monitor->save_section());
    const monitor_section_s saved = read_back(first);
    ASSERT_EQ(saved.controls.size(), 11u);
    const int32_t kinds[] = {kind_knob,  kind_fader,       kind_check_button,    kind_combo_box,
                             kind_lamp,  kind_level_meter, kind_graph_button,    kind_eq_graph_button,
                             kind_selector, kind_fader,    kind_level_meter};
    for (size_t i = 0; i < saved.controls.size(); ++i)
        EXPECT_EQ(saved.controls[i].kind, kinds[i]) << i;
    EXPECT_EQ(saved.controls[9].orientation, kOrientationVertical);
    EXPECT_EQ(saved.controls[10].orientation, kOrientationHorizontal);
    EXPECT_EQ(saved.controls[3].top, 10);
    EXPECT_EQ(saved.controls[3].left, 330);
    EXPECT_EQ(saved.controls[3].items.size(), 3u);
    ASSERT_EQ(saved.pictures.size(), 1u);
    ASSERT_EQ(saved.labels.size(), 2u);
    EXPECT_EQ(saved.labels[1].frame_style, kLabelFramed);

    // Reopened: the panel goes and comes back from the records.
    monitor->clear_monitor_items();
    EXPECT_TRUE(monitor->placed_controls().empty());
    for (int row : {0, 1, 9, kSelector})
        EXPECT_TRUE(shell.controls.mirrors(row).empty()) << row;
    monitor->load_section(saved, files.filePath(QStringLiteral("panel.orv")));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(bytes_of(monitor->save_section()), first);
    // Read from a document, three mirrors take the look a document gives them on the Monitor
    // window (a red check button, "View graphic" on both graph buttons, each as wide as its
    // caption); every other control is placed and looks as it was.
    constexpr size_t kCheck = 2, kGraph = 6, kEq = 7;
    const std::vector<placed_view_s> reopened = placed_views();
    ASSERT_EQ(reopened.size(), views.size());
    std::vector<QRect> changed;
    for (size_t i = 0; i < views.size(); ++i) {
        if (i == kCheck || i == kGraph || i == kEq) {
            EXPECT_EQ(reopened[i].cls, views[i].cls) << i;
            EXPECT_EQ(reopened[i].geometry.topLeft(), views[i].geometry.topLeft()) << i;
            EXPECT_EQ(reopened[i].row, views[i].row) << i;
            EXPECT_TRUE(reopened[i].listed) << i;
            changed.push_back(views[i].geometry);
            changed.push_back(reopened[i].geometry);
        } else {
            EXPECT_EQ(reopened[i], views[i]) << i;
        }
    }
    const std::vector<QWidget*> placed = monitor->placed_controls();
    EXPECT_EQ(static_cast<TSCheckButton*>(placed[kCheck])->Color(), QColor(255, 0, 0));
    for (size_t i : {kGraph, kEq}) {
        auto* button = static_cast<TGraphButtonBase*>(placed[i]);
        EXPECT_EQ(button->text(), QStringLiteral("View graphic")) << i;
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width()) << i;
    }
    QImage after = panel_image();
    QImage expected = before;
    {
        QPainter a(&after), e(&expected);
        for (const QRect& r : changed) {
            a.fillRect(r, Qt::magenta);
            e.fillRect(r, Qt::magenta);
        }
    }
    EXPECT_TRUE(after == expected) << "the other controls look as they did";
    if (!(after == expected)) {
        expected.save(QDir::temp().filePath(QStringLiteral("monitor_before.png")));
        after.save(QDir::temp().filePath(QStringLiteral("monitor_after.png")));
    }

    // The rebuilt mirrors drive their rows as pasted ones do.
    auto* knob = static_cast<TBMPKnob*>(monitor->placed_controls()[0]);
    EXPECT_TRUE(knob->AllowUserDrag());
    ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QStringLiteral("7")));
    EXPECT_FLOAT_EQ(parameter_table[0].value, 7.0f);
    EXPECT_FLOAT_EQ(static_cast<TBMPKnob*>(main_control(0))->Position(), 7.0f);
    EXPECT_EQ(queued(), std::vector<int>{0});
}

// The look a document gives a check button and an EQ graph button: on the Monitor window red
// and "View graphic", in a group window the row's colour (red when it has none) and "Graphic".
TEST_F(MonitorDocumentTest, mirrors_read_from_a_document_take_the_look_of_their_window)
{
    make_modules();
    constexpr int kCheckRow = 2;
    QWidget panel;
    struct Case {
        const char* what;
        bool group_window;
        int32_t row_colour; // blue x 65536 + green x 256 + red
        QColor check;
        const char* eq_caption;
    };
    const Case cases[] = {
        {"Monitor window, a row colour", false, 0x00FF00, QColor(255, 0, 0), "View graphic"},
        {"Monitor window, no row colour", false, 0, QColor(255, 0, 0), "View graphic"},
        {"group window, a row colour", true, 0x00FF00, QColor(0, 255, 0), "Graphic"},
        {"group window, another row colour", true, 0xFF0000, QColor(0, 0, 255), "Graphic"},
        {"group window, no row colour", true, 0, QColor(255, 0, 0), "Graphic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mirror_env_s env;
        env.objects = shell.objects();
        env.parent = &panel;
        env.group_window = c.group_window;
        parameter_table[kCheckRow].colour = c.row_colour;
        control_record_s check;
        check.kind = kind_check_button;
        check.row = kCheckRow;
        const mirror_s b = read_mirror(env, check);
        ASSERT_TRUE(b);
        EXPECT_EQ(static_cast<TSCheckButton*>(b.control)->Color(), c.check);
        control_record_s eq;
        eq.kind = kind_eq_graph_button;
        eq.row = kEqButton;
        const mirror_s e = read_mirror(env, eq);
        ASSERT_TRUE(e);
        auto* button = static_cast<TGraphButtonBase*>(e.control);
        EXPECT_EQ(button->text(), QLatin1String(c.eq_caption));
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width());
        delete_mirror(env.objects, b.placed);
        delete_mirror(env.objects, e.placed);
    }
}

// The band count of an equaliser graph button's record is the document's: read and written
// back it stays what the file held, also when the button's row has no EQ window (a row whose
// control is a knob) or when its EQ window has another count; a button pasted from a module
// window writes its EQ window's count.
TEST_F(MonitorDocumentTest, an_eq_graph_button_writes_back_the_band_count_it_was_read_with)
{
    make_modules();
    QWidget panel;
    mirror_env_s env;
    env.objects = shell.objects();
    env.parent = &panel;
    auto* eq = qobject_cast<TEQGrp_Form*>(static_cast<TGraphButtonBase*>(main_control(kEqButton))->graph_window());
    ASSERT_NE(eq, nullptr);
    const int32_t own = eq->band_count();
    struct Case {
        const char* what;
        int32_t row;
        int32_t stored;
    };
    const Case cases[] = {
        {"its EQ window's count", kEqButton, own},
        {"another count than its EQ window's", kEqButton, own + 3},
        {"a row without EQ window (a knob's)", 0, 4},
        {"no bands", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control_record_s record;
        record.kind = kind_eq_graph_button;
        record.row = c.row;
        record.band_count = c.stored;
        const mirror_s m = read_mirror(env, record);
        ASSERT_TRUE(m);
        control_record_s back;
        ASSERT_TRUE(mirror_record(m.placed, {0, 0}, back));
        EXPECT_EQ(back.band_count, c.stored);
        EXPECT_EQ(eq->band_count(), own) << "the EQ window keeps the bands its table gives it";
        delete_mirror(env.objects, m.placed);
    }
    monitor->show();
    copy_row(kEqButton);
    const std::vector<QWidget*> pasted = paste_at({10, 10});
    ASSERT_EQ(pasted.size(), 1u);
    control_record_s back;
    ASSERT_TRUE(mirror_record(pasted[0], {0, 0}, back));
    EXPECT_EQ(back.band_count, own);
}

TEST_F(MonitorDocumentTest, gallery_of_a_monitor_panel_with_mirrors_labels_and_a_picture)
{
    build_panel();
    const QString dir = QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/../gallery");
    QDir().mkpath(dir);
    const QImage img = monitor->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(dir + QStringLiteral("/monitor_panel.png")));
    // What the picture shows: the plate where it was loaded, the two labels' texts and the
    // framed one's frame, and every mirror drawn over the panel's face.
    const QImage panel = panel_image();
    const auto count = [&panel](const QRect& r, const std::function<bool(QColor)>& is) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (is(panel.pixelColor(x, y)))
                    ++n;
        return n;
    };
    EXPECT_EQ(panel.pixelColor(420 + 30, 250 + 20), QColor(40, 90, 160)) << "the plate's middle";
    EXPECT_EQ(count(QRect(420, 250, 60, 40), [](QColor c) { return c == QColor(40, 90, 160); }), 60 * 40);
    const auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
    EXPECT_GT(count(QRect(300, 300, 60, 24), dark), 10) << "\"Input\"";
    EXPECT_GT(count(QRect(300, 340, 80, 24), [](QColor c) { return c == QColor(0, 0, 128); }), 20) << "the frame";
    const QColor face = panel.pixelColor(600, 450);
    for (QWidget* w : monitor->placed_controls())
        EXPECT_GT(count(w->geometry(), [&face](QColor c) { return c != face; }), w->width() * w->height() / 10)
            << control_class_name(w).toStdString() << " at " << w->x() << "," << w->y();
}

TEST_F(MonitorDocumentTest, pictures_of_a_moved_document_are_found_beside_it_or_in_the_program_folder)
{
    // Beside the document, under a stored path from another machine.
    bitmap_file("plate.bmp", {30, 20}, Qt::red);
    QImage logo(16, 8, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(QDir(home.path()).filePath(QStringLiteral("logo.bmp")), "BMP"));
    monitor_section_s s;
    s.pictures = {{"/home/other/panels/plate.bmp", 10, 10, 40, 30},
                  {"C:\\Panels\\logo.bmp", 50, 10, 82, 26},
                  {"/media/stick/missing.bmp", 100, 10, 140, 40},
                  {"/media/stick/missing.bmp", 150, 10, 170, 40}};
    const QByteArray bytes = bytes_of(s);
    monitor->show();
    monitor->load_section(read_back(bytes), files.filePath(QStringLiteral("moved.orv")));

    ASSERT_EQ(model().pictures().size(), 4u);
    const QImage img = panel_image();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(60, 20), QColor(Qt::green)) << "stretched to its rectangle";
    EXPECT_EQ(img.pixelColor(80, 24), QColor(Qt::green));
    // The missing file: a placeholder of each rectangle's size and one message naming the file
    // once.
    EXPECT_NE(img.pixelColor(120, 30), QColor(canvas::clBtnFace));
    EXPECT_EQ(model().pictures()[2].loaded_size, QSize(40, 30));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].text.count(QStringLiteral("missing.bmp")), 1) << qPrintable(boxes.calls[0].text);
    EXPECT_FALSE(boxes.calls[0].text.contains(QStringLiteral("plate.bmp")));
    // Every picture keeps the path it was stored with.
    EXPECT_EQ(bytes_of(monitor->save_section()), bytes);
}

TEST_F(MonitorDocumentTest, group_levels_are_kept_and_follow_their_rows)
{
    make_modules();
    monitor_section_s s;
    group_button_record_s b;
    b.top = 5;
    b.left = 5;
    b.width = 60;
    b.height = kGroupButtonHeight;
    b.caption = "Group";
    b.group_number = 1;
    b.member_number = 1;
    b.window_number = 1;
    b.window_width = 200;
    b.window_height = 150;
    member_record_s knob;
    knob.group_number = 1;
    knob.member_number = 1;
    knob.window_number = 1;
    knob.control.kind = kind_knob;
    knob.control.row = 12; // the EQ module's first knob
    knob.control.max_value = 20000;
    knob.control.min_value = 20;
    member_record_s meter;
    meter.group_number = 1;
    meter.member_number = 1;
    meter.window_number = 1;
    meter.control.kind = kind_level_meter;
    meter.control.row = 9; // of the first module
    b.members = {knob, meter};
    s.levels = {{b}};
    const QByteArray bytes = bytes_of(s);
    monitor->load_section(read_back(bytes));
    EXPECT_EQ(bytes_of(monitor->save_section()), bytes);

    // The first module goes: the meter's member goes with it, the knob's row moves down.
    dsp_node_s* first = nodes.front().get();
    ctx.remove_module_params(first, static_cast<int32_t>(first->id), static_cast<int32_t>(design->brix_unit));
    const monitor_section_s after = monitor->save_section();
    ASSERT_EQ(after.levels.size(), 1u);
    ASSERT_EQ(after.levels[0][0].members.size(), 1u);
    EXPECT_EQ(after.levels[0][0].members[0].control.row, 1);
    EXPECT_TRUE(read_back(bytes_of(after)).levels.size() == 1u) << "what is written reads again";
}

TEST_F(MonitorDocumentTest, records_that_fit_no_row_make_no_control)
{
    make_modules();
    control_record_s lost;
    lost.kind = kind_knob;
    lost.row = 500;
    control_record_s odd;
    odd.kind = 7; // no control kind
    odd.row = 0;
    control_record_s fine;
    fine.kind = kind_lamp;
    fine.row = 8;
    fine.left = 40;
    fine.top = 30;
    monitor_section_s s;
    s.controls = {lost, odd, fine};
    monitor->load_section(s);
    ASSERT_EQ(monitor->placed_controls().size(), 1u);
    EXPECT_EQ(monitor->placed_controls()[0]->pos(), QPoint(40, 30));
    EXPECT_EQ(shell.controls.mirrors(8).size(), 1u);
    EXPECT_TRUE(boxes.calls.empty());
}
