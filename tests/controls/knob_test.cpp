// The knob as a real widget: model and user setters, the edit box, the arrows, dragging with
// its end stops, the drawn mark and badge, and a knob bound to an analogue input.
#include "control_test_support.h"

#include "controls/bmp_knob.h"
#include "controls/up_down.h"
#include "core/channel_binding.h"
#include "platform/paths.h"
#include "support/bitmap_bytes.h"
#include "support/as_user.h"
#include "support/debug_log_recorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <sys/stat.h>

using namespace ctltest;

namespace {

class knob_test : public control_test {
protected:
    void SetUp() override
    {
        control_test::SetUp();
        // The knob in a window of its own with a second field, where Tab goes from its box.
        host.resize(120, 80);
        next_field = new QLineEdit(&host);
        next_field->setGeometry(50, 10, 60, 20);
        knob = std::make_unique<TBMPKnob>(&host);
        host.show();
        knob->default_face_path = platform::program_file("05.bmp");
        knob->picture_list = QStringList{knob->default_face_path};
        knob->OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, knob.get());
            changes.push_back(knob->Position());
        };
    }

    void limits(float min, float max, int digits)
    {
        knob->SetMinValue(min);
        knob->SetMaxValue(max);
        knob->SetDigits(digits);
    }

    void type_enter(const QString& text)
    {
        ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), text));
    }
    // A click on the left (down) or right (up) arrow.
    void click_arrow(bool up)
    {
        QTest::mouseClick(knob->up_down(), Qt::LeftButton, Qt::NoModifier, QPoint(up ? 30 : 4, 3));
    }

    QWidget host;
    QLineEdit* next_field = nullptr;
    std::unique_ptr<TBMPKnob> knob;
    std::vector<float> changes;
};

} // namespace

TEST_F(knob_test, class_name_geometry_and_popup)
{
    EXPECT_STREQ(knob->metaObject()->className(), "TBMPKnob");
    EXPECT_EQ(knob->size(), QSize(41, 57));
    EXPECT_EQ(knob->edit_box()->geometry(), QRect(0, 41, 41, 16));
    EXPECT_EQ(knob->up_down()->geometry(), QRect(3, 34, 35, 7));
    EXPECT_FLOAT_EQ(knob->Position(), 1.11f);
    EXPECT_FLOAT_EQ(knob->Max(), 3.23f);
    EXPECT_FLOAT_EQ(knob->Min(), 0.12f);
    QStringList captions;
    for (QAction* a : knob->popup_menu()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Copy", "&Analog", "Delete"}));
    QMenu* analog = knob->channel_menu(channel_analog);
    ASSERT_NE(analog, nullptr);
    ASSERT_EQ(analog->actions().size(), 33);
    EXPECT_EQ(analog->actions()[0]->text(), QString("None"));
    EXPECT_EQ(analog->actions()[32]->text(), QString("VR&32"));
    knob->set_channel_item(channel_analog, 7);
    EXPECT_EQ(knob->checked_channel_item(channel_analog), 7);
    knob->set_channel_item(channel_analog, 40);   // beyond the submenu: nothing
    EXPECT_EQ(knob->checked_channel_item(channel_analog), 7);
    knob->set_popup_item_visible("&Analog", false);
    EXPECT_FALSE(knob->popup_item("&Analog")->isVisible());
}

TEST_F(knob_test, model_and_typed_values)
{
    // Model side: clamped, shown, no event.
    knob->SetCurValue(5.0f);
    EXPECT_FLOAT_EQ(knob->Position(), 3.23f);
    EXPECT_EQ(knob->edit_box()->text(), QString("3"));
    knob->set_cur_value(0.0f);   // the control interface's setter is the model side too
    EXPECT_FLOAT_EQ(knob->Position(), 0.12f);
    EXPECT_TRUE(changes.empty());

    struct row_s {
        float min, max;
        int digits;
        const char* typed;
        float value;
        const char* shown;
    };
    const row_s rows[] = {
        {0.12f, 3.23f, 0, "5", 3.23f, "3"},
        {0.0f, 5000.0f, 0, "2k", 2000.0f, "2.00k"},
        {0.0f, 1000.0f, 0, "2k", 1000.0f, "1.00k"},
        {-10.0f, 10.0f, 1, "-3.5", -3.5f, "-3.5"},
        {-10.0f, 10.0f, 1, "junk", 0.0f, "0.0"},
        {2.0f, 10.0f, 1, "junk", 2.0f, "2.0"},
    };
    for (const row_s& r : rows) {
        changes.clear();
        limits(r.min, r.max, r.digits);
        type_enter(r.typed);
        ASSERT_EQ(changes.size(), 1u) << r.typed;
        EXPECT_FLOAT_EQ(changes[0], r.value) << r.typed;
        EXPECT_EQ(knob->edit_box()->text().toStdString(), std::string(r.shown));
        // Enter leaves the box; leaving it neither applies nor sends the value again.
        EXPECT_FALSE(knob->edit_box()->hasFocus()) << r.typed;
        EXPECT_EQ(changes.size(), 1u) << r.typed;
    }
}

TEST_F(knob_test, leaving_the_box_applies_only_typed_text)
{
    limits(0.0f, 100.0f, 0);
    knob->SetCurValue(12.7f);
    QLineEdit* box = knob->edit_box();
    EXPECT_EQ(box->text(), QString("12"));
    // Into the box and out of it again (Tab), nothing typed.
    ASSERT_TRUE(as_user::click_into(box));
    ASSERT_TRUE(as_user::leave(box));
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(knob->Position(), 12.7f);   // not made whole by merely leaving
    // "123" typed, not confirmed, then the box left.
    ASSERT_TRUE(as_user::click_into(box));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "3");
    ASSERT_TRUE(as_user::leave(box));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 100.0f);
    ASSERT_TRUE(as_user::click_into(box));
    ASSERT_TRUE(as_user::leave(box));
    EXPECT_EQ(changes.size(), 1u);
}

