// The design window as a real widget (offscreen): a module dragged from the palette onto
// the canvas, two modules wired with the mouse, the popup menus and the painted result.
#include "design_fixture.h"

#include "admin/ath_state.h"
#include "app/design_windows.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace design_test;

namespace {

// Each test gets a fresh palette tree bound to the fixture's library and a single-design window
// opened for a designer. TearDown undoes this in reverse: the window is closed first, then the
// palette is deleted.
class FormTest : public DesignTest {
protected:
    // A reference to the shell's own window slot, so the palette created in SetUp is placed where
    // the shell looks for it. Resetting it to nullptr in TearDown empties that slot again.
    TTreeForm*& TreeForm = shell.windows.TreeForm;

    void SetUp() override
    {
        DesignTest::SetUp();
        // The palette, the services and the user's rights are all set before new_dsp_window runs,
        // so the window opens against them.
        TreeForm = new TTreeForm;
        TreeForm->set_library(&library);
        shell.design_services_in_use = &services;
        // A designer: the design window and the palette show only for a user who may modify designs.
        shell.session.logged_user.rights = kDesignerRights;
        // The window must land in the single-design slot. Waiting for exposure makes sure that
        // mouse events and grabs reach a window that is really shown.
        form = new_dsp_window(shell, true);
        ASSERT_EQ(shell.design_windows.slot(kSingleDesignSlot), form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    void TearDown() override
    {
        // The window is closed before the palette is deleted, the reverse of the order in SetUp.
        close_dsp_window(shell);
        delete TreeForm;
        TreeForm = nullptr;
        DesignTest::TearDown();
    }

    // The palette entry of a catalogue name.
    QTreeWidgetItem* palette_item(const QString& name) const
    {
        // A depth-first walk over every item of the palette tree, matching the text of column 0.
        // With duplicate names the first match is returned, and nullptr when no item matches.
        for (QTreeWidgetItemIterator it(TreeForm->DSP_RTView); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }

    // Drags a palette entry onto the canvas at a client point, as the drag system delivers it.
    void drag_from_palette(const QString& name, QPoint at)
    {
        // The fatal asserts here return from this helper only. The calling test goes on, and a
        // missing module shows up in its own count checks.
        QTreeWidgetItem* item = palette_item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTreeWidget* view = TreeForm->DSP_RTView;
        // The index is rebuilt in column 0 from the item's row and parent, so the MIME data is the
        // data the view itself would give a drag of that row.
        const QModelIndex index = view->model()->index(view->indexFromItem(item).row(), 0,
                                                       view->indexFromItem(item).parent());
        // No QDrag takes ownership of the MIME data, so the unique_ptr holds it until all three
        // events have been delivered.
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({index}));
        ASSERT_NE(mime, nullptr);
        // Enter, move and drop are sent straight to the form in the order the drag system uses,
        // without a real drag loop. Only the enter event's acceptance is checked; whether the drop
        // took effect is left to the module counts.
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &drop);
    }

    // A client point 3 pixels inside the module's right edge, on pin row `row`. Rows are 10 pixels
    // apart and +5 puts the point in the middle of a row; the scroll offset is subtracted. For
    // example, with scroll 0 and row 0, the point is (x + width - 3, y + 5).
    QPoint right_strip(const dsp_node_s* m, int row) const
    {
        return {m->x + m->width - 3 - form->editor().scroll_x, m->y + row * 10 + 5 - form->editor().scroll_y};
    }
    // The same point mirrored to 3 pixels inside the left edge, where the input pins are.
    QPoint left_strip(const dsp_node_s* m, int row) const
    {
        return {m->x + 3 - form->editor().scroll_x, m->y + row * 10 + 5 - form->editor().scroll_y};
    }

    // Set by SetUp from new_dsp_window and released through close_dsp_window, not deleted here.
    TDSPDForm* form = nullptr;
};

} // namespace

TEST_F(FormTest, WindowHasItsControlsAndCaption)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DSP Design Window"));
    EXPECT_EQ(form->SB_h->maximum(), 2500);
    EXPECT_EQ(form->SB_v->maximum(), 2000);
    EXPECT_EQ(form->SB_h->objectName(), QStringLiteral("SB_h"));
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("PM_mode")), form->PM_mode);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Edit"));
    EXPECT_EQ(form->Wire1->text(), QStringLiteral("Wire"));
    EXPECT_TRUE(form->Edit1->isChecked());
    EXPECT_EQ(form->Delete1->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(form->Properity1->isVisible());
    EXPECT_EQ(editor_kind, document_kind::single_design);
    EXPECT_TRUE(TreeForm->DSP_RTView->isVisibleTo(TreeForm));
    // The palette has been filled from the library, so catalogue names such as "Invert" can be
    // dragged.
    EXPECT_NE(palette_item(QStringLiteral("Invert")), nullptr);
    // An empty EDIT canvas: the pale blue background.
    EXPECT_EQ(form->background_image().pixelColor(form->width() - 30, 5).rgb() & 0xFFFFFF,
              QColor(225, 240, 255).rgb() & 0xFFFFFF);
}

