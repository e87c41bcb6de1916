// The "Data Bus Stream" dialog of a module window's data-bus button: its 64 channel radios,
// "OK" that takes the checked channel and locks the choice, "Cancel" that unlocks it and keeps
// the dialog open, and the reservations of the design data that both walk. A picture of the
// dialog goes to the gallery.
#include "module_window_fixture.h"
#include "support/gallery.h"

#include "controls/simple_controls.h"
#include "designer/bus_form.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace mwtest;

namespace {

// Two rows of the module table: a data-bus button and a knob. `module_dialog` stores it as
// "T_Bus", so the window it builds holds exactly the one TBRIX_Button these tests look up.
const QByteArray kBusTable = "BRIX_Button,Bus,10,10,90,24,Data bus,,,0,,0,,0,,,,,\n"
                             "BMPknob,Gain,10,40,41,57,0,10,K0 Gain,4,,1,,0,5,,Gain,-1,-1\n";

class BusFormTest : public ModuleWindowTest {
protected:
    // The dialog of the data-bus button of a fresh module window.
    TBus_Form* module_dialog()
    {
        // The table has to be registered before `make_module` builds a window from it.
        home.table(QStringLiteral("T_Bus"), kBusTable);
        window = make_module(QStringLiteral("T_Bus"));
        button = window->findChild<TBRIX_Button*>();
        if (!button)
            return nullptr;
        // The fixture takes the button's dialog into `owned`, so it is destroyed with the fixture.
        // If `bus_form` is not a TBus_Form, the cast gives null and the tests stop at their
        // ASSERT_NE.
        owned.reset(qobject_cast<TBus_Form*>(button->bus_form));
        return owned.get();
    }
    // A left click on the data-bus button shows its dialog; each test checks `isVisible` after
    // calling this.
    void open() { QTest::mouseClick(button, Qt::LeftButton); }

    TComponentForm* window = nullptr;
    TBRIX_Button* button = nullptr;
    std::unique_ptr<TBus_Form> owned;
};

TEST_F(BusFormTest, SixtyFourChannelsInEightColumnsAboveOkAndCancel)
{
    // A dialog built on its own has no owner button and no channel chosen.
    TBus_Form dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Bus Stream"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Bus_Form"));
    ASSERT_NE(dialog.Panel1, nullptr);
    EXPECT_EQ(dialog.Panel1->objectName(), QStringLiteral("Panel1"));
    const QList<QRadioButton*> radios = dialog.Panel1->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 64);
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE(n);
        QRadioButton* r = dialog.radio(n);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r, radios[n - 1]) << "created in channel order";
        EXPECT_EQ(r->objectName(), QStringLiteral("RadioButton%1").arg(n));
        EXPECT_EQ(r->text(), QStringLiteral("CH%1").arg(n));
        // The radios fill columns of eight from top to bottom. For example n = 37 gives column 36
        // / 8 = 4 and row 36 % 8 = 4, so the position is (8 + 224, 8 + 64) = (232, 72).
        EXPECT_EQ(r->pos(), QPoint(8 + 56 * ((n - 1) / 8), 8 + 16 * ((n - 1) % 8)));
        EXPECT_FALSE(r->isChecked());
    }
    // Channels are numbered 1 to 64, so 0 and 65 give null.
    EXPECT_EQ(dialog.radio(0), nullptr);
    EXPECT_EQ(dialog.radio(65), nullptr);
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.CancelButt->text(), QStringLiteral("Cancel"));
    EXPECT_GT(dialog.Button1->y(), dialog.Panel1->geometry().bottom());
    EXPECT_EQ(dialog.CancelButt->y(), dialog.Button1->y());
    EXPECT_TRUE(dialog.rect().contains(dialog.CancelButt->geometry()));
    EXPECT_TRUE(dialog.rect().contains(dialog.Panel1->geometry()));
    EXPECT_TRUE(dialog.Panel1->isEnabled());
    EXPECT_EQ(dialog.chosen_channel(), 0);
    EXPECT_EQ(dialog.owner_button(), nullptr);
    // CH37 is checked before showing so that the gallery picture shows a selection.
    dialog.radio(37)->setChecked(true);
    dialog.show();
    EXPECT_TRUE(save_gallery(&dialog, QStringLiteral("data_bus_stream")));
}

