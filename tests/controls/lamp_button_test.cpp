// The lamp, the check button and the status LED as real widgets: pictures per state, badges,
// repaints, the three ways the check button works, and TTL bindings.
#include "control_test_support.h"

#include "controls/brix_imled.h"
#include "controls/led.h"
#include "controls/scheck_button.h"
#include "controls/canvas_rules.h"
#include "core/channel_binding.h"

#include <QLabel>
#include <QMenu>

using namespace ctltest;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Shows the widget and lets its first paints run before the filter goes in, so the count
    // starts after the widget has been drawn once.
    explicit PaintCounter(QWidget* w) : w_(w)
    {
        w->show();
        QCoreApplication::processEvents();
        w->installEventFilter(this);
    }
    // Paints since the last call, after the pending updates were processed.
    int take()
    {
        // Updates queued by setters arrive only through the event loop, so they are delivered
        // before the count is read and reset.
        QCoreApplication::processEvents();
        const int n = count_;
        count_ = 0;
        return n;
    }

protected:
    // Returns false so every event still reaches the widget; only paint events of the watched
    // widget are counted.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == w_ && e->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    QWidget* w_;
    int count_ = 0;
};

// Badge colours as the tests below find them: violet for a TTL output channel, light green for a
// TTL input channel.
const QColor violet(190, 125, 255);
const QColor light_green(127, 255, 127);

} // namespace

using lamp_test = control_test;

TEST_F(lamp_test, pictures_per_state_and_type)
{
    TBrix_imled lamp;
    EXPECT_STREQ(lamp.metaObject()->className(), "TBrix_imled");
    EXPECT_EQ(lamp.size(), QSize(20, 20));
    EXPECT_EQ(captions(lamp.popup_menu()), QStringList({"&Copy", "&TTL_Out", "Delete"}));
    EXPECT_EQ(lamp.channel_menu(channel_ttl_out)->actions()[12]->text(), QString("C&12"));

    struct row_s {
        bool checked;
        int type;
        control_bitmap_id shown;   // bmp_count: no lamp
    };
    const row_s rows[] = {{false, 0, bmp_lamp_off}, {true, 0, bmp_lamp_on0},
                          {true, 1, bmp_lamp_on1},  {true, 2, bmp_lamp_on2},
                          {false, 2, bmp_lamp_off}, {true, 3, bmp_count}};
    // Type 7 with the lamp on is taken to draw nothing, so its grab is the reference image for "no
    // lamp"; the type 3 row below must match it exactly.
    const QImage empty = [] {
        TBrix_imled none;
        none.SetType(7);
        none.SetChecked(true);
        return grab(&none);
    }();
    for (const row_s& r : rows) {
        lamp.SetType(r.type);
        lamp.SetChecked(r.checked);
        const QImage img = grab(&lamp);
        // Rows marked bmp_count expect the empty reference instead of a bitmap pixel.
        if (r.shown == bmp_count) {
            EXPECT_EQ(img, empty);
            continue;
        }
        // The bitmap's pixel is given full alpha before comparing, as the grabbed image is opaque.
        EXPECT_EQ(img.pixel(10, 10), control_bitmap(r.shown).pixel(10, 10) | 0xFF000000u);
        // The key colour around the lamp is not drawn.
        EXPECT_NE(px(img, 0, 19), QColor(255, 0, 255));
        EXPECT_NE(px(img, 0, 0), QColor(255, 0, 255));
    }
    lamp.SetType(0);
    EXPECT_NE(grab(&lamp).pixel(10, 10), empty.pixel(10, 10));
}

TEST_F(lamp_test, repaints_and_badge)
{
    TBrix_imled lamp;
    PaintCounter paints(&lamp);
    // Discards any paints still pending from showing, so the next count covers only the setter.
    paints.take();
    // The lamp starts unchecked, so setting the same state must not repaint; setting a new state
    // or type must repaint at least once.
    lamp.SetChecked(false);
    EXPECT_EQ(paints.take(), 0);
    lamp.SetChecked(true);
    EXPECT_GE(paints.take(), 1);
    lamp.SetType(0);
    EXPECT_GE(paints.take(), 1);

    const int row = add_row();
    bind(&lamp, row);
    // Bound but without a channel: no violet badge yet.
    EXPECT_EQ(count_colour(grab(&lamp), QRect(10, 12, 10, 8), violet), 0);
    registry.set_main_control(row, &lamp);
    ASSERT_TRUE(set_ttl_out_channel(row, 12));
    EXPECT_EQ(lamp.checked_channel_item(channel_ttl_out), 12);
    EXPECT_EQ(lamp.toolTip(), QString("Set TTL_Out Channel 12"));
    // Type 3 draws no lamp, so the violet in the lower right can only be the badge with its
    // channel number, and the top stays free of it.
    lamp.SetType(3);   // no lamp: only the badge
    const QImage img = grab(&lamp);
    EXPECT_GT(count_colour(img, QRect(10, 12, 10, 8), violet), 30);
    EXPECT_EQ(count_colour(img, QRect(0, 0, 20, 12), violet), 0);
    EXPECT_GT(count_dark(img, QRect(10, 12, 10, 8)), 3);   // "12"
}

