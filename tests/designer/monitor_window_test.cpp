// The Monitor window with real widgets: painting, selecting and moving with the mouse, paste of
// mirror controls and what they drive, labels and pictures, keys and popup menus.
#include "monitor_fixture.h"

#include "controls/dovirivbar.h"
#include "controls/grp_btn.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "controls/canvas_rules.h"
#include "designer/mirror_builder.h"
#include "comm/ui/port_combo.h"
#include "pixel_rgb.h"
#include "support/as_user.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <QMenu>
#include <QRadioButton>

using namespace montest;

namespace {

// Counts the pixels whose colour differs from the given one, comparing only the low 24 bits so
// that the alpha byte is ignored. An image with no pixels gives 0.
int count_pixels_not(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                ++n;
    return n;
}

// The colours are written as plain 24-bit RGB with no alpha byte, so they match the masked
// comparison in count_pixels_not.
constexpr QRgb kFace = 0xF0F0F0;
constexpr QRgb kRedRgb = 0xFF0000;
constexpr QRgb kBlueRgb = 0x0000FF;

} // namespace

// ---- painting -------------------------------------------------------------------------------------

TEST_F(MonitorTest, an_empty_panel_is_plain_button_face)
{
    // The window is shown before the panel is grabbed. Each test below that reads pixels does this
    // first.
    monitor->show();
    const QImage img = panel_image();
    ASSERT_FALSE(img.isNull());
    // Zero differing pixels means every pixel of the grabbed panel is the face colour.
    EXPECT_EQ(count_pixels_not(img, kFace), 0);
    // Ties the local face colour to the canvas constant, so the pixel checks in this file follow
    // it if it changes.
    EXPECT_EQ(QColor(kFace), canvas::clBtnFace);
}

TEST_F(MonitorTest, a_selected_picture_has_a_one_pixel_red_frame)
{
    monitor->show();
    // The right click fixes the point where a loaded picture is placed. A 40×30 bitmap at (50, 60)
    // gives the rect {50, 60, 90, 90}, with right = 50 + 40 and bottom = 60 + 30.
    right_click({50, 60});
    load_picture(bitmap_file("plate.bmp", {40, 30}, Qt::blue));
    ASSERT_EQ(model().pictures().size(), 1u);
    EXPECT_TRUE(same_rect(model().pictures().front().rect, {50, 60, 90, 90}));
    // Only with the picture tool does a click on the picture select it.
    use_tool(panel_tool::move_picture);
    click_at({60, 70}); // inside, off the handles
    ASSERT_EQ(model().selected_pictures().size(), 1u);
    // Selecting must not move the picture.
    EXPECT_TRUE(same_rect(model().pictures().front().rect, {50, 60, 90, 90}));

    // Right and bottom are exclusive. Columns 50 and 89 are the picture's outer columns, 49 and 90
    // lie outside it, and 51 and 88 are the bitmap's own blue.
    const QImage img = panel_image();
    // Left and right sides, away from the handles: red on the picture's outer pixels only.
    EXPECT_EQ(rgb_at(img, 49, 66), kFace);
    EXPECT_EQ(rgb_at(img, 50, 66), kRedRgb);
    EXPECT_EQ(rgb_at(img, 51, 66), kBlueRgb);
    EXPECT_EQ(rgb_at(img, 88, 66), kBlueRgb);
    EXPECT_EQ(rgb_at(img, 89, 66), kRedRgb);
    EXPECT_EQ(rgb_at(img, 90, 66), kFace);
    // Top and bottom.
    EXPECT_EQ(rgb_at(img, 60, 60), kRedRgb);
    // Row 61 is the first inner row and row 89 the last one, so only rows 60 and 89 carry the
    // frame.
    EXPECT_EQ(rgb_at(img, 60, 61), kBlueRgb);
    EXPECT_EQ(rgb_at(img, 60, 89), kRedRgb);
    EXPECT_EQ(rgb_at(img, 60, 90), kFace);

    // Clicking beside it takes the frame away.
    click_at({300, 300});
    // A click on empty background with the picture tool clears the picture selection.
    EXPECT_TRUE(model().selected_pictures().empty());
    // Once deselected, the outer column shows the bitmap's blue again. So the frame was painted
    // over the picture's own pixels, not beside them.
    EXPECT_EQ(rgb_at(panel_image(), 50, 66), kBlueRgb);
}

