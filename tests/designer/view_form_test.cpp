// The "Logic and Analog Control" window over real module-window controls bound through their
// channel menus: its pages, selectors and grids; the grid of the selected channel refilled
// after every binding and on a change of the selector, with the two ways of numbering; lists
// that never show a design that is gone. Pictures of the window and of a module window with
// channel badges go to the gallery.
#include "module_tables.h"
#include "module_window_fixture.h"
#include "support/gallery.h"

#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "designer/channel_menus.h"
#include "designer/view_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

using namespace mwtest;

namespace {

class ViewFormTest : public ModuleWindowTest {
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        view = std::make_unique<TViewForm>();
        // As the shell wires it.
        view->set_sources(&ctx, &shell.controls);
        QObject::connect(&shell.controls, &ControlRegistry::channel_view_refresh, view.get(),
                         &TViewForm::refresh_channel_view);
        QObject::connect(&shell.channel_menus, &ChannelMenus::channel_view_refresh, view.get(),
                         &TViewForm::refresh_channel_view);
        QObject::connect(&ctx, &DesignContext::rows_reset, view.get(), &TViewForm::refresh_all);
    }
    void TearDown() override
    {
        view.reset();
        ModuleWindowTest::TearDown();
    }

    void pick(int row, int kind, int item)
    {
        auto* pc = dynamic_cast<PanelControl*>(main_control(row));
        ASSERT_NE(pc, nullptr);
        pc->channel_menu(static_cast<channel_kind>(kind))->actions().at(item)->trigger();
    }
    // Chooses item `index` of the page's selector as the user does.
    void select(int kind, int index)
    {
        QComboBox* c = view->selector(kind);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // The lines of a grid ("number module function"), the empty last row left out.
    QStringList lines(int kind, int channel) const
    {
        QStringList out;
        const QTableWidget* g = view->grid(kind, channel);
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            if (cells.join(QString()).isEmpty())
                continue;
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
    // The channels whose grid shows on a page.
    std::vector<int> shown(int kind) const
    {
        std::vector<int> out;
        for (int n = 1; n <= 8; ++n)
            if (view->grid(kind, n)->isVisibleTo(view->grid(kind, n)->parentWidget()))
                out.push_back(n);
        return out;
    }

    std::unique_ptr<TViewForm> view;
};

TEST_F(ViewFormTest, ThreePagesEachWithASelectorAndOneGridPerChannel)
{
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Logic and Analog Control"));
    EXPECT_EQ(view->objectName(), QStringLiteral("ViewForm"));
    QTabWidget* pages = view->PageControl1;
    ASSERT_EQ(pages->count(), 3);
    const struct {
        const char* sheet;
        const char* caption;
        const char* selector;
        const char* grid;
        int kind;
    } expected[] = {
        {"In_TabSheet", "Logic In", "ComboBox1", "String_In", channel_ttl_in},
        {"Out_TabSheet", "Logic Out", "ComboBox2", "String_Out", channel_ttl_out},
        {"Log_TabSheet", "Analog Input", "ComboBox3", "String_Log", channel_analog},
    };
    const QStringList items{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].caption);
        QWidget* sheet = pages->widget(i);
        EXPECT_EQ(sheet->objectName(), QLatin1String(expected[i].sheet));
        EXPECT_EQ(pages->tabText(i), QLatin1String(expected[i].caption));
        auto* label = sheet->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Select Channel :"));
        QComboBox* selector = view->selector(expected[i].kind);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->objectName(), QLatin1String(expected[i].selector));
        EXPECT_EQ(selector->parentWidget(), sheet);
        QStringList texts;
        for (int k = 0; k < selector->count(); ++k)
            texts << selector->itemText(k);
        EXPECT_EQ(texts, items);
        EXPECT_EQ(selector->currentIndex(), 0);
        for (int n = 1; n <= 8; ++n) {
            QTableWidget* g = view->grid(expected[i].kind, n);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->objectName(), QLatin1String(expected[i].grid) + QString::number(n));
            EXPECT_EQ(g->parentWidget(), sheet);
            EXPECT_EQ(g->geometry(), QRect(8, 50, 240, 190));
            EXPECT_EQ(g->columnCount(), 3);
            EXPECT_EQ(g->rowCount(), 1) << "one empty row below the header";
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("Number"));
            EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Module"));
            EXPECT_EQ(g->horizontalHeaderItem(2)->text(), QStringLiteral("Function"));
            EXPECT_EQ(g->horizontalHeader()->defaultSectionSize(), 75);
            EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), 18);
        }
        EXPECT_EQ(shown(expected[i].kind), std::vector<int>{1});
    }
    EXPECT_EQ(view->grid(channel_analog, 9), nullptr);
    EXPECT_EQ(view->grid(4, 1), nullptr);
    EXPECT_EQ(pages->currentWidget(), view->Log_TabSheet) << "opens on Analog Input";
}

