// A BRIX system in the running program: the BRIX New command (reached only through its action),
// the Machine Deployment window with its tiles, links and refusals, a design window per unit
// (its caption, one window and one Window-menu entry however often its tile is double-clicked),
// units that share the parameter table, a .brx saved and opened again with every unit's
// modules, wires and positions (and the same bytes when saved again), a BRIX system that goes
// through another preset slot and comes back, the store window's refusal, a tile dropped
// from the palette or dragged marking the system modified, so that New and Open ask, and a tile
// saved beyond the window's opening size that opens where it was saved, the window scrolling
// to it.
#include "app_fixture.h"
#include "app/msg_form.h"
#include "design_view.h"
#include "support/file_bytes.h"
#include "support/gallery.h"
#include "support/pump.h"

#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "core/doc/brix_document.h"
#include "core/doc/document_commands.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "dsp/ui/md_form.h"
#include "support/module_type_ids.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>

namespace {

struct unit_view_s {
    std::vector<placed_s> modules;
    std::vector<wired_s> wires;
    QPoint tile;
    bool operator==(const unit_view_s&) const = default;
};

unit_view_s view_of(const TMDForm& md, int n)
{
    unit_view_s v;
    v.tile = md.layout().tile_position(n);
    const TDSPDForm* w = md.unit_window(n);
    if (!w)
        return v;
    for (const dsp_node_s* m : w->design().modules())
        v.modules.push_back({m->type ? m->type->type_id : -1, m->x, m->y});
    for (const dsp_wire_s* wire : w->design().wires())
        v.wires.push_back({wire->source->type->type_id, int32_t(wire->source_output),
                           wire->destination->type->type_id, int32_t(wire->destination_input)});
    std::sort(v.modules.begin(), v.modules.end());
    std::sort(v.wires.begin(), v.wires.end());
    return v;
}

} // namespace

class MachineDeployment : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
    }

    TMDForm* md() const { return qobject_cast<TMDForm*>(shell.design_windows.slot(kDeploymentSlot)); }
    void brix_new()
    {
        ctx.set_design_modified(0);
        MainForm->BRIX_New->trigger();
        ASSERT_NE(md(), nullptr);
    }
    // Four tiles, left to right and a little lower each time.
    void place_four()
    {
        for (int n = 0; n < 4; ++n)
            ASSERT_NE(md()->add_dsp_box(kBrixUnitEntry, 40 + 150 * n, 30 + 20 * n), nullptr) << n;
    }
    // In unit n: Input -> (n Inverts) -> Output, each module at a place of its own.
    void fill_unit(int n)
    {
        TDSPDForm* w = md()->unit_window(n);
        ASSERT_NE(w, nullptr);
        DspDesign& d = w->design();
        dsp_node_s* prev = d.add_module(kInputType, QByteArray(), false, 0, 10 + n, 20);
        ASSERT_NE(prev, nullptr);
        d.create_component_form(prev, QByteArray());
        for (int k = 0; k < n; ++k) {
            dsp_node_s* inv = d.add_module(kInvertType, QByteArray(), false, 0, 120 + 90 * k, 40 + 10 * n);
            ASSERT_NE(inv, nullptr);
            d.create_component_form(inv, QByteArray());
            ASSERT_NE(d.connect(prev, 0, inv, 0), nullptr);
            prev = inv;
        }
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 500, 20 + 30 * n);
        ASSERT_NE(out, nullptr);
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(prev, 0, out, 0), nullptr);
        d.design_changed(0);
    }
    int menu_entries(QWidget* w) const { return int(MainForm->window_menu_windows().count(w)); }

    QTemporaryDir dir;
};

