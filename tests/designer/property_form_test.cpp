// The label properties window over a real Monitor window: filled from the label under the
// right click, its controls' rules, and "Ok" rendering the label anew on the panel.
#include "monitor_fixture.h"

#include "controls/simple_controls.h"
#include "designer/property_form.h"
#include "support/gallery.h"
#include "pixel_rgb.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace montest;

namespace {

constexpr uint32_t kPaleBlue = 0xFFE0C0; // colour number: red C0, green E0, blue FF

class PropertyFormTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The form is built before the connection so that each right-click "property" request from
        // the Monitor window reaches a live form, which fills itself through open_for.
        form = std::make_unique<TPropertyForm>();
        QObject::connect(monitor.get(), &TImageForm::label_properties_requested, form.get(),
                         [this] { form->open_for(*monitor); });
        monitor->show();
    }
    void TearDown() override
    {
        // The form goes first, before the fixture's own teardown, so it is destroyed while the
        // Monitor window it was opened over still exists.
        form.reset();
        MonitorTest::TearDown();
    }
    // A label typed at `at` and committed with Enter; returns its id.
    int32_t add_label(QPoint at, const QString& text)
    {
        right_click(at);
        monitor->AddLabel1->trigger();
        // A label just added is the last one in the model, so back() yields the id of the label
        // being typed.
        const int32_t id = model().labels().back().id;
        QTest::keyClicks(monitor->label_edit(id), text);
        QTest::keyClick(monitor->label_edit(id), Qt::Key_Return);
        return id;
    }
    // "property" of the label popup over a label.
    void open_properties(int32_t id)
    {
        const rect_s r = model().label(id)->rect;
        // Three pixels inside the top-left corner keeps the right click on the label, so the label
        // popup opens rather than the panel's.
        right_click({r.left + 3, r.top + 3});
        ASSERT_EQ(monitor->editor().popup(), panel_popup::label_menu);
        monitor->property1->trigger();
    }
    const panel_label_s& label(int32_t id) { return *model().label(id); }

    std::unique_ptr<TPropertyForm> form;
};

TEST_F(PropertyFormTest, the_window_starts_with_its_fixed_items)
{
    // Checked before any label is opened, so these are the values the form starts with.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PropertyForm"));
    EXPECT_EQ(form->GroupBox4->title(), QStringLiteral("Font "));
    EXPECT_EQ(form->GroupBox3->title(), QStringLiteral(" Bottom color"));
    EXPECT_EQ(form->font_styleCombo->count(), 3);
    EXPECT_EQ(form->font_styleCombo->currentText(), QStringLiteral("standard"));
    EXPECT_EQ(form->line_w_Combo->count(), 6);
    // The sixth width item has empty text, so the combo has five numbered widths.
    EXPECT_EQ(form->line_w_Combo->itemText(5), QString());
    EXPECT_EQ(form->line_w_Combo->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(form->fram_Radio->isChecked());
    EXPECT_FALSE(form->RzBitBtn1->isChecked());
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("          -------- AaBbCcDdEe--------------"));
    EXPECT_EQ(form->font_name, "Arial");
    EXPECT_EQ(form->ok_Button->text(), QStringLiteral("Ok"));
    form->show();
    // The form is shown first so the gallery picture has a laid-out window to grab.
    save_gallery(form.get(), QStringLiteral("PropertyForm"));
}

