// Pictures and labels of a panel model through the document's Monitor section: saved, read
// into a fresh model and saved again, byte for byte.
#include "designer/panel/panel_records.h"

#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

QByteArray save(const PanelModel& m)
{
    monitor_section_s section;
    section.pictures = picture_records(m);
    section.labels = label_records(m);
    QByteArray out;
    write_monitor_section(out, section);
    return out;
}

TEST_F(panel_fixture, pictures_and_labels_survive_a_save_and_reopen)
{
    // A stretched picture, a plain label and a framed bold one, made on a scrolled window.
    monitor->set_scroll({15, 25});
    monitor->mouse_move({5, 5});
    ASSERT_TRUE(monitor->picture_chosen("/panels/plate.bmp", {100, 50}));
    model().picture(model().pictures().back().id)->rect = {20, 30, 220, 80};
    monitor->mouse_down(panel_button::right, {40, 60});
    const int32_t plain = monitor->add_label_click().focus_label;
    monitor->label_text_changed(plain, "Input");
    monitor->label_enter(plain);
    monitor->mouse_down(panel_button::right, {40, 100});
    const int32_t framed = monitor->add_label_click().focus_label;
    monitor->label_text_changed(framed, "Main out");
    monitor->label_enter(framed);
    label_look_s look;
    look.font_name = "Arial";
    look.font_style = kLabelBold;
    look.brush_colour = 0x00C0C0;
    look.pen_colour = 0x800000;
    look.pen_width = 2;
    look.frame_style = kLabelFramed;
    monitor->set_label_look(framed, look);

    const QByteArray first = save(model());
    DocReader in(first);
    monitor_section_s read;
    ASSERT_TRUE(read_monitor_section(in, 0, read)) << in.error().message().toStdString();

    PanelModel reopened;
    for (const picture_record_s& p : read.pictures)
        add_picture_record(reopened, p, {100, 50});
    for (const label_record_s& l : read.labels)
        add_label_record(reopened, l);
    EXPECT_EQ(save(reopened), first);

    ASSERT_EQ(reopened.pictures().size(), 1u);
    const panel_picture_s& pic = reopened.pictures().front();
    EXPECT_EQ(pic.path, "/panels/plate.bmp");
    EXPECT_TRUE(same_rect(pic.rect, {20, 30, 220, 80}));
    EXPECT_EQ(pic.loaded_size, QSize(100, 50));
    ASSERT_EQ(reopened.labels().size(), 2u);
    const panel_label_s& a = reopened.labels()[0];
    const panel_label_s& b = reopened.labels()[1];
    EXPECT_EQ(a.text, "Input");
    EXPECT_EQ(a.rect.left, 55) << "panel coordinates: client 40 + scroll 15";
    EXPECT_EQ(a.rect.top, 85);
    EXPECT_FALSE(a.edit_visible);
    EXPECT_EQ(b.look, look);
    EXPECT_EQ(b.bitmap, QSize(8 * 8 + 10, 23));
    EXPECT_TRUE(same_rect(b.rect, model().label(framed)->rect));
    EXPECT_TRUE(reopened.selected_labels().empty());
}

// Sums of values a document gives are made in 64 bits and clamped, never wrapped: a label edit's
// box and a label record's edit box end on the panel (their sizes kept where they fit), a
// rectangle's sides and a moved rectangle stay within the 32-bit range.
TEST_F(panel_fixture, sums_of_document_values_are_clamped_not_wrapped)
{
    control_record_s edit;
    edit.kind = kind_label_edit;
    edit.left = INT_MAX - 5;
    edit.top = INT_MIN + 5;
    edit.row = 100;        // width
    edit.module_id = -100; // height
    const label_record_s l = label_of_label_edit(edit);
    EXPECT_EQ(l.rect_right, kMaxPanelCoordinate);
    EXPECT_EQ(l.rect_left, kMaxPanelCoordinate - 100);
    EXPECT_EQ(l.rect_bottom, -kMaxPanelCoordinate);
    EXPECT_EQ(l.rect_top, -kMaxPanelCoordinate + 100);

    label_record_s record = l;
    record.left = INT_MAX - 1;
    record.width = 10;
    record.top = INT_MIN + 1;
    record.height = -10;
    PanelModel m;
    const int32_t id = add_label_record(m, record);
    ASSERT_NE(m.label(id), nullptr);
    EXPECT_EQ(m.label(id)->edit.right, kMaxPanelCoordinate);
    EXPECT_EQ(m.label(id)->edit.bottom, -kMaxPanelCoordinate);

    struct side_s {
        rect_s r;
        int width, height;
    };
    const side_s sides[] = {
        {{INT_MIN, 0, INT_MAX, 0}, INT_MAX, 0},
        {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MIN, INT_MIN},
        {{-5, 7, 20, 2}, 25, -5},
    };
    for (const side_s& c : sides) {
        EXPECT_EQ(rect_width(c.r), c.width);
        EXPECT_EQ(rect_height(c.r), c.height);
    }
    const rect_s moved = offset_rect({INT_MAX - 1, INT_MIN + 1, 0, 0}, 5, -5);
    EXPECT_EQ(moved.left, INT_MAX);
    EXPECT_EQ(moved.top, INT_MIN);
    EXPECT_EQ(moved.right, 5);
    EXPECT_EQ(moved.bottom, -5);
}

} // namespace