// A box emptied by the user changes nothing, with Return or by leaving it: it shows the value
// held again.
TEST_F(knob_test, an_emptied_box_changes_nothing_and_shows_the_value_held)
{
    limits(0.0f, 100.0f, 1);
    knob->SetCurValue(42.5f);
    QLineEdit* box = knob->edit_box();
    ASSERT_TRUE(as_user::type_and_return(box, QString()));
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(knob->Position(), 42.5f);
    EXPECT_EQ(box->text().toStdString(), "42.5") << "Return on an emptied box";
    ASSERT_TRUE(as_user::type_and_leave(box, QString()));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(box->text().toStdString(), "42.5") << "an emptied box left";
    // What is typed next still applies.
    type_enter("7");
    EXPECT_EQ(changes, std::vector<float>{7.0f});
    EXPECT_EQ(box->text(), QString("7.0"));
}

TEST_F(knob_test, arrows_step_by_the_digits)
{
    struct row_s {
        float min, max, start;
        int digits;
        bool up;
        float expected;
    };
    const row_s rows[] = {
        {0.0f, 10.0f, 5.0f, 0, true, 6.0f},      {0.0f, 10.0f, 5.0f, 0, false, 4.0f},
        {0.0f, 10.0f, 5.0f, 2, true, 5.01f},     {0.0f, 10.0f, 5.0f, 2, false, 4.99f},
        {0.0f, 10.0f, 9.5f, 0, true, 10.0f},     {0.0f, 10.0f, 0.5f, 0, false, 0.0f},
    };
    for (const row_s& r : rows) {
        changes.clear();
        limits(r.min, r.max, r.digits);
        knob->SetCurValue(r.start);
        click_arrow(r.up);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_NEAR(knob->Position(), r.expected, 1e-5);
    }
    // The arrows' own range is 0 to 100 clicks up; at its end a click repeats the last
    // direction: every click steps.
    limits(0.0f, 1000.0f, 0);
    knob->SetCurValue(500.0f);
    changes.clear();
    for (int i = 0; i < 101; ++i)
        click_arrow(true);
    EXPECT_EQ(knob->up_down()->position(), 100);
    EXPECT_EQ(changes.size(), 101u);
    EXPECT_FLOAT_EQ(knob->Position(), 601.0f);
    click_arrow(false);
    click_arrow(false);
    EXPECT_FLOAT_EQ(knob->Position(), 599.0f);
}

TEST_F(knob_test, dragging_follows_the_pointer_and_holds_at_the_ends)
{
    limits(0.0f, 10.0f, 2);
    knob->SetCurValue(5.0f);
    // Turning centre (20, 16) in control pixels.
    press(knob.get(), 20, 4);
    EXPECT_TRUE(knob->dragging());
    drag_to(knob.get(), 20, 30);   // same column as the press: ignored
    drag_to(knob.get(), 40, 4);    // same row as the press: ignored
    EXPECT_TRUE(changes.empty());
    drag_to(knob.get(), 21, 1);    // almost straight up: the middle
    ASSERT_EQ(changes.size(), 1u);
    // The pointer's angle gives 5.1447; the value is the step of 2 decimals the text shows.
    EXPECT_NEAR(5.0f + 10.0f * std::asin(1.0f / std::hypot(1.0f, 15.0f)) / 4.6f, 5.1447f, 1e-4);
    EXPECT_FLOAT_EQ(changes.back(), 5.14f);
    EXPECT_EQ(knob->edit_box()->text(), QString("5.14"));
    drag_to(knob.get(), 36, 20);   // right, a little low
    EXPECT_GT(changes.back(), 8.0f);
    drag_to(knob.get(), 30, 30);   // past the Max end into the dead zone: held at Max
    EXPECT_FLOAT_EQ(changes.back(), 10.0f);
    const size_t held = changes.size();
    drag_to(knob.get(), 19, 35);   // on through the bottom
    drag_to(knob.get(), 2, 25);    // and up the left side
    EXPECT_EQ(changes.size(), held);
    EXPECT_FLOAT_EQ(knob->Position(), 10.0f);
    drag_to(knob.get(), 19, 35);   // back counter-clockwise
    drag_to(knob.get(), 30, 30);
    EXPECT_EQ(changes.size(), held);
    drag_to(knob.get(), 36, 20);   // back over the Max end: follows again
    EXPECT_GT(changes.size(), held);
    EXPECT_LT(knob->Position(), 10.0f);
    release(knob.get(), 36, 20);
    EXPECT_FALSE(knob->dragging());
    EXPECT_EQ(knob->drag_tracker().end_stop(), 0);
    // Other buttons do not drag.
    press(knob.get(), 20, 4, Qt::RightButton);
    EXPECT_FALSE(knob->dragging());
}