namespace {

class check_button_test : public control_test {
protected:
    void SetUp() override
    {
        control_test::SetUp();
        button = std::make_unique<TSCheckButton>();
        // Each change records the state after it, so a momentary press and release gives two
        // entries and a refused press gives none.
        button->OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, button.get());
            changes.push_back(button->Down());
        };
    }
    std::unique_ptr<TSCheckButton> button;
    std::vector<bool> changes;
};

} // namespace

TEST_F(check_button_test, faces_colours_and_popup)
{
    EXPECT_STREQ(button->metaObject()->className(), "TSCheckButton");
    EXPECT_EQ(button->size(), QSize(35, 20));
    EXPECT_EQ(captions(button->popup_menu()), QStringList({"Copy", "TTL_In", "TTL_Out", "Delete"}));
    EXPECT_EQ(button->channel_menu(channel_ttl_in)->actions().size(), 33);
    EXPECT_EQ(button->channel_menu(channel_ttl_out)->actions()[5]->text(), QString("C&5"));

    struct row_s {
        QColor colour;
        QColor down;
    };
    // The down face darkens each channel by 128, floored at 0: red 255 becomes 127, green 200
    // becomes 72, blue 100 becomes 0.
    const row_s rows[] = {{QColor(255, 0, 0), QColor(127, 0, 0)},
                          {QColor(0, 200, 100), QColor(0, 72, 0)},
                          {QColor(129, 128, 255), QColor(1, 0, 127)}};
    for (const row_s& r : rows) {
        button->SetColor(r.colour);
        button->init_back_bmps();
        button->SetDown(false);
        QImage img = grab(button.get());
        EXPECT_EQ(px(img, 15, 9), r.colour);
        EXPECT_EQ(px(img, 0, 0), canvas::clWhite);
        EXPECT_EQ(px(img, 34, 19), canvas::clBlack);
        EXPECT_EQ(px(img, 15, 15), canvas::clBlack);   // raised inner frame
        button->SetDown(true);
        img = grab(button.get());
        EXPECT_EQ(px(img, 15, 9), r.down);
        EXPECT_EQ(px(img, 15, 15), canvas::clWhite);   // sunken inner frame
    }
    // SetColor alone keeps the faces until init_back_bmps.
    button->SetColor(QColor(0, 0, 255));
    button->SetDown(false);
    EXPECT_EQ(px(grab(button.get()), 15, 9), QColor(129, 128, 255));
    EXPECT_TRUE(changes.empty());
}

TEST_F(check_button_test, toggle_set_only_and_momentary)
{
    struct action_s {
        bool press;   // press, else release
        Qt::MouseButton button;
    };
    struct row_s {
        int mode, momentary;
        bool start;
        std::vector<action_s> actions;
        bool down_after;
        std::vector<bool> events;
    };
    // Columns are mode, momentary, start state, the mouse actions, the state after and the changes
    // sent. Mode 0 toggles, mode 1 only sets down (a down button gives no change), momentary
    // follows the press and the release, and right or middle buttons do nothing.
    const std::vector<row_s> rows = {
        {0, 0, false, {{true, Qt::LeftButton}, {false, Qt::LeftButton}}, true, {true}},
        {0, 0, true, {{true, Qt::LeftButton}, {false, Qt::LeftButton}}, false, {false}},
        {0, 0, false, {{true, Qt::RightButton}, {false, Qt::RightButton}}, false, {}},
        {1, 0, false, {{true, Qt::LeftButton}, {false, Qt::LeftButton}}, true, {true}},
        {1, 0, true, {{true, Qt::LeftButton}, {false, Qt::LeftButton}}, true, {}},
        {0, 1, false, {{true, Qt::LeftButton}, {false, Qt::LeftButton}}, false, {true, false}},
        {0, 1, false, {{true, Qt::MiddleButton}, {false, Qt::MiddleButton}}, false, {}},
    };
    for (const row_s& r : rows) {
        changes.clear();
        // Mode and momentary are plain fields, changed between rows on the same button.
        button->mode = r.mode;
        button->momentary = r.momentary;
        button->SetDown(r.start);
        for (const action_s& a : r.actions) {
            if (a.press) press(button.get(), 10, 10, a.button);
            else release(button.get(), 10, 10, a.button);
        }
        EXPECT_EQ(button->Down(), r.down_after) << r.mode << " " << r.momentary;
        EXPECT_EQ(changes, r.events) << r.mode << " " << r.momentary;
    }
}