TEST_F(PropertyFormTest, property_fills_the_window_from_the_label_under_the_right_click)
{
    const int32_t first = add_label({20, 20}, QStringLiteral("First"));
    const label_look_s first_look = label(first).look;
    const int32_t id = add_label({20, 80}, QStringLiteral("Gain"));
    label_look_s look;
    look.font_style = kLabelItalic;
    look.frame_style = kLabelFramed;
    look.pen_width = 3;
    look.brush_colour = kPaleBlue;
    look.font_colour = 0x0000FF;
    // The look is set through the editor, not the form, so the form has to read every field back
    // from the model.
    monitor->editor().set_label_look(id, look);
    open_properties(id);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->owner_window, monitor.get());
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("Gain"));
    EXPECT_EQ(form->font_styleCombo->currentText(), QStringLiteral("Italicized"));
    EXPECT_EQ(form->line_w_Combo->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(form->fram_Radio->isChecked());
    EXPECT_TRUE(form->line_w_Combo->isEnabled());
    EXPECT_FALSE(form->RzBitBtn1->isChecked());
    EXPECT_EQ(form->font_colour(), 0x0000FFu);
    EXPECT_EQ(form->bg_color, kPaleBlue);

    // "Ok" at once keeps the look; the width of 3 moves the label 3 pixels right and down.
    const rect_s before = label(id).rect;
    form->ok_Button->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(label(id).look.font_style, kLabelItalic);
    EXPECT_EQ(label(id).look.brush_colour, kPaleBlue);
    EXPECT_EQ(label(id).look.pen_width, 3);
    // A pen width of 3 shifts the rect by the width on both axes. For example, a left of 20
    // becomes 23, and the top moves the same way.
    EXPECT_EQ(label(id).rect.left, before.left + 3);
    EXPECT_EQ(label(id).rect.top, before.top + 3);
    EXPECT_EQ(label(first).look, first_look) << "only the label under the right click changes";
}

