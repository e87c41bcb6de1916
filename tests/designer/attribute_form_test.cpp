// The Properties window: the design's knob pictures (add, delete, apply to a knob or a module)
// and the colour of a module's check buttons, written back to the rows of the parameter table.
#include "module_window_fixture.h"

#include "controls/bmp_knob.h"
#include "controls/dovirivbar.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "designer/attribute_form.h"
#include "support/gallery.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

using namespace mwtest;

namespace {

constexpr int32_t kModule = 7;
constexpr int32_t kOtherModule = 8;

class AttributeTest : public ModuleWindowTest {
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        DesignContext& ctx = shell.context;
        ctx.picture_list = {QStringLiteral("05.bmp"), QStringLiteral("a.bmp"), QStringLiteral("b.bmp"),
                            QStringLiteral("c.bmp")};
        // Rows: 0 knob of the module, 1 knob of another module, 2 check button, 3 fader,
        // 4 a row without control named "P1", 5 "C0", 6 "B0", 7 "C1".
        std::vector<parameterlist> rows(8);
        const char* names[] = {"P0", "P2", "C0", "B1", "P1", "C0", "B0", "C1"};
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].module_id = i == 1 ? kOtherModule : kModule;
            rows[i].name = names[i];
        }
        ctx.reset_rows(rows);
        knob = new TBMPKnob(&holder);
        knob->picture_index = 0;
        other_knob = new TBMPKnob(&holder);
        other_knob->picture_index = 2;
        button = new TSCheckButton(&holder);
        fader = new TDovirivBar(&holder);
        shell.controls.set_main_control(0, knob);
        shell.controls.set_main_control(1, other_knob);
        shell.controls.set_main_control(2, button);
        shell.controls.set_main_control(3, fader);
        form = std::make_unique<TAttribute>();
        form->set_registry(&shell.controls);
    }
    void TearDown() override
    {
        for (int r = 0; r < 4; ++r)
            shell.controls.set_main_control(r, nullptr);
        form.reset();
        ModuleWindowTest::TearDown();
    }
    QByteArray name(int row) { return shell.context.row(row)->name; }
    void select(int line)
    {
        form->RzListBox1->setCurrentRow(line);
        form->RzListBox1Click();
    }

    QWidget holder;
    TBMPKnob* knob = nullptr;
    TBMPKnob* other_knob = nullptr;
    TSCheckButton* button = nullptr;
    TDovirivBar* fader = nullptr;
    std::unique_ptr<TAttribute> form;
};

TEST_F(AttributeTest, the_window_lists_the_design_pictures_and_shows_its_groups_by_target)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(form->GroupBox3->title(), QStringLiteral("Set Image "));
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("Set  Button Color "));
    EXPECT_EQ(form->GroupBox2->title(), QStringLiteral("Set Bar Color"));
    EXPECT_EQ(form->BrixComboBox1->currentText(), QStringLiteral("Button"));
    EXPECT_EQ(form->BarCombo->itemText(1), QStringLiteral("OutPut Level"));
    EXPECT_EQ(form->button_group, 0);
    EXPECT_EQ(form->bar_group, 0);

    form->open_for_knob(knob);
    EXPECT_EQ(form->RzListBox1->count(), 4);
    EXPECT_FALSE(form->GroupBox1->isVisible());
    EXPECT_FALSE(form->GroupBox2->isVisible());
    form->close();
    form->open_for_module(kModule);
    EXPECT_TRUE(form->GroupBox1->isVisible());
    EXPECT_TRUE(form->GroupBox2->isVisible());
    save_gallery(form.get(), QStringLiteral("Attribute"));
    form->close();
    EXPECT_FALSE(form->has_target_module);
}

TEST_F(AttributeTest, apply_gives_the_knob_or_the_module_the_selected_picture)
{
    // Without a selected line nothing changes and the window stays open.
    form->open_for_knob(knob);
    form->RzListBox1->setCurrentRow(-1);
    form->SETButton->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(name(0), "P0");

    select(3);
    EXPECT_EQ(form->selected_picture, QStringLiteral("c.bmp"));
    form->SETButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(knob->picture_index, 3);
    EXPECT_EQ(knob->picture_list, shell.context.picture_list);
    EXPECT_EQ(name(0), "P3");
    EXPECT_EQ(form->target_knob, nullptr);

    // For a module: its knobs and its rows without control named "P..."; other modules stay.
    form->open_for_module(kModule);
    select(1);
    form->SETButton->click();
    EXPECT_EQ(knob->picture_index, 1);
    EXPECT_EQ(name(0), "P1");
    EXPECT_EQ(name(4), "P1");
    EXPECT_EQ(name(1), "P2");
    EXPECT_EQ(other_knob->picture_index, 2);
    EXPECT_EQ(name(5), "C0") << "only rows named P... change";
}