TEST_F(MachineDeployment, OnlyItsActionStartsABrixSystem)
{
    // No menu item or tool button carries the command.
    for (QMenu* m : MainForm->findChildren<QMenu*>())
        EXPECT_FALSE(m->actions().contains(MainForm->BRIX_New)) << m->objectName().toStdString();
    for (QToolButton* b : MainForm->findChildren<QToolButton*>())
        EXPECT_NE(b->defaultAction(), MainForm->BRIX_New) << b->objectName().toStdString();

    brix_new();
    EXPECT_EQ(editor_kind, document_kind::brix_system);
    EXPECT_EQ(MainForm->windowTitle(), "BRIX System (new)");
    EXPECT_EQ(current_dsp_window(), nullptr) << "the single design's window is closed";
    EXPECT_EQ(md()->windowTitle(), "Machine Deployment");
    EXPECT_EQ(md()->objectName(), "MDForm");
    EXPECT_TRUE(md()->isVisible());
    EXPECT_EQ(menu_entries(md()), 1);
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(ctx.design_modified(), 0);
    EXPECT_TRUE(ctx.current_file_name.isEmpty());
    // The palette's system tree offers the two entries.
    QTreeWidget* tree = TreeForm->M_RTView;
    EXPECT_TRUE(tree->isVisibleTo(TreeForm));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "BRIX System");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Remote");

    // File > New replaces the BRIX system by a single design; its windows go.
    MainForm->ORV_NewExecute();
    EXPECT_EQ(editor_kind, document_kind::single_design);
    EXPECT_EQ(shell.design_windows.slot(kDeploymentSlot), nullptr);
    EXPECT_NE(current_dsp_window(), nullptr);
}

TEST_F(MachineDeployment, TilesLinksAndRefusals)
{
    brix_new();
    // A drop of the palette's selected entry.
    TreeForm->M_RTView->setCurrentItem(TreeForm->M_RTView->topLevelItem(0));
    md()->FormDragDrop(40, 30);
    ASSERT_EQ(md()->tile_count(), 1);
    for (int n = 1; n < 4; ++n)
        ASSERT_NE(md()->add_dsp_box(kBrixUnitEntry, 40 + 150 * n, 30 + 20 * n), nullptr);
    // Tiles carry their names and captions, unit windows sit in slots 0..3.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        TBRXDSP* t = md()->tile(n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->objectName(), QStringLiteral("DSP%1").arg(n));
        EXPECT_EQ(t->CaptionUp(), QStringLiteral("ID #%1").arg(n));
        EXPECT_EQ(t->CaptionDown(), QStringLiteral("Ring #%1").arg(n));
        EXPECT_EQ(t->pos(), QPoint(40 + 150 * n, 30 + 20 * n));
        EXPECT_EQ(shell.design_windows.slot(n), md()->unit_window(n));
        EXPECT_EQ(md()->unit_window(n)->dsp_number(), uint32_t(n));
        EXPECT_EQ(md()->unit_window(n)->windowTitle(), "DSP Edit Window");
        EXPECT_EQ(menu_entries(md()->unit_window(n)), 1);
    }
    // The ring is closed: link 0 runs from the last tile's right edge to the first tile.
    EXPECT_EQ(md()->layout().drawn_links(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(md()->layout().links()[0], (tile_link_s{490 + 68, 90 + 195, 40, 30 + 195}));

    // A fifth drop and the other entry are refused.
    boxes.calls.clear();
    EXPECT_EQ(md()->add_dsp_box(kBrixUnitEntry, 10, 10), nullptr);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "BRIX DSP need to be smaller than 4 piece");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(md()->tile_count(), 4);
    EXPECT_EQ(shell.design_windows.slot(4), nullptr);

    // Dragging the third tile moves it, and its links follow.
    TBRXDSP* t2 = md()->tile(2);
    md()->DSPMouseDown(t2, Qt::LeftButton, QPoint(5, 5));
    md()->DSPMouseMove(t2, QPoint(15, 25));
    md()->DSPMouseUp(t2);
    md()->DSPMouseMove(t2, QPoint(100, 100)); // not dragging any more
    EXPECT_EQ(t2->pos(), QPoint(350, 90));
    EXPECT_EQ(md()->layout().links()[2].x2, 350);
    EXPECT_EQ(md()->layout().links()[3].x1, 350 + 68);

    save_gallery(md(), QStringLiteral("machine_deployment"));
}

TEST_F(MachineDeployment, TheOtherEntryOfTheSystemTreeIsRefused)
{
    brix_new();
    TreeForm->M_RTView->setCurrentItem(TreeForm->M_RTView->topLevelItem(1));
    md()->FormDragDrop(40, 30);
    EXPECT_EQ(md()->tile_count(), 0);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Remote");
    // Drags are taken only while the system tree shows.
    EXPECT_TRUE(md()->FormDragOver());
    TreeForm->show_module_tree();
    EXPECT_FALSE(md()->FormDragOver());
}