TEST_F(knob_test, mark_position_in_the_picture)
{
    limits(0.0f, 10.0f, 0);
    const QColor red(255, 0, 0);
    struct row_s {
        float value;
        QPoint on;    // on the mark (control pixels; face at (3, 0))
        QPoint off;   // where the mark of the other end would be
    };
    const row_s rows[] = {
        {0.0f, QPoint(3 + 11, 22), QPoint(3 + 23, 22)},
        {10.0f, QPoint(3 + 23, 22), QPoint(3 + 11, 22)},
        {5.0f, QPoint(3 + 17, 8), QPoint(3 + 11, 22)},
    };
    for (const row_s& r : rows) {
        knob->SetCurValue(r.value);
        const QImage img = grab(knob.get());
        EXPECT_EQ(px(img, r.on.x(), r.on.y()), red) << r.value;
        EXPECT_NE(px(img, r.off.x(), r.off.y()), red) << r.value;
        // The mark ends before the face's rim: nothing red beyond radius 17.
        EXPECT_EQ(count_colour(img, QRect(0, 35, 41, 6), red), 0);
    }
    // Dot style: a 6-pixel dot around (8, 24) of the face at Min, in the tick colour.
    knob->SetMarkStyle(msBCircle);
    knob->SetTickColor(QColor(0, 255, 0));
    knob->SetCurValue(0.0f);
    const QImage dot = grab(knob.get());
    EXPECT_EQ(px(dot, 3 + 8, 24), QColor(0, 255, 0));
    EXPECT_EQ(count_colour(dot, QRect(3 + 11, 17, 3, 3), QColor(0, 255, 0)), 0);
}

TEST_F(knob_test, faces_and_badge)
{
    // An empty picture list draws no face; a missing file or an index outside the list draws
    // the plain face, so the mark still shows.
    knob->SetCurValue(knob->Min());
    knob->picture_list.clear();
    EXPECT_EQ(count_colour(grab(knob.get()), QRect(0, 0, 41, 34), QColor(255, 0, 0)), 0);
    knob->picture_list = QStringList{"/nonexistent/face.bmp"};
    EXPECT_GT(count_colour(grab(knob.get()), QRect(0, 0, 41, 34), QColor(255, 0, 0)), 5);
    knob->picture_list = QStringList{"0"};
    knob->picture_index = 4;
    EXPECT_GT(count_colour(grab(knob.get()), QRect(0, 0, 41, 34), QColor(255, 0, 0)), 5);

    const int row = add_row();
    bind(knob, row);
    knob->picture_index = 0;
    EXPECT_NE(px(grab(knob.get()), 28, 27), QColor(255, 255, 0));
    parameter_table[size_t(row)].analog_channel = 7;
    knob->set_external();
    const QImage img = grab(knob.get());
    EXPECT_EQ(px(img, 28, 27), QColor(255, 255, 0));
    EXPECT_EQ(px(img, 36, 33), QColor(255, 255, 0));   // cut at the face's edge
    EXPECT_NE(px(img, 37, 33), QColor(255, 255, 0));
    EXPECT_GT(count_dark(img, QRect(28, 27, 9, 7)), 2);   // the "7"
}