TEST_F(BusFormTest, OkTakesTheCheckedChannelAndLocksTheChoiceUntilCancel)
{
    TBus_Form* dialog = module_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->owner_button(), button);

    // Nothing checked: the channel stays, the choice is locked, the dialog closes.
    open();
    ASSERT_TRUE(dialog->isVisible());
    // "OK" with no radio checked keeps channel 0 but still locks Panel1 and hides the dialog.
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(dialog->chosen_channel(), 0);
    EXPECT_FALSE(dialog->Panel1->isEnabled());
    EXPECT_FALSE(dialog->isVisible());

    // "Cancel" unlocks and keeps the dialog open; CH64 then "OK".
    open();
    QTest::mouseClick(dialog->CancelButt, Qt::LeftButton);
    EXPECT_TRUE(dialog->Panel1->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    for (int n = 1; n <= 64; ++n)
        EXPECT_TRUE(dialog->radio(n)->isEnabled()) << n;
    // Every radio was enabled above, so a click on CH64 checks it.
    QTest::mouseClick(dialog->radio(64), Qt::LeftButton);
    ASSERT_TRUE(dialog->radio(64)->isChecked());
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(dialog->chosen_channel(), 64);
    EXPECT_FALSE(dialog->isVisible());

    // Shown again: CH64 checked, the panel locked.
    open();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->radio(64)->isChecked());
    EXPECT_FALSE(dialog->Panel1->isEnabled());
    QTest::mouseClick(dialog->CancelButt, Qt::LeftButton);
    EXPECT_TRUE(dialog->Panel1->isEnabled());
    EXPECT_EQ(dialog->chosen_channel(), 64) << "Cancel keeps the channel";
    dialog->close();
}

TEST_F(BusFormTest, ReservationsOfTheChosenChannelAreTakenByOkAndFreedByCancel)
{
    // Each reservation node goes into `ctx.bus_channels`, and the list is cleared at the end of
    // the test.
    auto reserve = [this](int channel, uint8_t used) {
        auto* node = new bus_channel_s;
        node->channel = channel;
        node->used = used;
        ctx.bus_channels.push_back(node);
        return node;
    };
    // There are two reservations of channel 5, so "OK" and "Cancel" must handle every reservation
    // of the chosen channel. The one on channel 6 is already used, so its radio starts disabled.
    bus_channel_s* a = reserve(5, 0);
    bus_channel_s* b = reserve(5, 0);
    bus_channel_s* other = reserve(6, 1);
    TBus_Form* dialog = module_dialog();
    ASSERT_NE(dialog, nullptr);

    // Showing the dialog: a used reservation's channel cannot be chosen.
    open();
    EXPECT_FALSE(dialog->radio(6)->isEnabled());
    EXPECT_TRUE(dialog->radio(5)->isEnabled());

    QTest::mouseClick(dialog->radio(5), Qt::LeftButton);
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    // "OK" on CH5 marks both channel-5 nodes used and stamps them with the window's module id and
    // first row.
    for (const bus_channel_s* n : {a, b}) {
        EXPECT_EQ(n->used, 1);
        EXPECT_EQ(n->module_id, static_cast<int32_t>(window->module_id));
        EXPECT_EQ(n->parameter, window->first_row);
    }
    EXPECT_EQ(other->module_id, 0) << "a reservation of another channel is left alone";
    // Once channel 5 is reserved, its own radio is disabled as well.
    EXPECT_FALSE(dialog->radio(5)->isEnabled());

    open();
    // "Cancel" frees every reservation of the chosen channel 5 and leaves the used one on channel
    // 6 as it was.
    QTest::mouseClick(dialog->CancelButt, Qt::LeftButton);
    EXPECT_EQ(a->used, 0);
    EXPECT_EQ(b->used, 0);
    EXPECT_EQ(other->used, 1);
    EXPECT_TRUE(dialog->radio(5)->isEnabled());
    dialog->close();
    ctx.bus_channels.clear();
}

} // namespace
