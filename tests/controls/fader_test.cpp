// The fader as a real widget: thumb placement in both orientations, dragging, the edit box,
// orientation changes, the badge, and a fader bound to an analogue input.
#include "control_test_support.h"

#include "controls/dovirivbar.h"
#include "core/channel_binding.h"
#include "support/as_user.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <string>

using namespace ctltest;

namespace {

// Fixture that shows one TDovirivBar in a host window and records, through OnChange, the Position
// held at each change, so a test can count events and read the values they carried.
class fader_test : public control_test {
protected:
    void SetUp() override
    {
        control_test::SetUp();
        // The fader in a window of its own with a second field, where Tab goes from its box.
        host.resize(260, 220);
        // Parented to host, so host deletes it; it is the field that takes focus when the fader's
        // box is left.
        next_field = new QLineEdit(&host);
        next_field->setGeometry(200, 190, 50, 20);
        // fader is declared after host, so it is destroyed first and removes itself from host's
        // children; host then has no dangling child to delete twice.
        fader = std::make_unique<TDovirivBar>(&host);
        host.show();
        // Each change must come from this fader; Position is read inside the handler, so the value
        // is the one held when the event fired.
        fader->OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, fader.get());
            changes.push_back(fader->Position());
        };
    }

    // Tests call this again on the same fader, so the orientation is reset to Horizontal unless
    // given; the limits are set before the digits and the orientation.
    void setup(float min, float max, int digits, TzelOrientation o = TzelOrientation::Horizontal)
    {
        fader->SetMinValue(min);
        fader->SetMaxValue(max);
        fader->SetDigits(digits);
        fader->SetOrientation(o);
    }

    // The thumb's white index line lies 12 pixels into the thumb along the track.
    static bool index_line_at(const QImage& img, TzelOrientation o, int thumb)
    {
        // Horizontal samples x = thumb + 12 at y 11, 8 pixels below the thumb's top of 3; vertical
        // samples y = thumb + 12 at x 18, 8 pixels right of the thumb's left edge of 10.
        const QColor c = o == TzelOrientation::Horizontal ? px(img, thumb + 12, 3 + 8)
                                                          : px(img, 10 + 8, thumb + 12);
        // Any grey level above 230 counts as the white line.
        return qGray(c.rgb()) > 230;
    }

    // Declared first, so it outlives every member that points into it.
    QWidget host;
    QLineEdit* next_field = nullptr;
    std::unique_ptr<TDovirivBar> fader;
    std::vector<float> changes;
};

} // namespace

// Defaults before any setup: a 190 x 23 horizontal fader with its thumb at the start of the track
// and no edit box yet.
TEST_F(fader_test, class_name_geometry_and_popup)
{
    EXPECT_STREQ(fader->metaObject()->className(), "TDovirivBar");
    EXPECT_EQ(fader->size(), QSize(190, 23));
    const rect_s r = fader->thumb_rect();
    EXPECT_TRUE(r.left == 3 && r.top == 3 && r.right == 28 && r.bottom == 19);
    EXPECT_EQ(fader->edit_box(), nullptr);   // made by create_edit
    QStringList captions;
    for (QAction* a : fader->popup_menu()->actions()) captions << a->text();
    // The popup holds exactly these five entries in this order, the orientation pair last.
    EXPECT_EQ(captions, QStringList({"&Copy", "&Analog", "Delete", "Vertical", "Horizontal"}));
    EXPECT_EQ(fader->channel_menu(channel_analog)->actions().size(), 33);
    // The box sits at the right end of the horizontal track; after the turn to vertical, its x and
    // y swap with the fader's.
    fader->create_edit();
    EXPECT_EQ(fader->edit_box()->geometry().topLeft(), QPoint(152, 1));
    EXPECT_EQ(fader->edit_box()->width(), 40);
    fader->SetOrientation(TzelOrientation::Vertical);
    EXPECT_EQ(fader->size(), QSize(40, 172));
    EXPECT_EQ(fader->edit_box()->geometry().topLeft(), QPoint(1, 152));
}