TEST_F(MachineDeployment, EachUnitHasOneDesignWindowHoweverOftenItsTileIsDoubleClicked)
{
    brix_new();
    place_four();
    TBRXDSP* tile = md()->tile(2);
    TDSPDForm* w = md()->unit_window(2);
    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 100));
    QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 100));
    EXPECT_EQ(md()->unit_window(2), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(menu_entries(w), 1);
    EXPECT_EQ(QApplication::topLevelWidgets().count(w), 1);
    int unit_windows = 0;
    for (QWidget* tw : QApplication::topLevelWidgets())
        unit_windows += qobject_cast<TDSPDForm*>(tw) != nullptr;
    EXPECT_EQ(unit_windows, 4);
    // The caption names the unit once the mode changes.
    w->Wire1Click();
    EXPECT_EQ(w->windowTitle(), "BRIX(2) - DSP Edit Window");
    w->Edit1Click();
    EXPECT_EQ(w->windowTitle(), "BRIX(2) - DSP Edit Window");
    // The unit's design is grown onto its DSPs; its load shows as a BRIX system's.
    fill_unit(2);
    const QString load = MSGForm->SzSP_resource->text();
    EXPECT_TRUE(load.startsWith("DSP0:")) << load.toStdString();
    EXPECT_NE(load, "DSP0:0.0% DSP1:0.0% ");
}

TEST_F(MachineDeployment, UnitsShareTheParameterTable)
{
    brix_new();
    place_four();
    fill_unit(1);
    fill_unit(2);
    // Every row carries its unit.
    for (const parameterlist& r : ctx.parameter_table)
        EXPECT_TRUE(r.dsp_index == 1 || r.dsp_index == 2);
    // Deleting unit 1's modules moves unit 2's rows down; its element groups follow.
    DspDesign& d2 = md()->unit_window(2)->design();
    md()->unit_window(1)->design().delete_all_modules();
    for (const parameterlist& r : ctx.parameter_table)
        EXPECT_EQ(r.dsp_index, 2);
    for (const dsp_node_s* m : d2.modules())
        for (const element_group_s& g : m->elements) {
            const parameterlist* r = ctx.row(g.first_row);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->module_id, int32_t(m->id));
            EXPECT_EQ(r->dsp_index, 2);
        }
}

TEST_F(MachineDeployment, ASavedSystemOpensAgainWithItsUnits)
{
    brix_new();
    place_four();
    for (int n = 0; n < 4; ++n)
        fill_unit(n);
    md()->unit_window(3)->Wire1Click();
    std::array<unit_view_s, 4> before;
    for (int n = 0; n < 4; ++n)
        before[size_t(n)] = view_of(*md(), n);
    const size_t rows = ctx.parameter_table.size();

    const QString path = dir.filePath(QStringLiteral("hall.brx"));
    ctx.current_file_name = path;
    MainForm->File_SaveExecute();
    const QByteArray saved = file_bytes(path);
    ASSERT_TRUE(is_brix_document(saved));

    // Open it over a new single design: four units, each with its modules, wires and place.
    EXPECT_EQ(ctx.design_modified(), 0);
    MainForm->ORV_NewExecute();
    ASSERT_EQ(md(), nullptr);
    ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
    ASSERT_NE(md(), nullptr);
    EXPECT_EQ(editor_kind, document_kind::brix_system);
    EXPECT_EQ(current_dsp_window(), nullptr);
    ASSERT_EQ(md()->tile_count(), 4);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(view_of(*md(), n), before[size_t(n)]);
        EXPECT_EQ(md()->unit_window(n)->dsp_number(), uint32_t(n));
        EXPECT_EQ(shell.design_windows.slot(n), md()->unit_window(n));
        for (const dsp_node_s* m : md()->unit_window(n)->design().modules())
            EXPECT_NE(shell.module_windows.window_of(m), nullptr) << "module windows are made";
    }
    EXPECT_EQ(md()->unit_window(3)->windowTitle(), "BRIX(3) - DSP Edit Window");
    EXPECT_EQ(md()->unit_window(3)->design().mode(), edit_mode::wire);
    EXPECT_EQ(ctx.parameter_table.size(), rows);
    for (const parameterlist& r : ctx.parameter_table) {
        ASSERT_NE(r.module, nullptr);
        EXPECT_EQ(md()->unit_window(r.dsp_index)->find_module(uint32_t(r.module_id)), r.module);
    }
    EXPECT_EQ(ctx.design_modified(), 0);

    // Saved again, the file has the same bytes.
    const QString again = dir.filePath(QStringLiteral("again.brx"));
    ctx.current_file_name = again;
    MainForm->File_SaveExecute();
    EXPECT_EQ(file_bytes(again), saved);
}

