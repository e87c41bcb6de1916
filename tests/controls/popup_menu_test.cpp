// The popup menus of the panel controls: a control keeps only the state of its items and builds
// no menu; every control of a kind opens the one menu of its kind, filled with its own items
// (visibility, ticks, the channel items it keeps), and a click there reaches the control the
// menu was filled for. Changes made through the menu while it is filled for a control are that
// control's.
#include "control_test_support.h"
#include "support/as_user.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/dovirivbar.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"

#include <QAction>
#include <QMenu>

using namespace ctltest;

namespace {

class popup_menu_test : public control_test {};

} // namespace

TEST_F(popup_menu_test, a_control_builds_no_menu_until_its_menu_is_opened)
{
    TBMPKnob knob;
    TSCheckButton button;
    TDovirivBar fader;
    for (QWidget* w : std::initializer_list<QWidget*>{&knob, &button, &fader})
        EXPECT_TRUE(w->findChildren<QMenu*>().isEmpty()) << w->metaObject()->className();
    // Its items are known all the same.
    EXPECT_TRUE(knob.popup_item_visible(QStringLiteral("&Copy")));
    EXPECT_EQ(button.channel_item_count(channel_ttl_in), 33);
    EXPECT_EQ(button.checked_channel_item(channel_ttl_out), -1);
}

TEST_F(popup_menu_test, controls_of_a_kind_share_one_menu_filled_for_each)
{
    TBMPKnob a, b;
    a.set_channel_item(channel_analog, 5);
    a.set_popup_item_visible(QStringLiteral("Delete"), false);
    b.cut_channel_items(channel_analog, 8);
    EXPECT_EQ(a.popup_menu(), b.popup_menu()) << "one menu for the kind";
    TBrix_imled lamp;
    EXPECT_NE(lamp.popup_menu(), a.popup_menu()) << "another kind, another menu";

    QMenu* analog = a.channel_menu(channel_analog);
    EXPECT_EQ(analog->actions().size(), 33);
    EXPECT_TRUE(analog->actions()[5]->isChecked());
    EXPECT_FALSE(a.popup_item(QStringLiteral("Delete"))->isVisible());

    analog = b.channel_menu(channel_analog);
    EXPECT_EQ(analog->actions().size(), 9) << "None and eight channels";
    for (const QAction* item : analog->actions())
        EXPECT_FALSE(item->isChecked()) << qPrintable(item->text());
    EXPECT_TRUE(b.popup_item(QStringLiteral("Delete"))->isVisible());

    // Back to the first: its own state again.
    EXPECT_EQ(a.channel_menu(channel_analog)->actions().size(), 33);
    EXPECT_EQ(a.checked_channel_item(channel_analog), 5);
}

TEST_F(popup_menu_test, a_click_reaches_the_control_the_menu_is_filled_for)
{
    TSCheckButton first, second;
    std::vector<std::pair<QWidget*, int>> clicks;
    int copies = 0;
    for (TSCheckButton* c : {&first, &second}) {
        c->on_channel_item(channel_ttl_out, [&clicks, c](int item) { clicks.emplace_back(c, item); });
        c->on_popup_item(QStringLiteral("Copy"), [&copies] { ++copies; });
    }
    second.channel_menu(channel_ttl_out)->actions().at(4)->trigger();
    first.channel_menu(channel_ttl_out)->actions().at(2)->trigger();
    first.popup_item(QStringLiteral("Copy"))->trigger();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(static_cast<QWidget*>(&second), 4));
    EXPECT_EQ(clicks[1], std::make_pair(static_cast<QWidget*>(&first), 2));
    EXPECT_EQ(copies, 1);
    // The tick a click makes is the clicked control's.
    EXPECT_EQ(second.checked_channel_item(channel_ttl_out), 4);
    EXPECT_EQ(first.checked_channel_item(channel_ttl_out), 2);
}

TEST_F(popup_menu_test, changes_through_the_menu_are_the_filled_controls)
{
    TLedBar a, b;
    a.set_popup_item_check(QStringLiteral("Vertical"), true, true);
    b.set_popup_item_check(QStringLiteral("Vertical"), true, false);
    a.popup_item(QStringLiteral("Horizontal"))->setVisible(false);
    a.popup_item(QStringLiteral("Vertical"))->setChecked(false);
    EXPECT_FALSE(a.popup_item_visible(QStringLiteral("Horizontal")));
    EXPECT_FALSE(a.popup_item_checked(QStringLiteral("Vertical")));
    EXPECT_TRUE(b.popup_item_visible(QStringLiteral("Horizontal")));
    EXPECT_TRUE(b.popup_item(QStringLiteral("Horizontal"))->isVisible());
    EXPECT_FALSE(b.popup_item(QStringLiteral("Vertical"))->isChecked());
    b.popup_item(QStringLiteral("Vertical"))->trigger(); // a tick box item ticks itself
    EXPECT_TRUE(b.popup_item_checked(QStringLiteral("Vertical")));
    EXPECT_FALSE(a.popup_item_checked(QStringLiteral("Vertical")));
}