TEST_F(FormTest, ModulesDraggedFromThePaletteAreWiredWithTheMouse)
{
    // The window is not scrolled, so each drop point becomes the new module's top-left, as the
    // checks on `in` show (40, 30).
    drag_from_palette(QStringLiteral("Input module"), {40, 30});
    drag_from_palette(QStringLiteral("Output module"), {400, 30});
    drag_from_palette(QStringLiteral("Invert"), {200, 200});
    DspDesign& d = form->design();
    ASSERT_EQ(d.module_count(), 3);
    dsp_node_s* in = d.end_module(end_input);
    dsp_node_s* out = d.end_module(end_output);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->x, 40);
    EXPECT_EQ(in->y, 30);
    EXPECT_EQ(parameter_table.size(), 2u + 1u + 1u); // Input_elem 2, Output_elem 1, Invert_elem 1

    // A second Input module is refused.
    drag_from_palette(QStringLiteral("Input module"), {40, 300});
    // The refusal goes through the recorded message boxes, and the module count stays at 3.
    EXPECT_TRUE(boxes.saw(QStringLiteral("Only 1 input module is allowed")));
    EXPECT_EQ(d.module_count(), 3);

    // Right click on empty canvas offers the mode menu; choose "Wire".
    QTest::mouseClick(form, Qt::RightButton, Qt::NoModifier, QPoint(600, 400));
    // The point (600, 400) lies clear of the three modules placed above, so the right click
    // reaches empty canvas.
    ASSERT_EQ(form->current_popup(), form->PM_mode);
    // The menu is hidden and its Wire action triggered directly, which has the same effect as
    // picking the item.
    form->PM_mode->hide();
    form->Wire1->trigger();
    EXPECT_EQ(d.mode(), edit_mode::wire);
    EXPECT_TRUE(form->Wire1->isChecked());
    EXPECT_FALSE(form->Edit1->isChecked());

    // Press on the Input module's first output, drag to the Output module's first input.
    const QPoint from = right_strip(in, 0), to = left_strip(out, 0);
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, from);
    // The stop at the midpoint gives the editor one move event between press and release, as a
    // real drag would.
    QTest::mouseMove(form, (from + to) / 2);
    QTest::mouseMove(form, to);
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, to);
    // The wire exists once the button is released over the target pin. The status texts then
    // report the new line and the modified design.
    ASSERT_EQ(d.wire_count(), 1);
    EXPECT_EQ(out->inputs[0].wire->source, in);
    EXPECT_EQ(out->inputs[0].wire->active, 1);
    EXPECT_EQ(MSGForm->SzSP_resource->text(), QStringLiteral("DSP: 17.6%   Line: 1/512"));
    EXPECT_EQ(MSGForm->SzSP_modify->text(), QStringLiteral("Modified"));

    // The active wire is drawn black on the green WIRE background.
    const dsp_wire_s* w = out->inputs[0].wire;
    // Pixels are compared after masking off alpha. Black therefore compares as 0.
    const QImage bg = form->background_image();
    // The sample point is the midpoint between the wire's recorded start and end.
    const QPoint mid((w->start_x + w->end_x) / 2, (w->start_y + w->end_y) / 2);
    EXPECT_EQ(bg.pixelColor(mid).rgb() & 0xFFFFFF, 0u);

    // Hovering the wire shows it; Delete removes it.
    QTest::mouseMove(form, mid);
    // Hovering alone marks the wire. The Delete key then acts on that hovered wire, and the
    // resource line goes back to 0/512.
    EXPECT_EQ(form->editor().hovered_wire(), w);
    QTest::keyClick(form, Qt::Key_Delete);
    EXPECT_EQ(d.wire_count(), 0);
    EXPECT_EQ(MSGForm->SzSP_resource->text(), QStringLiteral("DSP: 0.0%   Line: 0/512"));
}