TEST_F(AttributeTest, add_appends_to_the_design_list_and_delete_refuses_pictures_in_use)
{
    form->open_for_knob(knob);
    form->choose_picture_file = [] { return QString(); };
    form->AddButton->click();
    EXPECT_EQ(form->RzListBox1->count(), 4);
    form->choose_picture_file = [] { return QStringLiteral("/pics/d.bmp"); };
    form->AddButton->click();
    EXPECT_EQ(form->RzListBox1->count(), 5);
    EXPECT_EQ(shell.context.picture_list.back(), QStringLiteral("/pics/d.bmp"));

    // "P2" is the name of a row with a control: picture 2 is in use. Entry 0 is the default face.
    for (int line : {2, 0}) {
        boxes.calls.clear();
        select(line);
        form->DeleteButton->click();
        ASSERT_EQ(boxes.calls.size(), 1u) << "line " << line;
        EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot delete-----image is in use"));
        EXPECT_EQ(boxes.calls[0].caption, QString());
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        EXPECT_EQ(shell.context.picture_list.size(), 5);
    }

    // Picture 1 is named only by a row without control: it goes, and the pictures after it
    // move up with the knobs and rows that name them, so every knob keeps its face.
    boxes.calls.clear();
    select(1);
    form->DeleteButton->click();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(shell.context.picture_list,
              QStringList({QStringLiteral("05.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp"),
                           QStringLiteral("/pics/d.bmp")}));
    EXPECT_EQ(form->RzListBox1->count(), 4);
    EXPECT_EQ(form->RzListBox1->item(1)->text(), QStringLiteral("b.bmp"));
    EXPECT_EQ(other_knob->picture_index, 1);
    EXPECT_EQ(other_knob->picture_list.value(other_knob->picture_index), QStringLiteral("b.bmp"));
    EXPECT_EQ(name(1), "P1");
    EXPECT_EQ(name(0), "P0");
    EXPECT_EQ(name(4), "P1") << "the row named the deleted picture; it is left as it was";
}

TEST_F(AttributeTest, button_colour_recolours_the_module_check_buttons_of_group_0)
{
    form->open_for_module(kModule);
    form->SCh_ColorBox->setCurrentIndex(form->SCh_ColorBox->findText(QStringLiteral("Blue")));
    form->SCh_ColorBoxChange();
    EXPECT_EQ(form->button_color, 0xFF0000u);
    form->SCheckButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(button->Color(), QColor(0, 0, 255));
    EXPECT_EQ(name(2), "C0");
    EXPECT_EQ(shell.context.row(2)->colour, 0xFF0000);
    EXPECT_EQ(shell.context.row(5)->colour, 0xFF0000) << "row without control, C0";
    EXPECT_EQ(shell.context.row(7)->colour, 0) << "row without control, C1";

    // After the hidden selector chose "Button" the group is 1: the check button (group 0) stays.
    form->open_for_module(kModule);
    form->BrixComboBox1Change();
    EXPECT_EQ(form->button_group, 1);
    form->SCh_ColorBox->setCurrentIndex(form->SCh_ColorBox->findText(QStringLiteral("Lime")));
    form->SCh_ColorBoxChange();
    form->SCheckButton->click();
    EXPECT_EQ(button->Color(), QColor(0, 0, 255));
    EXPECT_EQ(shell.context.row(7)->colour, 0x00FF00);
}

TEST_F(AttributeTest, bar_colour_names_the_faders_and_colours_rows_without_control)
{
    form->open_for_module(kModule);
    form->Bar_ColorBox->setCurrentIndex(form->Bar_ColorBox->findText(QStringLiteral("Red")));
    form->Bar_ColorBoxChange();
    form->BarButton->click();
    EXPECT_EQ(name(3), "B0");
    EXPECT_EQ(shell.context.row(3)->colour, 0);
    EXPECT_EQ(shell.context.row(6)->colour, 0x0000FF);
    // Without a module target "Apply" only closes.
    form->close();
    form->open_for_knob(knob);
    form->BarComboChange();
    form->BarButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(name(3), "B0");
}

} // namespace