TEST_F(popup_menu_test, a_removed_submenu_is_not_in_the_menu_and_a_gone_control_is_not_called)
{
    auto button = std::make_unique<TSCheckButton>();
    button->remove_channel_menu(channel_ttl_in);
    EXPECT_EQ(captions(button->popup_menu()), QStringList({"Copy", "TTL_Out", "Delete"}));
    EXPECT_FALSE(button->channel_menu_visible(channel_ttl_in));
    int clicks = 0;
    button->on_popup_item(QStringLiteral("Delete"), [&clicks] { ++clicks; });
    QAction* del = button->popup_item(QStringLiteral("Delete"));
    button.reset();
    del->trigger(); // the menu outlives the control it was last filled for
    EXPECT_EQ(clicks, 0);
    TSCheckButton other;
    EXPECT_EQ(captions(other.popup_menu()), QStringList({"Copy", "TTL_In", "TTL_Out", "Delete"}));
}

// Filled for a control that lacks an item, the menu takes its items out and puts them back:
// chosen afterwards from the menu a right click opens, each still reaches its control (a user's
// "Copy" on a check button did nothing once a group window's check button had shown its menu).
TEST_F(popup_menu_test, items_taken_out_by_one_fill_still_reach_the_control_of_the_next)
{
    TSCheckButton lacking, full;
    lacking.remove_channel_menu(channel_ttl_in);
    std::vector<QWidget*> copied;
    for (TSCheckButton* c : {&lacking, &full}) {
        c->on_popup_item(QStringLiteral("Copy"), [&copied, c] { copied.push_back(c); });
        c->resize(60, 30);
        c->show();
    }
    ASSERT_TRUE(as_user::choose_from_menu(&lacking, QStringLiteral("Copy")));
    ASSERT_TRUE(as_user::choose_from_menu(&full, QStringLiteral("Copy")));
    ASSERT_TRUE(as_user::choose_from_menu(&lacking, QStringLiteral("Copy")));
    EXPECT_EQ(copied, (std::vector<QWidget*>{&lacking, &full, &lacking}));

    // A change made through the menu is still the filled control's.
    lacking.popup_menu();
    full.popup_item(QStringLiteral("Delete"))->setVisible(false);
    EXPECT_FALSE(full.popup_item_visible(QStringLiteral("Delete")));
}

TEST_F(popup_menu_test, every_kind_keeps_its_items_and_submenus)
{
    struct kind_case {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> make;
        QStringList items;
        channel_kind kind;
        int channel_items;
    };
    const kind_case cases[] = {
        {"knob", [] { return std::make_unique<TBMPKnob>(); }, {"&Copy", "&Analog", "Delete"}, channel_analog, 33},
        {"fader", [] { return std::make_unique<TDovirivBar>(); }, {"&Copy", "&Analog", "Delete", "Vertical", "Horizontal"},
         channel_analog, 33},
        {"meter", [] { return std::make_unique<TLedBar>(); }, {"&Copy", "Delete", "Vertical", "Horizontal"},
         channel_analog, 0},
        {"lamp", [] { return std::make_unique<TBrix_imled>(); }, {"&Copy", "&TTL_Out", "Delete"}, channel_ttl_out, 33},
        {"check button", [] { return std::make_unique<TSCheckButton>(); }, {"Copy", "TTL_In", "TTL_Out", "Delete"},
         channel_ttl_in, 33},
        {"combo box", [] { return std::make_unique<TORVComboBox>(); }, {"&Copy", "Delete", "&Analog"}, channel_analog, 9},
        {"selector", [] { return std::make_unique<TOrv_radio>(); }, {"&Copy", "Delete"}, channel_analog, 0},
    };
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> w = c.make();
        auto* pc = dynamic_cast<PanelControl*>(w.get());
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(captions(pc->popup_menu()), c.items);
        EXPECT_EQ(pc->channel_item_count(c.kind), c.channel_items);
        if (c.channel_items > 0)
            EXPECT_EQ(pc->channel_menu(c.kind)->actions().size(), c.channel_items);
        else
            EXPECT_EQ(pc->channel_menu(c.kind), nullptr);
    }
}