TEST_F(FormTest, PopupDeleteOnAModuleDeletesIt)
{
    drag_from_palette(QStringLiteral("Invert"), {100, 100});
    DspDesign& d = form->design();
    ASSERT_EQ(d.module_count(), 1);
    dsp_node_s* m = d.modules().front();
    const QPoint body(m->x + m->width / 2, m->y + m->height / 2);
    // A right click on the module body both selects the module and opens the node popup instead of
    // the mode menu.
    QTest::mouseClick(form, Qt::RightButton, Qt::NoModifier, body);
    ASSERT_EQ(form->current_popup(), form->PM_node);
    form->PM_node->hide();
    EXPECT_TRUE(m->selected);
    // Deleting the module also removes its parameter rows, leaving the table empty.
    form->Delete1->trigger();
    EXPECT_EQ(d.module_count(), 0);
    EXPECT_TRUE(parameter_table.empty());
}

TEST_F(FormTest, DraggingAModuleMovesItAndScrollBarsScrollTheCanvas)
{
    drag_from_palette(QStringLiteral("Invert"), {100, 100});
    DspDesign& d = form->design();
    dsp_node_s* m = d.modules().front();
    const QPoint body(m->x + m->width / 2, m->y + m->height / 2);
    // Pressing on the body and moving by (30, 20) shifts the module from (100, 100) to (130, 120).
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, body);
    QTest::mouseMove(form, body + QPoint(30, 20));
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, body + QPoint(30, 20));
    EXPECT_EQ(m->x, 130);
    EXPECT_EQ(m->y, 120);
    // Setting the scroll bar feeds the editor's scroll_x. The click below therefore has to
    // subtract 100 to hit the module at its drawn position.
    form->SB_h->setValue(100);
    EXPECT_EQ(form->editor().scroll_x, 100);
    // The module is drawn at its canvas position minus the scroll offset.
    QTest::mouseClick(form, Qt::LeftButton, Qt::NoModifier, QPoint(m->x - 100 + m->width / 2, m->y + 5));
    EXPECT_TRUE(m->selected);
    EXPECT_EQ(form->editor().selected_modules().size(), 1u);
}

TEST_F(FormTest, DoubleClickShowsTheModuleWindow)
{
    std::vector<dsp_node_s*> shown;
    // The services' show hook records each module whose window is asked for, instead of opening
    // one.
    services.show = [&shown](dsp_node_s* m) { shown.push_back(m); };
    drag_from_palette(QStringLiteral("Invert"), {100, 100});
    dsp_node_s* m = form->design().modules().front();
    const QPoint body(m->x + m->width / 2, m->y + m->height / 2);
    // As the window system delivers it: press, release, double click, release.
    auto double_click = [this](QPoint p) {
        // A click followed by a double click and an extra release, the order the window system
        // delivers for one double click.
        QTest::mouseClick(form, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(form, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, p);
    };
    // A double click on empty canvas shows no module window.
    double_click(QPoint(600, 400)); // empty canvas
    EXPECT_TRUE(shown.empty());
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, body);
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, body);
    // The double click on the module asks for its window once. The move that follows, made with
    // the button still down, leaves x at 100.
    QTest::mouseDClick(form, Qt::LeftButton, Qt::NoModifier, body);
    QTest::mouseMove(form, body + QPoint(40, 0)); // ignored until the button is released
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, body + QPoint(40, 0));
    EXPECT_EQ(shown, std::vector<dsp_node_s*>{m});
    EXPECT_EQ(m->x, 100);
}