TEST_F(knob_test, a_face_that_is_no_regular_file_is_drawn_plain_without_waiting)
{
    // A document may name a FIFO or a device as a knob's face: the first paint must not wait on
    // it, and the plain face shows.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("face.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    knob->SetCurValue(knob->Min());
    for (const QString& face : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(face.toStdString());
        knob->picture_list = QStringList{face};
        knob->picture_index = 0;
        QElapsedTimer clock;
        clock.start();
        EXPECT_GT(count_colour(grab(knob.get()), QRect(0, 0, 41, 34), QColor(255, 0, 0)), 5);
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A 1,080-byte bitmap that declares 4000 x 4000 pixels, used as the face of 16 knobs: refused
// from its header without decoding (the debug log names the file once), every knob draws the
// plain face. A real face larger than a knob is decoded once for all knobs and each keeps only
// the part it shows.
TEST_F(knob_test, faces_are_bounded_by_their_header_decoded_once_and_kept_at_the_size_shown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hostile = dir.filePath("huge.bmp");
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bmp_declaring(4000, 4000, 1080));
    }
    const QString big = dir.filePath("big.bmp");
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    picture.setPixel(0, 149, qRgb(255, 255, 255)); // the background colour, not drawn
    ASSERT_TRUE(picture.save(big, "BMP"));

    DebugLogRecorder log;
    std::vector<std::unique_ptr<TBMPKnob>> knobs;
    for (int i = 0; i < 16; ++i) {
        auto k = std::make_unique<TBMPKnob>();
        k->default_face_path = knob->default_face_path;
        k->picture_list = QStringList{hostile};
        k->SetCurValue(k->Min());
        EXPECT_GT(count_colour(grab(k.get()), QRect(0, 0, 41, 34), QColor(255, 0, 0)), 5) << "the plain face";
        EXPECT_LE(k->face_picture().width(), 38);
        EXPECT_LE(k->face_picture().height(), 57);
        knobs.push_back(std::move(k));
    }
    const QStringList refusals = log.lines.filter(QStringLiteral("huge.bmp"));
    ASSERT_EQ(refusals.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("declares 4000 x 4000 pixels"))) << refusals[0].toStdString();

    for (auto& k : knobs) {
        k->picture_list = QStringList{big};
        const QImage img = grab(k.get());
        EXPECT_EQ(px(img, 3 + 36, 10), QColor(0, 0, 200)) << "the face is drawn";
        EXPECT_EQ(k->face_picture().size(), QSize(38, 57)) << "only what a knob shows";
        EXPECT_EQ(k->face_picture().cacheKey(), knobs[0]->face_picture().cacheKey()) << "one decoded face";
    }
}

TEST_F(knob_test, bound_to_an_analogue_input_the_knob_is_inert)
{
    limits(0.0f, 10.0f, 0);
    const int row = add_row(5.0f, 0.0f, 10.0f);
    registry.set_main_control(row, knob.get());
    bind(knob, row);
    knob->SetCurValue(5.0f);
    ASSERT_TRUE(set_ttl_analog_channel(row, 3));
    EXPECT_FALSE(knob->AllowUserDrag());
    EXPECT_FALSE(knob->edit_box()->isEnabled());
    EXPECT_EQ(knob->checked_channel_item(channel_analog), 3);
    EXPECT_EQ(knob->toolTip(), QString("Set TTL_Analog Channel 3"));
    EXPECT_EQ(px(grab(knob.get()), 28, 27), QColor(255, 255, 0));

    press(knob.get(), 20, 4);
    drag_to(knob.get(), 36, 20);
    release(knob.get(), 36, 20);
    click_arrow(true);
    QTest::mouseClick(knob->edit_box(), Qt::LeftButton);
    QTest::keyClicks(knob->edit_box(), "9");
    QTest::keyClick(knob->edit_box(), Qt::Key_Return);
    QTest::keyClick(knob->edit_box(), Qt::Key_Tab);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(knob->Position(), 5.0f);
    EXPECT_EQ(knob->edit_box()->text(), QString("5"));
    // The model still shows values.
    knob->SetCurValue(2.0f);
    EXPECT_FLOAT_EQ(knob->Position(), 2.0f);
}

TEST_F(knob_test, zero_range_does_not_break_the_knob)
{
    limits(4.0f, 4.0f, 0);
    knob->SetCurValue(9.0f);
    EXPECT_FLOAT_EQ(knob->Position(), 4.0f);
    const QImage img = grab(knob.get());
    EXPECT_EQ(px(img, 3 + 11, 22), QColor(255, 0, 0));   // drawn at Min
    press(knob.get(), 20, 4);
    drag_to(knob.get(), 36, 20);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0], 4.0f);
}

TEST_F(knob_test, mouse_hooks_run_first)
{
    std::vector<QString> log;
    knob->OnMouseDown = [&](QWidget*, QMouseEvent*) { log.push_back("down"); };
    knob->OnMouseMove = [&](QWidget*, QMouseEvent*) { log.push_back("move"); };
    knob->OnMouseUp = [&](QWidget*, QMouseEvent*) { log.push_back("up"); };
    knob->SetDrag(false);
    press(knob.get(), 5, 5);
    drag_to(knob.get(), 6, 6);
    release(knob.get(), 6, 6);
    EXPECT_EQ(log, (std::vector<QString>{"down", "move", "up"}));
}