TEST_F(PropertyFormTest, non_frame_resets_the_width_and_a_picked_colour_releases_transparency)
{
    const int32_t id = add_label({20, 20}, QStringLiteral("Gain"));
    open_properties(id);
    EXPECT_TRUE(form->RzBitBtn1->isChecked()) << "a new label reads as transparent";
    EXPECT_FALSE(form->fram_Radio->isChecked());
    EXPECT_FALSE(form->line_w_Combo->isEnabled());

    form->fram_Radio->click();
    EXPECT_TRUE(form->line_w_Combo->isEnabled());
    EXPECT_TRUE(form->frame_preview());
    // Index 3 reads back as width 4, one more than the index.
    form->line_w_Combo->setCurrentIndex(3);
    // The change handler is called by hand after setCurrentIndex so that line_width follows the
    // new index.
    form->line_w_ComboChange();
    EXPECT_EQ(form->line_width, 4);
    form->non_Radio->click();
    EXPECT_EQ(form->line_w_Combo->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(form->line_w_Combo->isEnabled());
    EXPECT_FALSE(form->frame_preview());
    EXPECT_EQ(form->line_width, 1);

    // The colour button goes through choose_colour. A true return with c written counts as a
    // picked colour; a false return counts as a cancel.
    form->choose_colour = [](uint32_t& c) {
        c = kPaleBlue;
        return true;
    };
    form->RzColorPicker1->click();
    EXPECT_FALSE(form->RzBitBtn1->isChecked());
    EXPECT_FALSE(form->transparent);
    EXPECT_EQ(form->bg_color, kPaleBlue);
    // The colour number 0xFFE0C0 keeps red in its low byte, so the edit's base shows red C0, green
    // E0, blue FF.
    EXPECT_EQ(form->Edit1->palette().color(QPalette::Base), QColor(0xC0, 0xE0, 0xFF));
    // A cancelled picker changes nothing.
    form->RzBitBtn1->click();
    EXPECT_TRUE(form->transparent);
    form->choose_colour = [](uint32_t&) { return false; };
    form->RzColorPicker1->click();
    EXPECT_TRUE(form->transparent);
    EXPECT_TRUE(form->RzBitBtn1->isChecked());
}

TEST_F(PropertyFormTest, ok_draws_the_label_with_the_chosen_background_frame_and_word)
{
    const int32_t id = add_label({30, 40}, QStringLiteral("Gain"));
    open_properties(id);
    // Index 1 of the style combo gives kLabelBold once "Ok" is clicked.
    form->font_styleCombo->setCurrentIndex(1);
    form->font_styleComboChange();
    form->fram_Radio->click();
    // Index 1 is width 2, which, unlike width 3, leaves the label's rect where it was placed.
    form->line_w_Combo->setCurrentIndex(1);
    form->line_w_ComboChange();
    form->choose_colour = [](uint32_t& c) {
        c = kPaleBlue;
        return true;
    };
    form->RzColorPicker1->click();
    // Only the shown text changes. The label's own text and its edit keep "Gain".
    form->Edit2->setText(QStringLiteral("Master"));
    form->show();
    save_gallery(form.get(), QStringLiteral("PropertyForm_filled"));
    form->ok_Button->click();

    const panel_label_s& l = label(id);
    EXPECT_EQ(l.text, "Gain");
    EXPECT_EQ(monitor->label_edit(id)->text(), QStringLiteral("Gain"));
    EXPECT_EQ(label_shown_text(l), "Master");
    EXPECT_EQ(l.look.font_style, kLabelBold);
    const QSize text = FontLabelMeasure(shell.label_texts).text_size(l.look, "Master");
    // The bitmap is the text's size plus 10 on each axis. For example, a 40 x 14 text gives a 50 x
    // 24 bitmap.
    EXPECT_EQ(l.bitmap, QSize(text.width() + 10, text.height() + 10));
    EXPECT_TRUE(same_rect(l.rect, rect_at({30, 40}, l.bitmap))) << "width 2 leaves the label in place";

    const QImage img = panel_image();
    // The black frame of width 2 from (2, 2), filled with the picked colour.
    EXPECT_EQ(rgb_at(img, l.rect.left + 2, l.rect.top + 2), 0x000000u);
    EXPECT_EQ(rgb_at(img, l.rect.left + 2, l.rect.top + l.bitmap.height() / 2), 0x000000u);
    // rgb_at gives 0xRRGGBB, so the colour number 0xFFE0C0 reads back as 0xC0E0FF.
    EXPECT_EQ(rgb_at(img, l.rect.left + 5, l.rect.top + 4), 0xC0E0FFu);
    save_gallery(monitor.get(), QStringLiteral("Monitor_styled_label"));
}

TEST_F(PropertyFormTest, a_transparent_framed_label_leaves_the_panel_showing_inside_its_frame)
{
    const int32_t id = add_label({30, 40}, QStringLiteral("Gain"));
    // The panel's own colour is taken away from the label, for comparison with the inside of the
    // frame.
    const QRgb face = rgb_at(panel_image(), 5, 5);
    open_properties(id);
    form->fram_Radio->click();
    form->RzBitBtn1->setChecked(true);
    // setChecked does not click the button, so its handler is run directly to set the transparent
    // state.
    form->RzBitBtn1Click();
    form->ok_Button->click();
    const panel_label_s& l = label(id);
    const QImage img = panel_image();
    // The width was never changed, so the frame is one pixel wide at offset 1.
    EXPECT_EQ(rgb_at(img, l.rect.left + 1, l.rect.top + 1), 0x000000u);
    // At offset 3, inside the frame, the transparent label shows the panel colour read earlier.
    EXPECT_EQ(rgb_at(img, l.rect.left + 3, l.rect.top + 3), face);
}

TEST_F(PropertyFormTest, ok_without_a_popup_label_only_closes)
{
    const int32_t id = add_label({30, 40}, QStringLiteral("Gain"));
    open_properties(id);
    const panel_label_s before = label(id);
    // With the flag cleared, "Ok" finds no popup label, so nothing is rendered and the typed text
    // is dropped.
    model().label(id)->popup_flag = 0; // the flag went before "Ok"
    form->Edit2->setText(QStringLiteral("Other"));
    form->ok_Button->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(label(id).look, before.look);
    EXPECT_EQ(label_shown_text(label(id)), "Gain");

    // Nothing is opened when no label has the flag.
    EXPECT_FALSE(form->open_for(*monitor));
    EXPECT_FALSE(form->isVisible());
}

} // namespace
