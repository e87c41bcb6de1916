// The value combo box and the simple controls as real widgets.
#include "control_test_support.h"

#include "controls/brix_parent.h"
#include "controls/orv_combo_box.h"
#include "controls/simple_controls.h"
#include "core/channel_binding.h"
#include "support/as_user.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <functional>
#include <vector>

using namespace ctltest;

namespace {

class combo_test : public control_test {
protected:
    void SetUp() override
    {
        control_test::SetUp();
        combo = std::make_unique<TORVComboBox>();
        combo->on_value_changed = [this](QWidget* sender) {
            EXPECT_EQ(sender, combo.get());
            changes.push_back(combo->cur_value);
        };
    }
    std::unique_ptr<TORVComboBox> combo;
    std::vector<float> changes;
};

} // namespace

TEST_F(combo_test, class_name_popup_and_items)
{
    EXPECT_STREQ(combo->metaObject()->className(), "TORVComboBox");
    QStringList captions;
    for (QAction* a : combo->popup_menu()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Copy", "Delete", "&Analog"}));
    QMenu* analog = combo->channel_menu(channel_analog);
    ASSERT_EQ(analog->actions().size(), 9);
    EXPECT_EQ(analog->actions()[8]->text(), QString("VR&8"));

    combo->set_items("Low/Mid/High", "0/1/2");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QString("High"));
    // More values than names: the extra values are not used.
    TORVComboBox extra;
    extra.set_items("A", "1/2/3");
    ASSERT_EQ(extra.items().size(), 1u);
    EXPECT_FLOAT_EQ(extra.items()[0].value, 1.0f);
    // Filling adds to the list without clearing it; the own table assigned changes nothing.
    combo->assign_items(combo->items());
    EXPECT_EQ(combo->items().size(), 3u);
    EXPECT_EQ(combo->count(), 6);
    TORVComboBox copy;
    copy.assign_items(combo->items());
    EXPECT_EQ(copy.count(), 3);
    EXPECT_FLOAT_EQ(copy.items()[1].value, 1.0f);
}

TEST_F(combo_test, model_values_select_without_event)
{
    combo->set_items("a/b/c", "0/0.005/1");
    struct row_s {
        float v;
        int index;
        float cur;
    };
    // A value between the entries shows the nearest one and is kept as it is.
    const row_s rows[] = {{0.004f, 0, 0.004f}, {1.0f, 2, 1.0f}, {0.5f, 1, 0.5f},
                          {0.0099f, 0, 0.0099f}, {7.0f, 2, 7.0f}, {-3.0f, 0, -3.0f}};
    for (const row_s& r : rows) {
        combo->select_by_value(r.v);
        EXPECT_EQ(combo->currentIndex(), r.index) << r.v;
        EXPECT_FLOAT_EQ(combo->cur_value, r.cur) << r.v;
    }
    EXPECT_TRUE(changes.empty());
}