// With a 0..119 range over 119 pixels, one unit is one pixel: horizontal runs from 3 at Min to 122
// at Max, vertical the other way, with Max at the top.
TEST_F(fader_test, thumb_at_the_ends_of_the_track)
{
    using O = TzelOrientation;
    struct row_s {
        O o;
        float value;
        int thumb;
        int other;   // the thumb position of the other end
    };
    const row_s rows[] = {{O::Horizontal, 0.0f, 3, 122},
                          {O::Horizontal, 119.0f, 122, 3},
                          {O::Vertical, 0.0f, 122, 3},
                          {O::Vertical, 119.0f, 3, 122}};
    for (const row_s& r : rows) {
        setup(0.0f, 119.0f, 2, r.o);
        fader->SetCurValue(r.value);
        EXPECT_EQ(fader->thumb_position(), r.thumb);
        const QImage img = grab(fader.get());
        EXPECT_TRUE(index_line_at(img, r.o, r.thumb)) << r.value;
        // The index line shows only where the thumb is drawn, not left behind at the other end.
        EXPECT_FALSE(index_line_at(img, r.o, r.other)) << r.value;
    }
    // SetCurValue moves the thumb without firing OnChange.
    EXPECT_TRUE(changes.empty());
    // Values beyond the limits are clamped.
    setup(0.0f, 10.0f, 0);
    fader->SetCurValue(20.0f);
    EXPECT_FLOAT_EQ(fader->Position(), 10.0f);
    // With 0 digits the clamped value shows with no decimal point.
    EXPECT_EQ(fader->edit_box()->text(), QString("10"));
}

TEST_F(fader_test, dragging_the_thumb)
{
    setup(0.0f, 119.0f, 2);
    // Value 10 at one pixel per unit: 3 + 10 = 13, so the thumb covers x 13..38 and y 3..19.
    fader->SetCurValue(10.0f);   // thumb at 13
    // x 5 lies left of the thumb's start at 13, so the press misses it.
    press(fader.get(), 5, 10);   // beside the thumb: no drag
    drag_to(fader.get(), 60, 10);
    EXPECT_FALSE(fader->dragging());
    EXPECT_TRUE(changes.empty());
    release(fader.get(), 60, 10);

    press(fader.get(), 38, 19);   // the thumb's corner, bounds included
    EXPECT_TRUE(fader->dragging());
    // 10 pixels right gives 20 units; the y of 30, below the widget, plays no part in a horizontal
    // drag.
    drag_to(fader.get(), 48, 30);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 20.0f);
    EXPECT_EQ(fader->edit_box()->text(), QString("20.00"));
    // Each move beyond an end fires one change carrying the clamped value.
    drag_to(fader.get(), 400, 0);   // limited to the track end
    EXPECT_FLOAT_EQ(changes.back(), 119.0f);
    EXPECT_EQ(fader->thumb_position(), 122);
    drag_to(fader.get(), -400, 0);
    EXPECT_FLOAT_EQ(changes.back(), 0.0f);
    release(fader.get(), 0, 0);
    EXPECT_FALSE(fader->dragging());
    // After release, moves fire nothing: the three changes are 20, 119 and 0.
    drag_to(fader.get(), 100, 10);
    EXPECT_EQ(changes.size(), 3u);

    // Whole units: the thumb steps by units and Position is the whole unit the text shows.
    changes.clear();
    // 0..10 over 119 pixels is 11.9 pixels a unit; 65 pixels gives 5.46 units, kept as 5, and 5 ×
    // 11.9 = 59.5 puts the thumb at 59 past the start.
    setup(0.0f, 10.0f, 0);
    fader->SetCurValue(0.0f);
    press(fader.get(), 10, 10);
    drag_to(fader.get(), 10 + 65, 10);   // p = 68: 5.46 units, 5 whole
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(fader->Position(), 5.0f);
    EXPECT_EQ(fader->edit_box()->text(), QString("5"));
    EXPECT_EQ(fader->thumb_position(), 3 + 59);
    release(fader.get(), 75, 10);

    // Vertical: up is towards Max.
    changes.clear();
    setup(0.0f, 119.0f, 1, TzelOrientation::Vertical);
    // y 147 is the thumb's bottom row, 122 + 25, inside the hit rectangle.
    fader->SetCurValue(0.0f);   // thumb at y 122
    press(fader.get(), 10, 147);
    // Moving up 10 pixels adds 10 units, as the vertical track runs Min at the bottom to Max at
    // the top.
    drag_to(fader.get(), 10, 137);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 10.0f);
}