// ---- labels and pictures -----------------------------------------------------------------------------

TEST_F(MonitorTest, the_caption_names_the_last_action_and_a_label_bitmap_is_its_text_plus_10)
{
    monitor->show();
    // The right click sets where the new label is placed: (30, 40).
    right_click({30, 40});
    monitor->AddLabel1->trigger();
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("AddLabel_Mode"));
    ASSERT_EQ(model().labels().size(), 1u);
    const int32_t id = model().labels().front().id;
    TBrixEdit* edit = monitor->label_edit(id);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The fresh edit box sits at the right-click point, 60×18 and without a frame.
    EXPECT_EQ(edit->geometry(), QRect(30, 40, 60, 18));
    EXPECT_FALSE(edit->hasFrame());
    // Enter in the empty box leaves it open.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("Main out"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    const panel_label_s& label = model().labels().front();
    // The expected size comes from the same measure over the shell's label texts, so the check
    // follows the font in use rather than fixed numbers.
    const QSize text = FontLabelMeasure(shell.label_texts).text_size(label.look, "Main out");
    // The bitmap is the text plus 10 in each direction. Since the text is drawn at (5, 5), that
    // leaves a 5-pixel margin on every side.
    EXPECT_EQ(label.bitmap, QSize(text.width() + 10, text.height() + 10));
    EXPECT_TRUE(same_rect(label.rect, rect_at({30, 40}, label.bitmap)));
    // The text is drawn at (5, 5) in black on the panel.
    const QImage img = panel_image();
    // Counts dark pixels inside the text's area. Requiring more than 10 checks that text is there
    // without depending on exact glyph shapes.
    int dark = 0;
    for (int y = 40 + 5; y < 40 + 5 + text.height(); ++y)
        for (int x = 30 + 5; x < 30 + 5 + text.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    // Row 40 is the label's top margin, which lies above the text at y 45, so across the whole
    // bitmap width it must stay face colour.
    for (int x = 30; x < 30 + label.bitmap.width(); ++x)
        EXPECT_EQ(rgb_at(img, x, 40), kFace) << "the top margin stays clear at x " << x;

    // The file chooser is replaced by one returning an empty path. LoadPicture2 still sets the
    // caption but must add no picture.
    monitor->choose_picture_file = [] { return QString(); }; // the dialog cancelled
    monitor->LoadPicture2->trigger();
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("LoadPicture"));
    EXPECT_TRUE(model().pictures().empty());
    // The caption becomes the file's name including its space, with no directory part.
    load_picture(bitmap_file("knob plate.bmp", {20, 10}, Qt::green));
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("knob plate.bmp"));
    ASSERT_EQ(model().pictures().size(), 1u);
}

// Escape ends the typing of a label: a new label left empty goes (no empty box stays on the
// panel), a label with its text is drawn again as it was.
TEST_F(MonitorTest, escape_in_a_label_box_removes_an_empty_label_and_keeps_a_typed_one)
{
    monitor->show();
    right_click({30, 40});
    monitor->AddLabel1->trigger();
    ASSERT_EQ(model().labels().size(), 1u);
    TBrixEdit* edit = monitor->label_edit(model().labels().front().id);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    // Runs any pending deleteLater deletions, so an edit box scheduled for deletion is gone before
    // findChildren looks for visible ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model().labels().empty()) << "the empty label went";
    EXPECT_FALSE(monitor->editor().label_pending());
    // Any edit box still alive must be hidden.
    for (TBrixEdit* e : monitor->findChildren<TBrixEdit*>())
        EXPECT_FALSE(e->isVisible()) << "no empty box stays";

    // Second round: the same steps, but with text typed before Escape.
    right_click({30, 40});
    monitor->AddLabel1->trigger();
    const int32_t id = model().labels().front().id;
    QTest::keyClicks(monitor->label_edit(id), QStringLiteral("Gain"));
    // Escape with text keeps the label, hides its box and stores the typed text.
    QTest::keyClick(monitor->label_edit(id), Qt::Key_Escape);
    ASSERT_NE(model().label(id), nullptr);
    EXPECT_FALSE(monitor->label_edit(id)->isVisible());
    EXPECT_EQ(model().label(id)->text, QByteArray("Gain"));
    EXPECT_FALSE(monitor->editor().label_pending());
}