TEST_F(MachineDeployment, ABrixSystemGoesThroughAnotherPresetSlotAndComesBack)
{
    brix_new();
    place_four();
    fill_unit(1);
    const unit_view_s unit1 = view_of(*md(), 1);
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->change_preset(1));
    EXPECT_EQ(editor_kind, document_kind::single_design);
    EXPECT_EQ(md(), nullptr);
    ASSERT_TRUE(MainForm->change_preset(0)) << boxes.describe();
    ASSERT_NE(md(), nullptr);
    EXPECT_EQ(editor_kind, document_kind::brix_system);
    EXPECT_EQ(md()->tile_count(), 4);
    EXPECT_EQ(view_of(*md(), 1), unit1);
    EXPECT_EQ(MainForm->windowTitle(), "BRIX System (new)");
}

TEST_F(MachineDeployment, TheStoreWindowRefusesABrixSystem)
{
    brix_new();
    place_four();
    TConfigForm* store = shell.windows.ConfigForm;
    store->Store_BtnClick();
    QCoreApplication::processEvents(); // the refusal's box is queued
    EXPECT_EQ(store->CFT_RzLabel->text(), "Error");
    EXPECT_EQ(store->OLC_RzLabel->text(), "      -");
    EXPECT_TRUE(boxes.saw("A BRIX system cannot be stored in a processor.")) << boxes.describe();
    EXPECT_FALSE(store->steps().running());
    EXPECT_FALSE(store->steps().Timer1->enabled());
    EXPECT_TRUE(store->Store_Btn->isEnabled());
    EXPECT_TRUE(store->RzMemo1->toPlainText().contains("A BRIX system cannot be stored in a processor."));
    store->close();
}

// The Compile dialog's "Compile" with a BRIX system open says why nothing is compiled, in the
// dialog's error line as its other refusals; nothing is marked compiled.
TEST_F(MachineDeployment, TheCompileDialogSaysABrixSystemIsNotCompiled)
{
    brix_new();
    place_four();
    ctx.set_design_compiled(0);
    MainForm->Compile2->trigger();
    TFm_compile* dialog = shell.windows.Fm_compile;
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialog->RzLb_proc_task0->text(), "Error:");
    EXPECT_EQ(dialog->RzLb_proc_task2->text(), "A BRIX system cannot be compiled.");
    EXPECT_TRUE(dialog->RzBitBtn1->isEnabled());
    EXPECT_TRUE(dialog->RzBt_2->isEnabled());
    EXPECT_EQ(ctx.design_compiled(), 0);
    dialog->close();
}