// The hit rectangle is x 10..26 by y thumb..thumb + 25, edges included, and must follow the thumb
// however it was moved.
TEST_F(fader_test, vertical_thumb_is_hit_in_its_whole_rectangle)
{
    setup(0.0f, 119.0f, 1, TzelOrientation::Vertical);
    // Five points inside, the four corners and the centre, must start a drag; one pixel past each
    // edge must not.
    auto check_hits = [&](const char* how) {
        const int y = fader->thumb_position();
        const QPoint corners[] = {{10, y}, {26, y}, {10, y + 25}, {26, y + 25}, {18, y + 12}};
        for (const QPoint& c : corners) {
            press(fader.get(), c.x(), c.y());
            EXPECT_TRUE(fader->dragging()) << how << " " << c.x() << "," << c.y();
            release(fader.get(), c.x(), c.y());
        }
        const QPoint outside[] = {{9, y}, {27, y + 5}, {18, y - 1}, {18, y + 26}};
        for (const QPoint& c : outside) {
            press(fader.get(), c.x(), c.y());
            EXPECT_FALSE(fader->dragging()) << how << " " << c.x() << "," << c.y();
            release(fader.get(), c.x(), c.y());
        }
    };
    fader->SetCurValue(40.0f);
    check_hits("model");
    // Typing 80 and Return moves the thumb through the edit box.
    ASSERT_TRUE(as_user::type_and_return(fader->edit_box(), QStringLiteral("80")));
    check_hits("edit");
    // Dragging down 27 pixels from inside the thumb lowers the value and moves the thumb a third
    // way.
    press(fader.get(), 18, fader->thumb_position() + 3);
    drag_to(fader.get(), 18, fader->thumb_position() + 30);
    release(fader.get(), 18, 0);
    check_hits("drag");
}

// Each typed text fires one change: "k" multiplies by 1000 and the result is clamped, and text
// that is not a number reads as 0, then clamped into the range.
TEST_F(fader_test, edit_box_values)
{
    struct row_s {
        float min, max;
        int digits;
        const char* typed;
        float value;
        const char* shown;
    };
    // Enter and leaving the box read the text alike, "k" and "M" included.
    const row_s rows[] = {
        {0.0f, 5000.0f, 0, "1k", 1000.0f, "1000"},
        {0.0f, 100.0f, 0, "1k", 100.0f, "100"},
        {-10.0f, 10.0f, 1, "-2.5", -2.5f, "-2.5"},
        {-10.0f, 10.0f, 1, "abc", 0.0f, "0.0"},
        {5.0f, 10.0f, 2, "abc", 5.0f, "5.00"},
    };
    for (const row_s& r : rows) {
        changes.clear();
        setup(r.min, r.max, r.digits);
        ASSERT_TRUE(as_user::type_and_return(fader->edit_box(), QString::fromLatin1(r.typed)));
        ASSERT_EQ(changes.size(), 1u) << r.typed;
        EXPECT_FLOAT_EQ(changes[0], r.value);
        EXPECT_EQ(fader->edit_box()->text().toStdString(), std::string(r.shown));
        // Return moves focus out of the box; that leaving must not apply the text a second time.
        EXPECT_FALSE(fader->edit_box()->hasFocus()) << "Enter leaves the box, with no second event";
        EXPECT_EQ(changes.size(), 1u);
    }
    // Into the box and out again: nothing. Typed and left: applied once.
    changes.clear();
    setup(0.0f, 5000.0f, 0);
    fader->SetCurValue(3.7f);
    // Entering and leaving the box without typing fires no change.
    ASSERT_TRUE(as_user::click_into(fader->edit_box()));
    ASSERT_TRUE(as_user::leave(fader->edit_box()));
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(as_user::type_and_leave(fader->edit_box(), QStringLiteral("2k")));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 2000.0f);
    // An emptied box changes nothing, with Return or left: it shows the value held again.
    changes.clear();
    // An empty text is ignored by Return and by leaving alike, and the box shows the held value
    // again.
    ASSERT_TRUE(as_user::type_and_return(fader->edit_box(), QString()));
    EXPECT_EQ(fader->edit_box()->text().toStdString(), "2000") << "Return on an emptied box";
    ASSERT_TRUE(as_user::type_and_leave(fader->edit_box(), QString()));
    EXPECT_EQ(fader->edit_box()->text().toStdString(), "2000") << "an emptied box left";
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(fader->Position(), 2000.0f);
}