TEST_F(check_button_test, labels_follow_the_state)
{
    QWidget panel;
    // Only the label of the current state is visible, and the down label takes the button shadow
    // colour as its background.
    QLabel up("up", &panel), down("down", &panel);
    button->up_label = &up;
    button->down_label = &down;
    panel.show();
    button->SetDown(false);
    EXPECT_TRUE(up.isVisible());
    EXPECT_FALSE(down.isVisible());
    click(button.get(), 10, 10);
    EXPECT_FALSE(up.isVisible());
    EXPECT_TRUE(down.isVisible());
    EXPECT_EQ(down.palette().color(QPalette::Window), canvas::clBtnShadow);

    // With only an up label, two clicks bring the button back up and the label shows again.
    TSCheckButton single;
    QLabel only("only", &panel);
    only.show();
    single.up_label = &only;
    click(&single, 10, 10);
    click(&single, 10, 10);
    EXPECT_TRUE(only.isVisible());
}

TEST_F(check_button_test, ttl_bindings)
{
    const int row = add_row();
    // The button must be the row's main control for the channel setters to reach it.
    registry.set_main_control(row, button.get());
    bind(button, row);

    // TTL out only: badge at the lower right, still operable.
    ASSERT_TRUE(set_ttl_out_channel(row, 5));
    QImage img = grab(button.get());
    EXPECT_EQ(px(img, 24, 12), violet);
    EXPECT_EQ(px(img, 34, 19), violet);
    EXPECT_NE(px(img, 0, 12), light_green);
    EXPECT_TRUE(button->AllowUserDrag());
    click(button.get(), 10, 10);
    EXPECT_EQ(changes.size(), 1u);

    // TTL in as well: green badge at the lower left, and the button is inert.
    ASSERT_TRUE(set_ttl_in_channel(row, 3));
    img = grab(button.get());
    EXPECT_EQ(px(img, 0, 12), light_green);
    EXPECT_EQ(px(img, 10, 19), light_green);
    EXPECT_GT(count_dark(img, QRect(0, 12, 11, 8)), 2);
    EXPECT_EQ(px(img, 24, 12), violet);
    EXPECT_FALSE(button->AllowUserDrag());
    EXPECT_EQ(button->checked_channel_item(channel_ttl_in), 3);
    EXPECT_EQ(button->toolTip(), QString("Set TTL_In Channel 3"));
    changes.clear();
    const bool before = button->Down();
    click(button.get(), 10, 10);
    EXPECT_EQ(button->Down(), before);
    // A momentary button held down by the processor is not released by a click.
    button->momentary = 1;
    button->SetDown(true);
    click(button.get(), 10, 10);
    EXPECT_TRUE(button->Down());
    EXPECT_TRUE(changes.empty());
}

TEST(status_led, pictures_and_repaints)
{
    TLed led;
    EXPECT_STREQ(led.metaObject()->className(), "TLed");
    EXPECT_EQ(led.size(), QSize(20, 20));
    // Type 5 with the LED on draws nothing; its grab is the reference for the blank LED and for
    // the white ground.
    const QImage blank = [] {
        TLed none;
        none.SetType(5);
        none.SetChecked(true);
        return grab(&none);
    }();
    struct row_s {
        bool on;
        int type;
        int picture;   // -1 nothing
    };
    // Picture 0 for off whatever the type, type plus one when on, and no picture for type 5.
    const row_s rows[] = {{false, 0, 0}, {true, 0, 1}, {true, 1, 2}, {true, 2, 3},
                          {false, 1, 0}, {true, 5, -1}};
    for (const row_s& r : rows) {
        led.SetType(r.type);
        led.SetChecked(r.on);
        const QImage img = grab(&led);
        if (r.picture < 0) {
            EXPECT_EQ(img, blank);
            continue;
        }
        EXPECT_EQ(img.pixel(10, 10), TLed::picture(r.picture).pixel(10, 10));
        // The corner matches the blank image, so the ground around the picture is left undrawn.
        EXPECT_EQ(img.pixel(0, 0), blank.pixel(0, 0));   // the white ground is not drawn
    }
    led.SetType(1);
    led.SetChecked(true);
    const QColor lit = px(grab(&led), 10, 10);
    // Type 1 lit gives a clearly green centre; off gives a grey one with red and green close
    // together.
    EXPECT_GT(lit.green(), lit.red() + 60);   // green
    PaintCounter paints(&led);
    paints.take();
    // The LED is already on, so setting on again must not repaint.
    led.SetChecked(true);
    EXPECT_EQ(paints.take(), 0);
    led.SetChecked(false);
    EXPECT_GE(paints.take(), 1);
    const QColor off = px(grab(&led), 10, 10);
    EXPECT_LT(std::abs(off.red() - off.green()), 20);   // grey
}
