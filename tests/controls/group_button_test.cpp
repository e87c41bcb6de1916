// The group button: its two faces, the setters that leave them as they are, what presses of
// each mouse button do, the operable switch with its menu items and grip, and the plain grip
// drawn when the grip picture cannot be read.
#include "control_test_support.h"

#include "controls/cont_button.h"
#include "controls/canvas_rules.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

using namespace ctltest;

namespace {

constexpr uint32_t kBlue = 0xFF0000; // colour number of blue
const QColor kGrey(0x80, 0x80, 0x80);

// The box around the pixels of an inner face that are not its colour: where the caption is.
QRect caption_box(const QImage& face, const QColor& fill)
{
    QRect box;
    for (int y = 6; y < face.height() - 6; ++y)
        for (int x = 6; x < face.width() - 7; ++x)
            if (face.pixelColor(x, y) != fill)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(group_button, faces_are_framed_raised_or_sunken_around_the_colour)
{
    TCont_Button b;
    b.SetColor(kBlue);
    b.init_back_bmps();
    const QImage up = b.up_face(), down = b.down_face();
    ASSERT_EQ(up.size(), QSize(57, 30));
    struct pixel_s {
        QPoint at;
        QColor up, down;
    };
    const pixel_s pixels[] = {
        {{0, 0}, Qt::white, Qt::white},     // outer frame, light
        {{54, 0}, Qt::white, Qt::white},
        {{56, 29}, Qt::black, Qt::black},   // outer frame, dark
        {{2, 2}, kGrey, kGrey},             // the grey body
        {{4, 4}, Qt::white, Qt::black},     // inner frame: raised, then sunken
        {{4, 24}, Qt::white, Qt::black},
        {{51, 25}, Qt::black, Qt::white},
        {{7, 7}, Qt::blue, Qt::blue},       // the colour inside
        {{49, 23}, Qt::blue, Qt::blue},
    };
    for (const pixel_s& p : pixels) {
        EXPECT_EQ(up.pixelColor(p.at), p.up) << p.at.x() << "," << p.at.y();
        EXPECT_EQ(down.pixelColor(p.at), p.down) << p.at.x() << "," << p.at.y();
    }
}

TEST(group_button, the_caption_does_not_move_when_the_button_is_pressed)
{
    TCont_Button b;
    b.resize(90, 30);
    b.SetCaptionText(QStringLiteral("Inputs"));
    b.SetColor(kBlue);
    b.init_back_bmps();
    const QRect up = caption_box(b.up_face(), Qt::blue);
    const QRect down = caption_box(b.down_face(), Qt::blue);
    ASSERT_FALSE(up.isEmpty());
    EXPECT_EQ(up, down);
    // Centred: as much room on either side, give or take the glyphs' own margins.
    EXPECT_LE(std::abs((up.left() - 6) - (90 - 7 - up.right() - 1)), 4);
}

TEST(group_button, setters_repaint_but_leave_the_faces_until_they_are_drawn_again)
{
    TCont_Button b;
    b.init_back_bmps();
    const QImage before = b.up_face();
    b.SetColor(kBlue);
    b.SetCaptionText(QStringLiteral("Other"));
    EXPECT_EQ(b.up_face(), before);
    EXPECT_EQ(b.Color(), kBlue);
    EXPECT_EQ(b.Caption_Text(), QStringLiteral("Other"));
    b.init_back_bmps();
    EXPECT_NE(b.up_face(), before);
    EXPECT_EQ(b.up_face().pixelColor(7, 7), QColor(Qt::blue));
}

TEST(group_button, only_a_left_press_of_an_operable_button_acts)
{
    TCont_Button b;
    int toggles = 0, changes = 0, clicks = 0;
    b.toggle_group_window = [&](TCont_Button*) { ++toggles; };
    b.OnBtnChange = [&](TCont_Button*) { ++changes; };
    QObject::connect(&b, &TCont_Button::clicked, [&] { ++clicks; });
    struct press_s {
        Qt::MouseButton button;
        bool operable;
        bool acts;
    };
    const press_s presses[] = {
        {Qt::RightButton, true, false},
        {Qt::MiddleButton, true, false},
        {Qt::LeftButton, false, false},
        {Qt::LeftButton, true, true},
    };
    for (const press_s& p : presses) {
        b.SetDrag(p.operable);
        const bool down = b.Down();
        const int t = toggles, c = changes, k = clicks;
        send_mouse(&b, QEvent::MouseButtonPress, 20, 15, p.button, p.button);
        send_mouse(&b, QEvent::MouseButtonRelease, 20, 15, p.button, Qt::NoButton);
        EXPECT_EQ(b.Down(), p.acts ? !down : down) << int(p.button) << p.operable;
        EXPECT_EQ(toggles - t, p.acts ? 1 : 0);
        EXPECT_EQ(changes - c, p.acts ? 1 : 0);
        EXPECT_EQ(clicks - k, p.acts ? 1 : 0);
    }
    // Released away from the button: no click.
    send_mouse(&b, QEvent::MouseButtonPress, 20, 15, Qt::LeftButton, Qt::LeftButton);
    send_mouse(&b, QEvent::MouseButtonRelease, 200, 15, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST(group_button, operable_disables_the_name_and_colour_items_and_shows_the_grip_off_line)
{
    TCont_Button b;
    bool on_line = false;
    b.on_line = [&] { return on_line; };
    b.set_drag(false);
    EXPECT_FALSE(b.AllowUserDrag());
    EXPECT_TRUE(b.Change_name->isEnabled());
    EXPECT_TRUE(b.Replace_color->isEnabled());
    EXPECT_FALSE(b.show_grip()) << "inert: the grip is left as it was";
    b.set_drag(true);
    EXPECT_TRUE(b.AllowUserDrag());
    EXPECT_FALSE(b.Change_name->isEnabled());
    EXPECT_FALSE(b.Replace_color->isEnabled());
    EXPECT_TRUE(b.show_grip());
    on_line = true;
    b.set_drag(true);
    EXPECT_FALSE(b.show_grip());
    // The popup items by their captions.
    b.set_popup_item_visible(QStringLiteral("&Change_name"), false);
    EXPECT_FALSE(b.Change_name->isVisible());
    EXPECT_TRUE(b.Delete->isVisible());
    EXPECT_EQ(b.popup_menu()->actions().size(), 3);
}

TEST(group_button, a_missing_grip_picture_draws_a_plain_grip)
{
    const QByteArray home = qgetenv("TESSALY_HOME");
    QTemporaryDir empty;
    qputenv("TESSALY_HOME", empty.path().toLocal8Bit());
    auto b = std::make_unique<TCont_Button>();
    qputenv("TESSALY_HOME", home);
    EXPECT_TRUE(b->grip_picture().isNull());
    b->set_show_grip(true);
    const QImage shown = b->grab().toImage();
    const QImage plain = plain_group_grip();
    for (int y = 0; y < TCont_Button::kGripSize; ++y)
        for (int x = 0; x < TCont_Button::kGripSize; ++x)
            ASSERT_EQ(shown.pixelColor(57 - 10 + x, 2 + y), plain.pixelColor(x, y)) << x << "," << y;
    // The installed grip is read when it is there.
    TCont_Button installed;
    EXPECT_FALSE(installed.grip_picture().isNull());
    EXPECT_EQ(installed.grip_picture().size(), QSize(10, 10));
}

} // namespace