TEST_F(fader_test, orientation_change_and_zero_range)
{
    // Min -20 in a vertical fader puts the thumb at the bottom, 122.
    setup(-20.0f, 20.0f, 1, TzelOrientation::Vertical);
    fader->SetCurValue(-20.0f);
    EXPECT_EQ(fader->thumb_position(), 122);
    // Turning to horizontal keeps the value: Min moves the thumb to 3, and the size, thumb
    // rectangle and box position are the horizontal ones again.
    fader->SetOrientation(TzelOrientation::Horizontal);
    EXPECT_EQ(fader->size(), QSize(190, 23));
    EXPECT_EQ(fader->thumb_position(), 3);
    const rect_s r = fader->thumb_rect();
    EXPECT_TRUE(r.left == 3 && r.top == 3 && r.right == 28 && r.bottom == 19);
    EXPECT_EQ(fader->edit_box()->geometry().topLeft(), QPoint(152, 1));

    setup(4.0f, 4.0f, 0);
    // A zero range is taken as 0.00001, so scale gives 119 / 0.00001 pixels a unit rather than
    // dividing by zero.
    EXPECT_FLOAT_EQ(fader->scale(), 119.0f / 0.00001f);
    fader->SetCurValue(4.0f);
    EXPECT_EQ(fader->thumb_position(), 3);
    press(fader.get(), 10, 10);
    drag_to(fader.get(), 60, 10);
    // A drag over such a range still fires, with a finite value next to the single allowed one.
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(std::isfinite(changes.back()));
    EXPECT_NEAR(changes.back(), 4.0f, 1e-3);
}

TEST_F(fader_test, drag_before_the_limits_are_set_is_finite)
{
    // No parent, not shown, and no limits set: the defaults alone must keep a drag finite and
    // inside Min..Max.
    TDovirivBar fresh;
    std::vector<float> got;
    fresh.OnChange = [&](QWidget*) { got.push_back(fresh.Position()); };
    press(&fresh, 10, 10);
    drag_to(&fresh, 70, 10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::isfinite(got[0]));
    EXPECT_GE(got[0], fresh.Min());
    EXPECT_LE(got[0], fresh.Max());
}

TEST_F(fader_test, badge_and_analogue_binding)
{
    setup(0.0f, 10.0f, 0);
    const int row = add_row(5.0f, 0.0f, 10.0f);
    bind(fader, row);
    // Bound to a row but not its main control with a channel, the fader has no yellow badge.
    EXPECT_NE(px(grab(fader.get()), 138, 14), QColor(255, 255, 0));
    registry.set_main_control(row, fader.get());
    fader->SetCurValue(5.0f);
    // Analogue channel 3 on the row draws a yellow badge from (138, 14) to (148, 21) with dark
    // text inside it.
    ASSERT_TRUE(set_ttl_analog_channel(row, 3));
    QImage img = grab(fader.get());
    EXPECT_EQ(px(img, 138, 14), QColor(255, 255, 0));
    EXPECT_EQ(px(img, 148, 21), QColor(255, 255, 0));
    EXPECT_GT(count_dark(img, QRect(138, 14, 11, 8)), 2);
    // Vertical, the badge is drawn at (21, 141).
    fader->SetOrientation(TzelOrientation::Vertical);
    img = grab(fader.get());
    EXPECT_EQ(px(img, 21, 141), QColor(255, 255, 0));

    // Bound: inert to mouse and edit box, the model still shows values.
    EXPECT_FALSE(fader->AllowUserDrag());
    EXPECT_FALSE(fader->edit_box()->isEnabled());
    EXPECT_EQ(fader->checked_channel_item(channel_analog), 3);
    const int y = fader->thumb_position();
    press(fader.get(), 18, y + 5);
    drag_to(fader.get(), 18, y + 40);
    release(fader.get(), 18, y + 40);
    // Clicks, typing, Return and Tab into the disabled box fire nothing, and the value and text
    // stay as set.
    QTest::mouseClick(fader->edit_box(), Qt::LeftButton);
    QTest::keyClicks(fader->edit_box(), "7");
    QTest::keyClick(fader->edit_box(), Qt::Key_Return);
    QTest::keyClick(fader->edit_box(), Qt::Key_Tab);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(fader->Position(), 5.0f);
    EXPECT_EQ(fader->edit_box()->text(), QString("5"));
}