TEST_F(ViewFormTest, TheSelectedChannelIsRefilledAfterABindingAndAnotherWhenItIsSelected)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    pick(0, channel_analog, 3);
    EXPECT_TRUE(lines(channel_analog, 1).isEmpty());
    EXPECT_TRUE(lines(channel_analog, 3).isEmpty()) << "filled when selected";
    EXPECT_EQ(shown(channel_analog), std::vector<int>{1});

    select(channel_analog, 2);
    EXPECT_EQ(lines(channel_analog, 3), QStringList{"1 Test Gain"});
    EXPECT_EQ(view->grid(channel_analog, 3)->rowCount(), 2) << "one empty row below the last line";
    EXPECT_EQ(shown(channel_analog), std::vector<int>{3});

    // Now the shown channel follows every binding: a fader and a combo box join, the knob goes.
    pick(1, channel_analog, 3);
    pick(6, channel_analog, 3);
    EXPECT_EQ(lines(channel_analog, 3), (QStringList{"1 Test Gain", "2 Test Level", "3 Test Mode"}));
    pick(0, channel_analog, 0);
    EXPECT_EQ(lines(channel_analog, 3), (QStringList{"1 Test Level", "2 Test Mode"}));

    // The TTL pages: a check button on both, the lamp on TTL Out.
    pick(5, channel_ttl_in, 1);
    pick(5, channel_ttl_out, 1);
    pick(8, channel_ttl_out, 2);
    EXPECT_EQ(lines(channel_ttl_in, 1), QStringList{"1 Test Toggle"});
    EXPECT_EQ(lines(channel_ttl_out, 1), QStringList{"1 Test Toggle"});
    select(channel_ttl_out, 1);
    EXPECT_EQ(lines(channel_ttl_out, 2), QStringList{"1 Test Signal"});
}

TEST_F(ViewFormTest, ABindingWaitingForItsControlAdvancesTheNumberOnlyInTheRefillAfterAnAssignment)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    // A module whose rows have no window yet, bound by the document reader.
    const int waiting = static_cast<int>(parameter_table.size());
    make_rows(QStringLiteral("T_All"), 0x00060000);
    ASSERT_TRUE(ctx.set_ttl_analog_channel(waiting, 1));
    pick(0, channel_analog, 1);
    pick(1, channel_analog, 1);
    EXPECT_EQ(lines(channel_analog, 1), (QStringList{"2 Test Gain", "3 Test Level"}));
    select(channel_analog, 1);
    select(channel_analog, 0);
    EXPECT_EQ(lines(channel_analog, 1), (QStringList{"1 Test Gain", "2 Test Level"}));
}

TEST_F(ViewFormTest, TheListsNeverShowBindingsOfADesignThatIsGone)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    pick(0, channel_analog, 1);
    pick(5, channel_ttl_in, 1);
    ASSERT_EQ(lines(channel_analog, 1), QStringList{"1 Test Gain"});

    // With an empty ring a change of the selector still shows the chosen channel's grid.
    ctx.clear_ttl_lists();
    select(channel_analog, 4);
    EXPECT_EQ(shown(channel_analog), std::vector<int>{5});
    select(channel_analog, 0);
    EXPECT_TRUE(lines(channel_analog, 1).isEmpty());
    EXPECT_EQ(shown(channel_analog), std::vector<int>{1});

    // Shown again, every page is refilled.
    EXPECT_EQ(lines(channel_ttl_in, 1), QStringList{"1 Test Toggle"});
    view->show();
    EXPECT_TRUE(lines(channel_ttl_in, 1).isEmpty());
    view->hide();

    // A replaced parameter table (a new design, a document opened) empties the lists.
    pick(1, channel_analog, 2);
    pick(1, channel_analog, 1);
    ASSERT_EQ(lines(channel_analog, 1), QStringList{"1 Test Level"});
    ctx.reset_rows();
    EXPECT_TRUE(lines(channel_analog, 1).isEmpty());
}

TEST_F(ViewFormTest, BindingsToChannelsBeyondEightOfABrixSystemAppearOnNoPage)
{
    editor_kind = document_kind::brix_system;
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    pick(0, channel_analog, 12);
    pick(5, channel_ttl_in, 32);
    for (int kind : {int(channel_ttl_in), int(channel_analog)})
        for (int n = 1; n <= 8; ++n) {
            select(kind, n - 1);
            EXPECT_TRUE(lines(kind, n).isEmpty()) << kind << " " << n;
        }
    EXPECT_EQ(parameter_table[0].analog_channel, 12);
}

TEST_F(ViewFormTest, GalleryOfTheWindowAndOfAModuleWindowWithChannelBadges)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    TComponentForm* w = make_module(QStringLiteral("T_All"));
    // A second module with controls on the same channels.
    TComponentForm* w2 = make_module(QStringLiteral("T_All"), 0x00050001, "Second");
    const int second = rows_of(w2).front();
    pick(0, channel_analog, 1);
    pick(1, channel_analog, 2);
    pick(6, channel_analog, 1);
    pick(5, channel_ttl_in, 3);
    pick(5, channel_ttl_out, 4);
    pick(8, channel_ttl_out, 5);
    pick(second, channel_analog, 1);
    pick(second + 1, channel_analog, 1);
    EXPECT_EQ(lines(channel_analog, 1),
              (QStringList{"1 Test Gain", "2 Test Mode", "3 Second Gain", "4 Second Level"}));
    view->show();
    EXPECT_TRUE(save_gallery(view.get(), QStringLiteral("logic_analog_control")));
    w->show();
    EXPECT_TRUE(save_gallery(w, QStringLiteral("module_channel_badges")));
    w->hide();
    view->hide();
}

} // namespace