TEST_F(MonitorTest, a_file_that_is_no_picture_is_refused_with_a_message)
{
    // The file has a .bmp name but plain text contents, so it cannot be read as a picture.
    const QString path = files.filePath(QStringLiteral("notes.bmp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a bitmap");
    f.close();
    load_picture(path);
    EXPECT_TRUE(model().pictures().empty());
    // The boxes recorder must hold exactly one message box, captioned Error, whose text contains
    // the failing path.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.calls[0].text.contains(path));
}

TEST_F(MonitorTest, the_label_popup_edits_and_deletes_the_label_under_the_right_click)
{
    monitor->show();
    // With the add-label tool, a left click starts a label at that point.
    use_tool(panel_tool::add_label);
    click_at({40, 40});
    const int32_t id = model().labels().front().id;
    QTest::keyClicks(monitor->label_edit(id), QStringLiteral("Gain"));
    QTest::keyClick(monitor->label_edit(id), Qt::Key_Return);
    const rect_s r = model().label(id)->rect;

    // A right click on the label chooses the label menu; "Edit" opens its box one pixel inside.
    right_click({r.left + 2, r.top + 2});
    // popup() reports which menu the last right click chose.
    EXPECT_EQ(monitor->editor().popup(), panel_popup::label_menu);
    monitor->Edit1->trigger();
    TBrixEdit* edit = monitor->label_edit(id);
    EXPECT_TRUE(edit->isVisible());
    // The re-edit box is inset one pixel on every side, which is why the width and height are each
    // reduced by 2.
    EXPECT_EQ(edit->geometry(), QRect(r.left + 1, r.top + 1, rect_width(r) - 2, rect_height(r) - 2));
    // While the label is edited, the label menu's Delete deletes nothing.
    use_tool(panel_tool::select);
    // With the select tool, a click inside the label selects it. The edit box opened above is
    // still visible.
    click_at({r.left + 2, r.top + 2});
    ASSERT_TRUE(model().label_selected(id));
    // Delete is refused while the label's box is open, so the label stays.
    monitor->Delete1->trigger();
    EXPECT_NE(model().label(id), nullptr);
    // Enter commits the edit, after which the same Delete action removes the selected label.
    QTest::keyClick(edit, Qt::Key_Return);
    monitor->Delete1->trigger();
    EXPECT_EQ(model().label(id), nullptr);
    // A right click on the background chooses the window's menu.
    right_click({300, 300});
    EXPECT_EQ(monitor->editor().popup(), panel_popup::window_menu);
}

// ---- selecting and moving with the mouse ---------------------------------------------------------------

TEST_F(MonitorTest, a_band_selects_the_same_backwards_and_not_what_it_only_touches)
{
    // Provides the T_Eq table and module so that rows 1 and 2 can be copied and pasted as
    // controls.
    home.table(QStringLiteral("T_Eq"), kEqTable);
    make_module(QStringLiteral("T_Eq"));
    monitor->show();
    // Copy then paste places one control per copied row; at(0) takes the single widget placed.
    copy_row(1);
    QWidget* a = paste_at({40, 40}).at(0);
    copy_row(2);
    QWidget* b = paste_at({200, 40}).at(0);
    // Selection is checked in the model, so the widgets are mapped to their model ids.
    const panel_control_id ida = monitor->control_id(a), idb = monitor->control_id(b);
    use_tool(panel_tool::select);

    // Drawn from the lower right to the upper left over b.
    drag({b->x() + b->width() + 10, b->y() + b->height() + 10}, {b->x() + 5, b->y() + 5});
    EXPECT_TRUE(model().object_selected(idb));
    EXPECT_FALSE(model().object_selected(ida));
    // The selected control's frame is one pixel outside it.
    const QImage img = panel_image();
    // The frame lies one pixel outside the widget: column x − 1 on the left and column x + width,
    // the first column past the widget, on the right.
    EXPECT_EQ(rgb_at(img, b->x() - 1, b->y() + 10), kRedRgb);
    EXPECT_EQ(rgb_at(img, b->x() + b->width(), b->y() + 10), kRedRgb);

    click_at({400, 300}); // the next press on the background clears the selection
    EXPECT_TRUE(model().selected_objects().empty());
    // A band whose left side lies exactly on a's right side selects nothing.
    const int right = a->x() + a->width();
    drag({right, a->y() - 10}, {right + 30, a->y() + a->height() + 10});
    EXPECT_TRUE(model().selected_objects().empty());
    // One pixel further in, it does.
    drag({right - 1, a->y() - 10}, {right + 30, a->y() + a->height() + 10});
    EXPECT_TRUE(model().object_selected(ida));
}

TEST_F(MonitorTest, a_control_dragged_past_the_left_and_top_ends_one_pixel_inside)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    make_module(QStringLiteral("T_Eq"));
    monitor->show();
    copy_row(1);
    QWidget* knob = paste_at({30, 80}).at(0);
    const panel_control_id id = monitor->control_id(knob);
    // Dragging a control needs edit mode.
    session().set_edit_mode();
    use_tool(panel_tool::select);

    // The events go to the knob widget itself in its local coordinates, with the press 10 pixels
    // in from its top-left.
    send_mouse(knob, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(model().object_selected(id));
    // Moving from local (10, 10) to (30, 15) shifts the knob by (20, 5), from (30, 80) to (50,
    // 85).
    send_mouse(knob, QEvent::MouseMove, 30, 15, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(knob->pos(), QPoint(50, 85)) << "the control follows the mouse";
    // While the drag lasts, the knob may go past the left edge unclamped.
    send_mouse(knob, QEvent::MouseMove, -100, -200, Qt::NoButton, Qt::LeftButton);
    EXPECT_LT(knob->x(), 0);
    // Release clamps both axes to 1, and the model rect below agrees with the widget.
    send_mouse(knob, QEvent::MouseButtonRelease, -100, -200, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(knob->pos(), QPoint(1, 1));
    const panel_object_s* o = model().object(id);
    EXPECT_EQ(o->rect.left, 1);
    EXPECT_EQ(o->rect.top, 1);
    EXPECT_EQ(rect_width(o->rect), knob->width());
}

TEST_F(MonitorTest, keys_copy_paste_and_delete_but_not_while_a_text_box_has_the_focus)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    make_module(QStringLiteral("T_Eq"));
    monitor->show();
    copy_row(1);
    QWidget* knob = paste_at({40, 40}).at(0);
    use_tool(panel_tool::select);
    // A press and release on the knob selects it as the single selected object.
    send_mouse(knob, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    send_mouse(knob, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(model().selected_objects().size(), 1u);

    // Typed into a label's box, the letters and Delete are text.
    right_click({200, 200});
    monitor->AddLabel1->trigger();
    TBrixEdit* edit = monitor->label_edit(model().labels().front().id);
    // Sent to the label's edit box, C, V and Delete are plain text input. Delete with the cursor
    // at the end removes nothing, which leaves "cv".
    key(Qt::Key_C, edit);
    key(Qt::Key_V, edit);
    key(Qt::Key_Delete, edit);
    // The clipboard stays empty and the knob stays placed while the box has focus.
    EXPECT_TRUE(control_clipboard.empty());
    EXPECT_EQ(monitor->placed_controls().size(), 1u);
    EXPECT_EQ(edit->text(), QStringLiteral("cv"));
    // Enter commits the label, so the canvas can take the keys again.
    QTest::keyClick(edit, Qt::Key_Return);

    // Focus goes back to the canvas so the following keys reach the panel.
    canvas()->setFocus();
    // C copies the selected knob as one clipboard entry holding its row and class name.
    key(Qt::Key_C);
    ASSERT_EQ(control_clipboard.size(), 1u);
    EXPECT_EQ(control_clipboard[0].row, 1);
    EXPECT_EQ(control_clipboard[0].class_name, QByteArray("TBMPKnob"));
    key(Qt::Key_C); // twice: copied twice
    EXPECT_EQ(control_clipboard.size(), 2u);
    // Drops the duplicate so the paste below places exactly one control.
    control_clipboard.pop_back();
    // The right click sets the paste point to (150, 40).
    right_click({150, 40});
    key(Qt::Key_V);
    ASSERT_EQ(monitor->placed_controls().size(), 2u);
    EXPECT_EQ(monitor->placed_controls()[1]->pos(), QPoint(150, 40));
    // Paste consumes the clipboard.
    EXPECT_TRUE(control_clipboard.empty());

    // Delete removes the knob that is still selected, not the newly pasted one.
    key(Qt::Key_Delete);
    EXPECT_EQ(monitor->placed_controls().size(), 1u) << "the selected knob went";
    // The shell's mirrors for row 1 drop to one, matching the single placed control.
    EXPECT_EQ(shell.controls.mirrors(1).size(), 1u);
    EXPECT_EQ(monitor->placed_controls()[0]->pos(), QPoint(150, 40));
}

TEST_F(MonitorTest, with_the_design_locked_a_press_on_a_control_shows_the_lock_and_labels_are_not_reedited)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    make_module(QStringLiteral("T_Eq"));
    monitor->show();
    copy_row(1);
    QWidget* knob = paste_at({40, 40}).at(0);
    use_tool(panel_tool::add_label);
    click_at({200, 100});
    const int32_t id = model().labels().front().id;
    QTest::keyClicks(monitor->label_edit(id), QStringLiteral("Locked"));
    QTest::keyClick(monitor->label_edit(id), Qt::Key_Return);
    use_tool(panel_tool::select);
    // In control mode, an unlocked knob accepts user drags.
    palette->Control_Radio->click();
    ASSERT_TRUE(static_cast<TBMPKnob*>(knob)->AllowUserDrag());

    ctx.locked = 1;
    // Switching to edit mode and back applies control mode again, now with the lock set.
    palette->Edit_Radio->click();
    palette->Control_Radio->click();
    EXPECT_FALSE(static_cast<TBMPKnob*>(knob)->AllowUserDrag()) << "locked: inert in control mode too";
    // Clears earlier message boxes so that only the press's message is counted.
    boxes.calls.clear();
    send_mouse(knob, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    send_mouse(knob, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
    // One press and release gives exactly one Error box with the Stop icon and the freeze text.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("System is Freeze!!Please enter password to unfreeze"));
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);

    const rect_s r = model().label(id)->rect;
    // While locked, a double click inside the label does not open its box. Once unlocked, the same
    // double click does.
    send_mouse(canvas(), QEvent::MouseButtonDblClick, r.left + 2, r.top + 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(monitor->label_edit(id)->isVisible());
    ctx.locked = 0;
    send_mouse(canvas(), QEvent::MouseButtonDblClick, r.left + 2, r.top + 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(monitor->label_edit(id)->isVisible());
}

// ---- the port combo -------------------------------------------------------------------------------

// The serial port changes only by an explicit choice: the Monitor window's port combo never
// takes the focus when the window opens or by Tab, and the wheel and the stepping keys do not
// change a port combo whose list is closed (the main window's and the connect window's, fixed
// lists, too).
TEST_F(MonitorTest, a_port_combo_changes_only_by_an_explicit_choice)
{
    const QStringList ports = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    // The combo gets three ports, and ttyS1 is made current without emitting a choice.
    monitor->link_port_items(ports);
    monitor->link_port_chosen(QStringLiteral("/dev/ttyS1"));
    QStringList chosen;
    // Collects every port_chosen emission. It must stay empty until the explicit pick at the end.
    QObject::connect(monitor.get(), &TImageForm::port_chosen, [&chosen](const QString& p) { chosen << p; });
    monitor->show();
    // Makes the window active so that focusWidget reports focus within it.
    QApplication::setActiveWindow(monitor.get());
    QApplication::processEvents();
    QComboBox* combo = monitor->RzComboBox1;
    // For an editable combo, focus sits on its line edit, so both count as the combo having focus.
    const auto on_combo = [combo] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == combo || f == combo->lineEdit());
    };
    EXPECT_FALSE(on_combo()) << "the window opened with the focus on the port combo";
    // Twelve Tabs walk the focus chain, and no step may land on the port combo.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(monitor.get(), Qt::Key_Tab);
        EXPECT_FALSE(on_combo()) << "Tab " << i;
    }
    // Enter finishes a label: the focus does not pass to the port combo.
    right_click({30, 40});
    monitor->AddLabel1->trigger();
    ASSERT_EQ(model().labels().size(), 1u);
    TBrixEdit* edit = monitor->label_edit(model().labels().front().id);
    ASSERT_NE(edit, nullptr);
    // The edit box is focused explicitly before typing, since the Enter below must not hand focus
    // on to the combo.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Out"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(on_combo()) << "Enter finished a label";

    // A plain combo with a fixed list stands for the main and connect windows' combos, after
    // keep_port_choice_explicit is applied to it.
    QComboBox fixed;
    fixed.addItems(ports);
    fixed.setCurrentIndex(1);
    keep_port_choice_explicit(&fixed);
    int fixed_activated = 0;
    // Counts activated signals, which must stay at zero for every case below.
    QObject::connect(&fixed, &QComboBox::activated, [&fixed_activated] { ++fixed_activated; });
    struct Case {
        const char* what;
        std::function<void(QComboBox*)> send;
    };
    // Builds a sender that delivers only a KeyPress, to the line edit when the combo is editable
    // and to the combo otherwise.
    const auto key = [](Qt::Key k, const QString& text = {}) {
        return [k, text](QComboBox* c) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QApplication::sendEvent(c->lineEdit() ? static_cast<QWidget*>(c->lineEdit()) : c, &press);
        };
    };
    const Case cases[] = {
        {"Down", key(Qt::Key_Down)},
        {"Up", key(Qt::Key_Up)},
        {"Page Down", key(Qt::Key_PageDown)},
        {"End", key(Qt::Key_End)},
        {"Home", key(Qt::Key_Home)},
        {"the wheel down",
         [](QComboBox* c) {
             // One wheel notch down: an angle delta of −120 on the vertical axis. The case below
             // uses +120 for up.
             QWheelEvent wheel(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(c, &wheel);
         }},
        {"the wheel up",
         [](QComboBox* c) {
             QWheelEvent wheel(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(c, &wheel);
         }},
    };
    // Each case goes to both combos, and each must keep ttyS1 as its current item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send(combo);
        EXPECT_EQ(combo->currentText(), QStringLiteral("/dev/ttyS1"));
        c.send(&fixed);
        EXPECT_EQ(fixed.currentText(), QStringLiteral("/dev/ttyS1"));
    }
    // Every item starts with "/", so a keyboard search by that character would find a match if the
    // combo allowed it.
    key(Qt::Key_U, QStringLiteral("/"))(&fixed); // a letter jumps in a fixed list
    EXPECT_EQ(fixed.currentText(), QStringLiteral("/dev/ttyS1"));
    // No port_chosen was emitted. The failure message lists any that were.
    EXPECT_TRUE(chosen.isEmpty()) << chosen.join(' ').toStdString();
    EXPECT_EQ(fixed_activated, 0);
    // Chosen from the list, the port is taken.
    ASSERT_TRUE(as_user::pick_by_click(combo, 2));
    EXPECT_EQ(chosen.value(0), QStringLiteral("/dev/ttyUSB0"));
}
