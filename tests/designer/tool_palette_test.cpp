// The tool palette window over the Monitor window: modes, tools, zoom steps through its own
// buttons, and the resize handles of a picture driven with the mouse.
#include "monitor_fixture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

using namespace montest;

namespace {

class PaletteTest : public MonitorTest {
protected:
    // A 40 x 20 picture at (60, 50), grabbed with "Select picture" so it has the handles.
    void picture_with_handles()
    {
        monitor->show();
        right_click({60, 50});
        load_picture(bitmap_file("plate.bmp", {40, 20}, Qt::darkCyan));
        use_tool(panel_tool::move_picture);
        click_at({70, 55});
        ASSERT_TRUE(monitor->editor().handles_shown());
    }
    QSize picture_size() const
    {
        const rect_s& r = monitor->editor().model().pictures().front().rect;
        return {rect_width(r), rect_height(r)};
    }
    QString combo() const { return palette->ComboBox1->currentText(); }
};

} // namespace

TEST_F(PaletteTest, magnify_steps_to_400_percent_and_reduce_to_25_percent_then_stop)
{
    picture_with_handles();
    EXPECT_EQ(combo(), QStringLiteral("100%"));
    const struct {
        QToolButton* button;
        QSize size;
        const char* combo;
    } steps[] = {
        {palette->RzToolbarButton1, {80, 40}, "200%"},   {palette->RzToolbarButton1, {120, 60}, "300%"},
        {palette->RzToolbarButton1, {160, 80}, "400%"},  {palette->RzToolbarButton1, {160, 80}, "400%"},
        {palette->RzToolbarButton4, {40, 20}, "100%"},   {palette->RzToolbarButton2, {30, 15}, "75%"},
        {palette->RzToolbarButton2, {20, 10}, "50%"},    {palette->RzToolbarButton2, {10, 5}, "25%"},
        {palette->RzToolbarButton2, {10, 5}, "25%"},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        s.button->click();
        EXPECT_EQ(picture_size(), s.size);
        EXPECT_EQ(combo(), QString::fromLatin1(s.combo));
    }
    // The stretched picture shows at its new size.
    palette->RzToolbarButton4->click();
    palette->RzToolbarButton1->click();
    const QImage img = panel_image();
    EXPECT_EQ(img.pixelColor(130, 80), QColor(Qt::darkCyan));
    EXPECT_EQ(img.pixelColor(139, 80), QColor(Qt::red));
    // A percentage from the combo box.
    palette->ComboBox1->setCurrentIndex(palette->ComboBox1->findText(QStringLiteral("300%")));
    palette->ComboBox1Change(palette->ComboBox1->currentIndex());
    EXPECT_EQ(picture_size(), QSize(120, 60));
}

TEST_F(PaletteTest, control_then_edit_restores_the_tool_but_not_delete)
{
    EXPECT_TRUE(palette->Control_Radio->isChecked());
    palette->Shap_But->click();
    EXPECT_TRUE(palette->Edit_Radio->isChecked());
    EXPECT_TRUE(palette->Shap_But->isChecked());
    EXPECT_TRUE(monitor->EditModel1->isChecked());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("EditMode"));

    palette->Control_Radio->click();
    EXPECT_FALSE(palette->Shap_But->isChecked());
    EXPECT_TRUE(monitor->ControlMode->isChecked());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("ControlMode"));
    palette->Edit_Radio->click();
    EXPECT_TRUE(palette->Shap_But->isChecked());
    EXPECT_TRUE(session().palette().tool_active());

    // Delete goes up at once and is never the tool that comes back.
    palette->Del_But->click();
    EXPECT_FALSE(palette->Del_But->isChecked());
    palette->Control_Radio->click();
    palette->Edit_Radio->click();
    EXPECT_TRUE(palette->Shap_But->isChecked());

    // A tool pressed in control mode starts edit mode, which presses the remembered tool again.
    palette->Control_Radio->click();
    palette->Lab_But->click();
    EXPECT_TRUE(palette->Edit_Radio->isChecked());
    EXPECT_TRUE(palette->Shap_But->isChecked());
    EXPECT_FALSE(palette->Lab_But->isChecked());

    // The Monitor window's popup items leave the same state as the radios.
    monitor->ControlMode->trigger();
    EXPECT_TRUE(palette->Control_Radio->isChecked());
    EXPECT_FALSE(palette->Shap_But->isChecked());
    monitor->EditModel1->trigger();
    EXPECT_TRUE(palette->Edit_Radio->isChecked());
    EXPECT_TRUE(palette->Shap_But->isChecked());
}

TEST_F(PaletteTest, the_palette_opens_on_screen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    palette->move(area.right() + 400, area.bottom() + 300);
    palette->show();
    EXPECT_TRUE(area.contains(palette->frameGeometry())) << palette->frameGeometry().x() << ","
                                                         << palette->frameGeometry().y();
    palette->hide();
    palette->move(area.left() + 10, area.top() + 20);
    palette->show();
    EXPECT_EQ(palette->frameGeometry().topLeft(), QPoint(area.left() + 10, area.top() + 20)) << "left where it was";
    EXPECT_EQ(palette->windowTitle(), QStringLiteral("Tool"));
    EXPECT_TRUE(palette->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(PaletteTest, handle_5_dragged_past_the_left_side_gives_width_10)
{
    picture_with_handles();
    // Handle 5 is the middle of the right side: (100, 60).
    move_to({100, 60}, Qt::NoButton);
    EXPECT_EQ(canvas()->cursor().shape(), Qt::SizeHorCursor);
    press({100, 60});
    EXPECT_EQ(monitor->editor().grabbed_handle(), 5);
    move_to({30, 60});
    release({30, 60});
    const rect_s& r = model().pictures().front().rect;
    EXPECT_TRUE(same_rect(r, {60, 50, 70, 70})) << r.left << " " << r.right;
    // Released exactly on the opposite side it keeps one pixel.
    press({70, 60});
    ASSERT_EQ(monitor->editor().grabbed_handle(), 5);
    release({60, 60});
    EXPECT_EQ(rect_width(model().pictures().front().rect), 1);
    // Each stretch starts from the picture as loaded.
    palette->RzToolbarButton4->click();
    EXPECT_EQ(picture_size(), QSize(40, 20));
}

TEST_F(PaletteTest, a_press_3_pixels_outside_a_picture_still_grabs_it)
{
    monitor->show();
    right_click({60, 50});
    load_picture(bitmap_file("plate.bmp", {40, 20}, Qt::darkCyan));
    use_tool(panel_tool::move_picture);
    click_at({56, 55}); // 4 pixels left of it: nothing
    EXPECT_TRUE(model().selected_pictures().empty());
    click_at({57, 55}); // 3 pixels left of it, between handles 1 and 2
    EXPECT_EQ(model().selected_pictures().size(), 1u);
    EXPECT_TRUE(same_rect(model().pictures().front().rect, {60, 50, 100, 70}));
    // Dragged by its inside, it follows the mouse with its handles.
    press({75, 60});
    move_to({95, 90});
    release({95, 90});
    EXPECT_TRUE(same_rect(model().pictures().front().rect, {80, 80, 120, 100}));
    EXPECT_EQ(monitor->editor().handle_client_rects()[0].left, 80 - 3);
}