// Every way a user chooses an entry raises the change event once with the entry's own value
// (also the entry shown, for a value between entries); leaving the open list without a choice
// raises nothing and keeps the entry shown.
TEST_F(combo_test, every_way_of_choosing_raises_the_change_event_once)
{
    combo->set_items("Low/Mid/High/Top", "10/20/30/40");
    combo->setGeometry(200, 200, 120, 22); // the open list fits above and below it
    combo->show();
    using choose_f = std::function<::testing::AssertionResult(QComboBox*, int)>;
    struct way_s {
        const char* how;
        choose_f choose;
        float model_value; // the value the model shows first
        int entry;         // chosen, or only pointed at
        std::vector<float> raised;
        int shown;
    };
    const choose_f keys_and_return = [](QComboBox* b, int r) { return as_user::pick_by_keys(b, r, Qt::Key_Return); };
    const choose_f keys_and_enter = [](QComboBox* b, int r) { return as_user::pick_by_keys(b, r, Qt::Key_Enter); };
    const way_s ways[] = {
        {"a click on an entry of the open list", as_user::pick_by_click, 20.0f, 2, {30.0f}, 2},
        {"a click on the entry shown", as_user::pick_by_click, 29.0f, 2, {30.0f}, 2},
        {"a drag from the box onto an entry", as_user::pick_by_drag, 30.0f, 0, {10.0f}, 0},
        {"Down and Return in the open list", keys_and_return, 10.0f, 1, {20.0f}, 1},
        {"Down, Down and Enter in the open list", keys_and_enter, 20.0f, 3, {40.0f}, 3},
        {"Up and Return in the open list", keys_and_return, 40.0f, 2, {30.0f}, 2},
        {"Up on the closed box", as_user::step_closed, 40.0f, 2, {30.0f}, 2},
        {"Down twice on the closed box", as_user::step_closed, 10.0f, 2, {20.0f, 30.0f}, 2},
        {"two notches of the wheel on the closed box", as_user::wheel_closed, 30.0f, 0, {20.0f, 10.0f}, 0},
        {"Escape in the open list", as_user::leave_list_with_escape, 20.0f, 3, {}, 1},
        {"a click beside the open list", as_user::leave_list_by_click_beside, 20.0f, 0, {}, 1},
    };
    for (const way_s& w : ways) {
        SCOPED_TRACE(w.how);
        combo->select_by_value(w.model_value);
        changes.clear();
        ASSERT_TRUE(w.choose(combo.get(), w.entry));
        EXPECT_EQ(changes, w.raised);
        EXPECT_EQ(combo->currentIndex(), w.shown);
        if (w.raised.empty()) {
            EXPECT_FLOAT_EQ(combo->cur_value, w.model_value);
        }
    }
    // A list without entries: a click, the keys and the wheel raise nothing.
    TORVComboBox empty;
    int fired = 0;
    empty.on_value_changed = [&](QWidget*) { ++fired; };
    empty.resize(120, 22);
    empty.show();
    QTest::mouseClick(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_FALSE(as_user::list_shows(&empty));
    QTest::keyClick(&empty, Qt::Key_Down);
    as_user::wheel_notch(&empty, QPoint(40, 10), false);
    EXPECT_EQ(fired, 0);
}

TEST_F(combo_test, bound_to_an_analogue_input_the_list_does_not_open)
{
    combo->set_items("Low/Mid/High", "10/20/30");
    const int row = add_row(20.0f, 10.0f, 30.0f);
    registry.set_main_control(row, combo.get());
    bind(combo, row);
    combo->select_by_value(20.0f);
    combo->resize(90, 22);
    combo->show();
    ASSERT_TRUE(set_ttl_analog_channel(row, 4));
    EXPECT_TRUE(combo->drag_auto());
    EXPECT_EQ(combo->checked_channel_item(channel_analog), 4);
    EXPECT_EQ(combo->toolTip(), QString("Set TTL_Analog Channel 4"));
    // Neither a click, the keys that open the list, the keys that step nor the wheel change it.
    click(combo.get(), 40, 10);
    EXPECT_FALSE(combo->view()->isVisible());
    QTest::keyClick(combo.get(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(combo.get(), Qt::Key_F4);
    EXPECT_FALSE(combo->view()->isVisible());
    QTest::keyClick(combo.get(), Qt::Key_Down);
    as_user::wheel_notch(combo.get(), QPoint(40, 10), false);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(changes.empty());
    const QImage img = grab(combo.get());
    EXPECT_GT(count_colour(img, QRect(0, 10, 14, 12), QColor(255, 255, 0)), 30);
    // The model still selects.
    combo->select_by_value(30.0f);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST(simple_controls, class_names)
{
    struct row_s {
        QWidget* w;
        const char* cls;
    };
    TPanLabel label;
    TBRIX_Button button;
    TBrixCheckBox check;
    Tleve_button level;
    TBrixEdit edit;
    TBrixComboBox list;
    TNewBar bar;
    TBRIXParent pins;
    const row_s rows[] = {{&label, "TPanLabel"},   {&button, "TBRIX_Button"},
                          {&check, "TBrixCheckBox"}, {&level, "Tleve_button"},
                          {&edit, "TBrixEdit"},    {&list, "TBrixComboBox"},
                          {&bar, "TNewBar"},       {&pins, "TBRIXParent"}};
    for (const row_s& r : rows) EXPECT_STREQ(r.w->metaObject()->className(), r.cls);
    EXPECT_TRUE(button.AllowUserDrag());
    button.SetDrag(false);
    EXPECT_FALSE(button.AllowUserDrag());
    EXPECT_FALSE(bar.AllowUserDrag());
    ASSERT_EQ(bar.popup_menu()->actions().size(), 1);
    EXPECT_EQ(bar.popup_menu()->actions()[0]->text(), QString("&Copy"));
    EXPECT_TRUE(list.objects.isEmpty());
    EXPECT_EQ(level.level_window, nullptr);
    check.set_para_idx(4);
    DesignContext ctx;
    ControlRegistry registry(ctx);
    EXPECT_EQ(registry.widget_param_index(&check), 0);   // not a class that shows a row there
}

TEST(simple_controls, pan_label_caption_and_size)
{
    TPanLabel label;
    EXPECT_EQ(label.inner_label()->text(), QString("Label"));
    const QSize word = label.size();
    EXPECT_EQ(word, label.inner_label()->size());
    label.SetCaption("A much longer caption");
    EXPECT_EQ(label.size(), word);   // keeps the size until AutoSize
    label.inner_label()->setText("changed behind its back");
    label.SetCaption("A much longer caption");   // same text: still refreshes the label
    EXPECT_EQ(label.inner_label()->text(), QString("A much longer caption"));
    label.SetAutoSize(true);
    EXPECT_GT(label.width(), word.width());
    EXPECT_EQ(label.size(), label.inner_label()->size());
}

TEST(simple_controls, pin_block_shape_and_pins)
{
    QWidget parent;
    TBRIXParent pins(&parent);
    pins.move(100, 50);
    EXPECT_EQ(pins.size(), QSize(80, 14 * 2 + 10 + 5));
    pins.SetLeftPinCount(3);
    pins.SetRightPinCount(2);
    EXPECT_EQ(pins.height(), 14 * 3 + 10 + 5);
    struct row_s {
        int x, y;
        const char* pin;
    };
    const int w = pins.width();
    const row_s rows[] = {{0, 2, "L0"},   {6, 12, "L0"},  {0, 14 + 1, "0"}, {3, 14 * 2 + 7, "L2"},
                          {0, 13, "0"},   {w - 1, 16, "R1"}, {w - 6, 2, "R0"}, {w - 7, 7, "0"},
                          {40, 7, "0"},   {w - 1, 14 * 2 + 7, "0"}};
    for (const row_s& r : rows)
        EXPECT_EQ(pins.PointToPin(QPoint(100 + r.x, 50 + r.y)), QString(r.pin)) << r.x << "," << r.y;
    // The shape: body plus the pin triangles; the corner beside a pin tip is cut away.
    EXPECT_TRUE(pins.shape().contains(QPoint(1, 7)));
    EXPECT_FALSE(pins.shape().contains(QPoint(1, 0)));
    EXPECT_TRUE(pins.shape().contains(QPoint(40, 10)));
    pins.SetBottomPinCount(-1);
    EXPECT_EQ(pins.Bottom_PinCount(), 1);
    pins.SetBottomPinCount(0);
    EXPECT_EQ(pins.height(), 14 * 3 + 5);
    pins.SetMainWidth(-5);
    EXPECT_EQ(pins.Main_Width(), 60);
    EXPECT_EQ(pins.Caption_Text(), QString("Max"));
}
