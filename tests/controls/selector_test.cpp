// The selector as a real widget: the three panel types, the packed value of every press, the
// channel list, the zone highlight and the inert state.
#include "control_test_support.h"

#include "controls/orv_radio.h"
#include "controls/canvas_rules.h"
#include "support/as_user.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <string>

using namespace ctltest;

namespace {

class selector_test : public control_test {
protected:
    void make(int type)
    {
        radio = std::make_unique<TOrv_radio>();
        radio->init_rb(type);
        radio->OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, radio.get());
            changes.push_back(radio->Position());
        };
    }
    // The dot bitmap's centre pixel drawn at (x, y) of the control.
    bool dot_at(const QImage& img, int x, int y) const
    {
        return img.pixel(x + 5, y + 5) == (control_bitmap(bmp_selector_dot).pixel(5, 5) | 0xFF000000u);
    }

    std::unique_ptr<TOrv_radio> radio;
    std::vector<float> changes;
};

} // namespace

TEST_F(selector_test, class_name_sizes_and_popup)
{
    struct row_s {
        int type;
        QSize size;
        bool list_visible;
    };
    const row_s rows[] = {{0, QSize(200, 46), true}, {1, QSize(80, 36), false},
                          {2, QSize(35, 20), false}};
    for (const row_s& r : rows) {
        make(r.type);
        radio->show();
        EXPECT_STREQ(radio->metaObject()->className(), "TOrv_radio");
        EXPECT_EQ(radio->size(), r.size);
        EXPECT_EQ(radio->channel_list()->isVisible(), r.list_visible);
    }
    make(0);
    EXPECT_EQ(radio->channel_list()->geometry().topLeft(), QPoint(105, 22));
    EXPECT_EQ(radio->channel_list()->width(), 90);
    EXPECT_EQ(radio->channel_list()->count(), 8);
    EXPECT_EQ(radio->channel_list()->itemText(7), QString("ch8"));
    EXPECT_FALSE(radio->channel_list()->isEditable());
    QStringList captions;
    for (QAction* a : radio->popup_menu()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Copy", "Delete"}));
}

TEST_F(selector_test, presses_on_the_full_panel)
{
    make(0);
    radio->show();
    struct step_s {
        int channel_index;   // >= 0: this channel picked in the list instead of a click
        QPoint at;
        float expected;      // < 0: no event
    };
    const step_s steps[] = {
        {4, {}, 198.0f},                // ch5 picked: "TTL in" on ch5
        {-1, QPoint(120, 10), 198.0f},  // "TTL in" pressed: the same
        {-1, QPoint(20, 30), 209.0f},   // mute
        {-1, QPoint(20, 30), 198.0f},   // unmute
        {-1, QPoint(60, 30), -1.0f},    // outside every zone
        {-1, QPoint(20, 30), 209.0f},
        {-1, QPoint(30, 10), 17.0f},    // Bypass while muted keeps routing 1
        {-1, QPoint(30, 10), 17.0f},    // the selected choice again still raises
        {-1, QPoint(43, 43), 0.0f},     // mute switch corner, bounds included: unmute
        {2, {}, 132.0f},                // ch3 picked
        {-1, QPoint(190, 22), 132.0f},  // "TTL in" corner
        {-1, QPoint(191, 22), -1.0f},
        {7, {}, 297.0f},                // ch8 picked: selection follows, routing too unless muted
    };
    for (const step_s& s : steps) {
        SCOPED_TRACE(s.channel_index >= 0 ? "ch" + std::to_string(s.channel_index + 1) + " picked"
                                          : std::to_string(s.at.x()) + "," + std::to_string(s.at.y()));
        changes.clear();
        if (s.channel_index >= 0) {
            ASSERT_TRUE(as_user::pick_by_click(radio->channel_list(), s.channel_index));
        } else {
            click(radio.get(), s.at.x(), s.at.y());
        }
        if (s.expected < 0) {
            EXPECT_TRUE(changes.empty());
        } else {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_FLOAT_EQ(changes[0], s.expected);
        }
    }
    // Typing into the list, which takes no text, changes nothing and does not mute.
    changes.clear();
    QTest::keyClicks(radio->channel_list(), "junk");
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(radio->Position(), 297.0f);
    EXPECT_EQ(radio->channel_list()->currentIndex(), 7);
}

TEST_F(selector_test, model_value_is_shown_without_event)
{
    make(0);
    radio->SetCurValue(132.0f);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(radio->channel_list()->currentIndex(), 2);
    QImage img = grab(radio.get());
    EXPECT_TRUE(dot_at(img, 95, 9));
    EXPECT_FALSE(dot_at(img, 10, 9));
    EXPECT_EQ(px(img, 8 + 15, 23 + 9), QColor(255, 0, 0));   // switch up: red lamp

    radio->SetCurValue(17.0f);
    img = grab(radio.get());
    EXPECT_TRUE(dot_at(img, 10, 9));
    EXPECT_EQ(px(img, 8 + 15, 23 + 9), QColor(127, 0, 0));   // switch down: dark red
    EXPECT_EQ(radio->state().routing, 1);

    // A stored selection above 9: no valid channel, the dot at "TTL in".
    radio->SetCurValue(float(12 << 5));
    EXPECT_EQ(radio->channel_list()->currentIndex(), -1);
    img = grab(radio.get());
    EXPECT_TRUE(dot_at(img, 95, 9));
    changes.clear();
    click(radio.get(), 120, 10);   // "TTL in" with no channel: nothing, no mute code sent
    EXPECT_TRUE(changes.empty());
    // Selection 1 draws no dot.
    radio->SetCurValue(float(1 << 5));
    img = grab(radio.get());
    EXPECT_FALSE(dot_at(img, 95, 9));
    EXPECT_FALSE(dot_at(img, 10, 9));
    EXPECT_TRUE(changes.empty());
}

TEST_F(selector_test, compact_panel_and_mute_switch)
{
    make(1);
    radio->SetCurValue(198.0f);   // ch5
    QImage img = grab(radio.get());
    EXPECT_TRUE(dot_at(img, 5, 22));
    EXPECT_GT(count_dark(img, QRect(54, 18, 20, 14)), 3);   // "(5)"
    struct step_s {
        QPoint at;
        float expected;
    };
    const step_s steps[] = {{QPoint(10, 10), 0.0f},    // Bypass
                            {QPoint(10, 18), -1.0f},   // row 18 belongs to neither choice
                            {QPoint(68, 33), 198.0f},  // TTL in, channel of the stored value
                            {QPoint(69, 25), -1.0f}};
    for (const step_s& s : steps) {
        changes.clear();
        click(radio.get(), s.at.x(), s.at.y());
        if (s.expected < 0) EXPECT_TRUE(changes.empty());
        else {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_FLOAT_EQ(changes[0], s.expected);
        }
    }

    make(2);
    radio->SetCurValue(132.0f);
    click(radio.get(), 1, 1);
    click(radio.get(), 30, 18);
    EXPECT_EQ(changes, (std::vector<float>{145.0f, 132.0f}));
    radio->SetCurValue(145.0f);
    EXPECT_EQ(grab(radio.get()), control_bitmap(bmp_switch_face_down));
}

TEST_F(selector_test, right_press_highlights_a_zone_until_the_menu_opens)
{
    make(0);
    press(radio.get(), 20, 30, Qt::RightButton);
    EXPECT_EQ(radio->highlighted_zone(), 2);
    QImage img = grab(radio.get());
    EXPECT_EQ(px(img, 8, 23), canvas::clRed);
    EXPECT_EQ(px(img, 42, 42), canvas::clRed);
    EXPECT_NE(px(img, 43, 43), canvas::clRed);
    EXPECT_TRUE(changes.empty());
    emit radio->popup_menu()->aboutToShow();
    EXPECT_EQ(radio->highlighted_zone(), 0);
    EXPECT_NE(px(grab(radio.get()), 8, 23), canvas::clRed);

    press(radio.get(), 150, 10, Qt::RightButton);
    EXPECT_EQ(radio->highlighted_zone(), 1);
    img = grab(radio.get());
    EXPECT_EQ(px(img, 5, 4), canvas::clRed);
    EXPECT_EQ(px(img, 189, 21), canvas::clRed);
    radio->clear_popup();
    EXPECT_EQ(radio->highlighted_zone(), 0);
}

TEST_F(selector_test, not_operable_in_edit_mode)
{
    make(0);
    radio->SetCurValue(132.0f);
    radio->SetDrag(false);
    EXPECT_FALSE(radio->channel_list()->isEnabled());
    click(radio.get(), 30, 10);
    click(radio.get(), 20, 30);
    press(radio.get(), 20, 30, Qt::RightButton);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(radio->highlighted_zone(), 0);
    EXPECT_FLOAT_EQ(radio->Position(), 132.0f);
    radio->run_stop();
    EXPECT_TRUE(radio->channel_list()->isEnabled());
    radio->run_start();
    EXPECT_FALSE(radio->channel_list()->isEnabled());
    radio->SetDrag(true);
    EXPECT_TRUE(radio->channel_list()->isEnabled());
    click(radio.get(), 30, 10);
    EXPECT_EQ(changes, (std::vector<float>{0.0f}));
}