TEST_F(FormTest, TheDragTimerScrollsTheCanvasAndItsScrollBar)
{
    drag_from_palette(QStringLiteral("Invert"), {100, 100});
    DspDesign& d = form->design();
    dsp_node_s* m = d.modules().front();
    const QPoint body(m->x + m->width / 2, m->y + m->height / 2);
    // The press starts a module drag, so the edge check below applies to that drag.
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, body);
    // Below the edge zone (window height - scroll bar - 30; the window is 27 taller than
    // its client area).
    const int zone = form->height() + TDSPDForm::kFrameHeight - 16 - 30;
    // A move 10 pixels past the edge zone turns the drag timer on.
    QTest::mouseMove(form, QPoint(body.x(), zone + 10));
    ASSERT_TRUE(form->Tm_drag->enabled());
    const int y = m->y;
    // tick() runs one timer step without waiting. That step scrolls the canvas by 10, keeps the
    // vertical scroll bar in step, and moves the dragged module by the same 10.
    form->Tm_drag->tick();
    EXPECT_EQ(form->editor().scroll_y, 10);
    EXPECT_EQ(form->SB_v->value(), 10);
    EXPECT_EQ(m->y, y + 10);
    // Releasing the button ends the drag and stops the timer.
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, QPoint(body.x(), zone + 10));
    EXPECT_FALSE(form->Tm_drag->enabled());
}

TEST_F(FormTest, ALockedDesignRefusesDropsPressesAndKeys)
{
    // With the design locked, a drop, a left press and the Delete key each produce one "Design is
    // locked" box with an empty caption, hence 3. The drop adds no module.
    ctx.locked = 1;
    drag_from_palette(QStringLiteral("Invert"), {100, 100});
    EXPECT_EQ(form->design().module_count(), 0);
    QTest::mouseClick(form, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::keyClick(form, Qt::Key_Delete);
    int locked = 0;
    for (const auto& c : boxes.calls)
        locked += c.text == QStringLiteral("Design is locked") && c.caption.isEmpty();
    EXPECT_EQ(locked, 3);
}

TEST_F(FormTest, ADesignBuiltElsewhereIsShownInItsMode)
{
    // A design built apart from the window, with two modules, one wire and the wire mode set, so
    // that replace_design has to carry all of them onto the form.
    auto built = std::make_unique<DspDesign>(env());
    dsp_node_s* in = built->add_module(kInput, {}, true, (66u << 16), 20, 20);
    dsp_node_s* out = built->add_module(kOutput, {}, true, (67u << 16), 300, 20);
    ASSERT_NE(built->connect(in, 0, out, 0), nullptr);
    built->set_mode(edit_mode::wire);
    // replace_design hands back the design it replaces, here the window's empty one. The mode
    // actions follow the new design's mode.
    std::unique_ptr<DspDesign> old = form->replace_design(std::move(built));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->module_count(), 0);
    EXPECT_EQ(form->module_count(), 2);
    EXPECT_TRUE(form->Wire1->isChecked());
    EXPECT_FALSE(form->Edit1->isChecked());
    // The wire is on the canvas (inactive until the design is checked: grey).
    const dsp_wire_s* w = out->inputs[0].wire;
    // The wire's midpoint is grey before the design is checked. After design_changed(0) the same
    // pixel is black.
    const QPoint mid((w->start_x + w->end_x) / 2, (w->start_y + w->end_y) / 2);
    EXPECT_EQ(form->background_image().pixelColor(mid), QColor(187, 187, 187));
    form->design_changed(0);
    EXPECT_EQ(form->background_image().pixelColor(mid), QColor(Qt::black));
}

// Changes made while the window is hidden (a module dropped, the mode switched) show both
// in the kept background and in the painted window once it is shown again.
TEST_F(FormTest, AHiddenWindowShowsWhatChangedWhileHidden)
{
    // The drop and the mode switch both happen while the window is hidden.
    form->hide();
    drag_from_palette(QStringLiteral("Input module"), {40, 30});
    ASSERT_EQ(form->module_count(), 1);
    form->Wire1Click();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const dsp_node_s* m = form->design().modules().front();
    // A point inside the module body just right of its pin strip and 4 pixels above its bottom
    // edge, less the scroll offset.
    const QPoint body(m->x + kPinStrip + 2 - form->editor().scroll_x, m->y + m->height - 4 - form->editor().scroll_y);
    // The corner point 30 pixels in from the right edge at the top is clear of the module, so it
    // shows the WIRE background.
    const QPoint corner(form->width() - 30, 5);
    const QImage painted = form->grab().toImage();
    // The kept background image and a fresh grab of the shown window have to agree at both points.
    for (const QImage& picture : {form->background_image(), painted}) {
        EXPECT_EQ(picture.pixelColor(body).rgb(), QColor(117, 172, 255).rgb());
        EXPECT_EQ(picture.pixelColor(corner).rgb(), QColor(209, 255, 187).rgb());
    }
}