// Every change the .brx stores marks the system modified, as a module dropped into a unit's
// window does: a tile dropped from the palette (a drag of its "BRIX System" entry onto the
// window) and a tile dragged with the mouse, each on a system opened from its file. Save is then
// offered, and New and Open ask before they drop the tiles.
TEST_F(MachineDeployment, ATileDroppedOrDraggedMarksTheSystemModifiedSoNewAndOpenAsk)
{
    brix_new();
    ASSERT_NE(md()->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
    const QString path = dir.filePath(QStringLiteral("deployed.brx"));
    ctx.current_file_name = path;
    MainForm->File_SaveExecute();
    ASSERT_TRUE(is_brix_document(file_bytes(path)));
    MainForm->documents().hooks().file_dialog = [](const file_dialog_request_s&) { return QString(); };

    const auto drop_from_palette = [this] {
        // The entry is pressed in the palette, then dragged onto the window and dropped.
        QTreeWidget* view = TreeForm->M_RTView;
        QTreeWidgetItem* entry = view->topLevelItem(0);
        ASSERT_EQ(entry->text(0), kBrixUnitEntry);
        const QPoint on_entry = view->visualItemRect(entry).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, on_entry);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, on_entry);
        ASSERT_EQ(view->currentItem(), entry);
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->indexFromItem(entry)}));
        const QPoint at(260, 60);
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(md(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(md(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(md(), &drop);
        ASSERT_EQ(md()->tile_count(), 2);
        EXPECT_EQ(md()->layout().tile_position(1), at);
    };
    const auto drag_tile = [this] {
        // Tile 0 dragged 60 right and 30 down in three steps.
        TBRXDSP* t = md()->tile(0);
        const auto send = [t](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(p), t->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
            QApplication::sendEvent(t, &e);
        };
        send(QEvent::MouseButtonPress, {30, 100}, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step)
            send(QEvent::MouseMove, {30 + 20, 100 + 10}, Qt::NoButton, Qt::LeftButton); // the tile moves under the pointer
        send(QEvent::MouseButtonRelease, {30, 100}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(md()->layout().tile_position(0), QPoint(100, 60));
    };
    struct gesture_s {
        const char* name;
        std::function<void()> make;
    };
    const gesture_s gestures[] = {{"a tile dropped from the palette", drop_from_palette}, {"a tile dragged", drag_tile}};
    struct command_s {
        const char* name;
        QAction* action;
    };
    const command_s commands[] = {{"File > New", MainForm->ORV_New}, {"File > Open", MainForm->File_Load}};
    for (const gesture_s& g : gestures)
        for (const command_s& c : commands) {
            SCOPED_TRACE(std::string(g.name) + ", then " + c.name);
            ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
            ASSERT_NE(md(), nullptr);
            ASSERT_EQ(ctx.design_modified(), 0);
            EXPECT_FALSE(MainForm->SaveBRIXSystem1->isEnabled());
            g.make();
            EXPECT_EQ(ctx.design_modified(), 1);
            EXPECT_TRUE(MainForm->SaveBRIXSystem1->isEnabled()) << "File > Save is offered";
            EXPECT_TRUE(MainForm->RzTB_save->isEnabled());
            const std::vector<QPoint> tiles = [this] {
                std::vector<QPoint> out;
                for (int n = 0; n < md()->tile_count(); ++n)
                    out.push_back(md()->layout().tile_position(n));
                return out;
            }();
            // Cancel keeps the system with its tiles.
            boxes.calls.clear();
            boxes.answers.push_back(platform::MsgAnswer::Cancel);
            c.action->trigger();
            ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
            EXPECT_EQ(boxes.calls[0].text, document_text::modified_question);
            ASSERT_NE(md(), nullptr);
            EXPECT_EQ(editor_kind, document_kind::brix_system);
            ASSERT_EQ(size_t(md()->tile_count()), tiles.size());
            for (size_t n = 0; n < tiles.size(); ++n)
                EXPECT_EQ(md()->layout().tile_position(int(n)), tiles[n]);
            EXPECT_EQ(ctx.design_modified(), 1);
        }
    // No lets New go on and drop them.
    boxes.calls.clear();
    boxes.answers.push_back(platform::MsgAnswer::No);
    MainForm->ORV_New->trigger();
    EXPECT_TRUE(boxes.saw(document_text::modified_question)) << boxes.describe();
    EXPECT_EQ(md(), nullptr);
    EXPECT_EQ(editor_kind, document_kind::single_design);
}

namespace {

// A point as tests compare and print it.
using md_xy_t = std::array<int, 2>;
md_xy_t md_xy(QPoint p) { return {p.x(), p.y()}; }
// A link's two ends.
std::array<int, 4> md_link(const tile_link_s& l) { return {l.x1, l.y1, l.x2, l.y2}; }

// Drags a scroll bar's thumb with the mouse to the bar's far end.
void drag_thumb_to_end(QScrollBar* bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    const QPoint thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
    const QPoint end = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - 1, thumb.y())
                                                            : QPoint(thumb.x(), bar->height() - 1);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
    QTest::mouseMove(bar, (thumb + end) / 2);
    QTest::mouseMove(bar, end);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
}

} // namespace

// A tile saved at a place beyond the window's opening size came back moved inward, unmarked,
// when the system was opened or its slot switched back to ((1040,630) opened as (1040,316)), and
// the next save wrote the moved place. A tile keeps the place it was saved at, and the window
// scrolls to it: its scroll bars dragged to their ends show it whole, the tile is dragged there
// with the mouse, and the save writes where it was left.
TEST_F(MachineDeployment, ATileSavedBeyondTheOpeningSizeKeepsItsPlaceAndTheWindowScrollsToIt)
{
    brix_new();
    // The window made large, and the palette's entry dropped far to the right and down.
    md()->resize(1200, 900);
    QTreeWidget* view = TreeForm->M_RTView;
    view->setCurrentItem(view->topLevelItem(0));
    {
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->indexFromItem(view->topLevelItem(0))}));
        const QPoint at(1040, 630);
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(md(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(md(), &drop);
    }
    ASSERT_EQ(md()->tile_count(), 1);
    ASSERT_EQ(md_xy(md()->layout().tile_position(0)), (md_xy_t{1040, 630}));
    ASSERT_NE(md()->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
    const QString path = dir.filePath(QStringLiteral("far.brx"));
    MainForm->documents().hooks().file_dialog = [&path](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as()) << boxes.describe();
    const QByteArray saved = file_bytes(path);
    const auto saved_places = [&path] {
        brix_document_s doc;
        doc_error_s error;
        std::vector<md_xy_t> out;
        if (read_brix_document(file_bytes(path), doc, error))
            for (const brix_unit_record_s& u : doc.units)
                out.push_back({u.left, u.top});
        return out;
    };
    ASSERT_EQ(saved_places(), (std::vector<md_xy_t>{{1040, 630}, {40, 30}}));

    struct way_s {
        const char* name;
        std::function<bool()> back;
    };
    const way_s ways[] = {
        {"File > New, then File > Open", [this] { return MainForm->documents().file_new() && MainForm->documents().file_open(); }},
        {"the slot switched away and back", [this] { return MainForm->change_preset(1) && MainForm->change_preset(0); }},
    };
    for (const way_s& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(way.back()) << boxes.describe();
        ASSERT_NE(md(), nullptr);
        ASSERT_EQ(md()->tile_count(), 2);
        ASSERT_TRUE(md()->width() < 1040 + kTileWidth || md()->height() < 630 + kTileHeight)
            << "the window opens smaller than the tile's place";
        EXPECT_EQ(md_xy(md()->layout().tile_position(0)), (md_xy_t{1040, 630})) << "the tile keeps its place";
        EXPECT_EQ(md_xy(md()->tile(0)->pos()), (md_xy_t{1040, 630}));
        EXPECT_EQ(md_xy(md()->layout().tile_position(1)), (md_xy_t{40, 30}));
        EXPECT_EQ(ctx.design_modified(), 0);
        EXPECT_EQ(md_link(md()->layout().links()[1]), md_link(DeploymentLayout::link_between({1040, 630}, {40, 30})));
    }
    // Saved as it opened, the file is as it was.
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    EXPECT_EQ(saved_places(), (std::vector<md_xy_t>{{1040, 630}, {40, 30}}));
    EXPECT_TRUE(file_bytes(path) == saved);

    // The scroll bars dragged to their ends show the tile whole, and it is dragged from there.
    auto* area = md()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr) << "the window scrolls";
    deliver_posted(); // the window lays out its scroll bars
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible()) << (bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        drag_thumb_to_end(bar);
    }
    TBRXDSP* far = md()->tile(0);
    const QRect shown(far->mapTo(area->viewport(), QPoint(0, 0)), far->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << "shown at " << shown.x() << "," << shown.y() << " in " << area->viewport()->width() << " x "
        << area->viewport()->height();
    const auto send = [far](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), far->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(far, &e);
    };
    send(QEvent::MouseButtonPress, {30, 100}, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 2; ++step)
        send(QEvent::MouseMove, {20, 95}, Qt::NoButton, Qt::LeftButton); // the tile moves under the pointer
    send(QEvent::MouseButtonRelease, {20, 95}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(md_xy(md()->layout().tile_position(0)), (md_xy_t{1020, 620}));
    EXPECT_EQ(ctx.design_modified(), 1);
    ASSERT_TRUE(MainForm->documents().file_save()) << boxes.describe();
    EXPECT_EQ(saved_places(), (std::vector<md_xy_t>{{1020, 620}, {40, 30}}));
}
