// The Monitor window in the started program: its tool bar's buttons, its preset combo, a
// document with a panel saved, reopened and saved again through the File commands, and
// "Save machine parameters" on line with the processor simulator on a pseudo-terminal.
#include "app_fixture.h"
#include "support/file_bytes.h"

#include "app/monitor_shell.h"
#include "app/user_rights.h"

#include "comm/device_options.h"
#include "comm/link_fixture.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "controls/cont_button.h"
#include "controls/control_registry.h"
#include "controls/grp_btn.h"
#include "controls/orv_combo_box.h"
#include "controls/simple_controls.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/ui/fm_option_form.h"
#include "core/ui/fm_preset_form.h"
#include "designer/box_form.h"
#include "designer/freeze_form.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/panel/group_levels.h"
#include "designer/panel/panel_labels.h"
#include "designer/panel_painter.h"
#include "designer/property_form.h"
#include "controls/canvas_rules.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

namespace {

// Fixture for the Monitor window tests. monitor() asks the main form for its Monitor window on
// every call instead of keeping a pointer. show_monitor opens the window with the same main-window
// action a user would trigger. A failed ASSERT inside show_monitor returns only from the helper,
// because the tests call it without ASSERT_NO_FATAL_FAILURE.
class MonitorProgram : public StartedProgram {
protected:
    TImageForm* monitor() const { return MainForm->monitor_window(); }
    void show_monitor()
    {
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(monitor()->isVisible());
    }
};

// The first row whose module-window control is of a class.
int row_of_class(ProgramShell& shell, const char* cls)
{
    // Scans the rows from 0 upward and compares the class name of each row's module-window control
    // with cls. If two rows offer the same class, the lower row wins. Callers then put {row, cls}
    // on the control clipboard to paste a mirror of that row.
    for (int r = 0; r < shell.context.row_count(); ++r)
        if (control_class_name(shell.controls.main_control(r)) == cls)
            return r;
    // Also returned when the context has no rows at all. Every caller checks the result with
    // ASSERT_GE before using it, except the link-mode test.
    return -1;
}

} // namespace

TEST_F(MonitorProgram, exit_is_the_operators_only)
{
    // Every test first finishes the started program's splash through the fixture, before it drives
    // any window.
    finish_splash();
    show_monitor();
    // Counts emissions of main_window_closed. The test can then tell a refused exit from an
    // accepted one by the count, without leaving the test.
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    monitor()->RzToolbarButton5->click();
    // With the rights word the fixture starts with, the exit button neither asks nor closes. The
    // box log stays empty and the spy stays at zero.
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(closed.count(), 0);

    // The word is set on the logged user with no apply_user_rights call. So the exit button must
    // read the rights at click time, not when rights are applied.
    logged_user.rights = 138;
    // Queues one scripted answer for the next box. The first click then gets No, and the main
    // window stays.
    boxes.answers = {platform::MsgAnswer::No};
    monitor()->RzToolbarButton5->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Exit now?"));
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(closed.count(), 0);
    // No answer is left in the queue for this click. The expectation relies on the box answering
    // Yes here, which emits main_window_closed once.
    monitor()->RzToolbarButton5->click();
    EXPECT_EQ(closed.count(), 1) << "Yes closes the main window";
}

TEST_F(MonitorProgram, choosing_the_current_preset_does_nothing_another_one_changes_the_slot)
{
    finish_splash();
    show_monitor();
    QSignalSpy chosen(monitor(), &TImageForm::preset_chosen);
    // The handler is called directly with the index that is already current (slot 0). It must emit
    // nothing and leave the slot and the checked menu item as they were.
    monitor()->RzCobx_presetChange(0);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_TRUE(MainForm->preset_menu_item(0)->isChecked());

    // The combo is moved first, and then the handler is called with the same index. This way the
    // handler sees the combo and its argument agreeing, as they would after a real change.
    monitor()->RzCobx_preset->setCurrentIndex(1);
    monitor()->RzCobx_presetChange(1);
    EXPECT_EQ(chosen.count(), 1);
    // One switch updates four places: the context's slot, the checked preset menu item, the preset
    // form's combo and the file name label. The label reads "New" because slot 1 has no file.
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    EXPECT_TRUE(MainForm->preset_menu_item(1)->isChecked());
    EXPECT_EQ(Fm_preset->RzCB_preset->currentIndex(), 1);
    EXPECT_EQ(monitor()->M_lab_file_name->text(), QStringLiteral("New"));
    EXPECT_TRUE(monitor()->isVisible()) << "it shows the panel of the slot it switched to";
    // The main window's preset menu moves the Monitor window's combo box too.
    MainForm->MI_preset3->trigger();
    // MI_preset3 is the third menu entry, and the combo counts from 0. So the Monitor combo
    // follows to index 2.
    EXPECT_EQ(monitor()->RzCobx_preset->currentIndex(), 2);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(MonitorProgram, the_tool_bar_opens_the_windows_it_names_and_the_palette_stays_on_screen)
{
    finish_splash();
    show_monitor();
    // Tool bar button 2 opens the connect form, and button 4 opens the shell's freeze form. Each
    // is checked only for being visible after a click.
    monitor()->RzToolbarButton2->click();
    EXPECT_TRUE(Connect_Form->isVisible());
    monitor()->RzToolbarButton4->click();
    EXPECT_TRUE(shell.windows.freeze_form->isVisible());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(ModeForm->isVisible());
    // frameGeometry includes the window frame, so the whole palette, title bar too, must lie
    // inside the primary screen's available area.
    EXPECT_TRUE(screen->availableGeometry().contains(ModeForm->frameGeometry()));
    // The palette's mode switch reaches the Monitor window's items and caption.
    ModeForm->Shap_But->click();
    // The palette's Shap_But switches to edit mode. The Monitor window reflects this by checking
    // EditModel1 and setting its title to "EditMode".
    EXPECT_TRUE(monitor()->EditModel1->isChecked());
    EXPECT_EQ(monitor()->windowTitle(), QStringLiteral("EditMode"));
    // The port combo box lists the link's ports.
    EXPECT_EQ(monitor()->RzComboBox1->count(), shell.link.scanner().port_list.count());
}

// The EQ graph button of an "EQ 4 Band" module, pasted on the Monitor window and into a group
// window, is written with the band count of its EQ window (4), and a document read and saved
// again keeps it, turn after turn.
TEST_F(MonitorProgram, an_eq_button_keeps_its_band_count_through_saves_and_reopenings)
{
    finish_splash();
    QTemporaryDir dir;
    // The design window of the current preset slot. Type 66 is dropped with its module name at
    // (200, 20), so the design has one EQ module whose row offers a TEQGrp_Btn.
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
    show_monitor();
    TImageForm* m = monitor();
    const int row = row_of_class(shell, "TEQGrp_Btn");
    ASSERT_GE(row, 0);
    // Pasting takes three steps in this order: put {row, class} on the clipboard, press the right
    // button where the control should go, then call Paste1Click. The right press at (10, 30) fixes
    // the paste point.
    ctx.control_clipboard.push_back({row, "TEQGrp_Btn"});
    m->editor().mouse_down(panel_button::right, {10, 30});
    m->Paste1Click();
    // A null parent creates the row on the Monitor window itself, with one button, caption "Eq"
    // and colour 0x0000FF. Its button is then the first entry of level 0.
    ASSERT_EQ(m->groups().create_row(nullptr, 1, "Eq", 0x0000FF), row_result::made);
    // Makes the group's window without showing it, so the same EQ row can be pasted into it. The
    // document then holds one Monitor control and one group member.
    TBoxForm* w = m->groups().make_window(m->groups().levels().level(0)[0].button);
    ASSERT_NE(w, nullptr);
    ctx.control_clipboard.push_back({row, "TEQGrp_Btn"});
    w->editor().mouse_down(panel_button::right, {20, 40});
    w->PasteClick();

    const QString path = dir.filePath(QStringLiteral("eq.orv"));
    // Replaces the file dialog: file_save_as writes to path with no interaction. The lambda
    // captures path by reference.
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    // Each of the three turns first checks the file as it is on disk. It then empties the program,
    // reopens the file and saves over the same path. The next turn therefore reads what the
    // reopened document wrote, so a band count lost on reload would show from turn 1.
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        design_document_s doc;
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(path), doc, error)) << error.message().toStdString();
        ASSERT_EQ(doc.monitor.controls.size(), 1u);
        EXPECT_EQ(doc.monitor.controls[0].kind, kind_eq_graph_button);
        EXPECT_EQ(doc.monitor.controls[0].band_count, 4);
        ASSERT_EQ(doc.monitor.levels.size(), 1u);
        ASSERT_EQ(doc.monitor.levels[0][0].members.size(), 1u);
        EXPECT_EQ(doc.monitor.levels[0][0].members[0].control.band_count, 4);
        // file_new comes before the load so that nothing of the previous document survives into
        // the reopened one.
        ASSERT_TRUE(MainForm->documents().file_new());
        ASSERT_TRUE(MainForm->documents().load_design_file(path));
        ASSERT_TRUE(MainForm->documents().file_save());
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A design opened with mirrors of an EQ button and a graph button on the Monitor window: the
// open makes no module window, each mirror opens its window without making one, and the module
// window made later opens the same window.
TEST_F(MonitorProgram, graph_mirrors_of_an_opened_design_open_their_windows_without_the_module_windows)
{
    finish_splash();
    QTemporaryDir dir;
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
    ASSERT_NE(form->editor().drop_module(45, "Compressor", 350, 20), nullptr);
    show_monitor();
    TImageForm* m = monitor();
    int x = 10;
    // Two mirrors are pasted 100 pixels apart at y 30: the EQ graph button at x 10 and the plain
    // graph button at x 110. placed_controls keeps them in this order, which the captions list
    // below follows.
    for (const char* cls : {"TEQGrp_Btn", "TGrp_Btn"}) {
        const int row = row_of_class(shell, cls);
        ASSERT_GE(row, 0) << cls;
        ctx.control_clipboard.push_back({row, cls});
        m->editor().mouse_down(panel_button::right, {x, 30});
        m->Paste1Click();
        x += 100;
    }
    const QString path = dir.filePath(QStringLiteral("graphs.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    // New and then open, so the design is rebuilt from the file's bytes alone. No module window
    // from before the save can remain.
    ASSERT_TRUE(MainForm->documents().file_new());
    ASSERT_TRUE(MainForm->documents().load_design_file(path));

    TDSPDForm* opened = current_dsp_window();
    ASSERT_NE(opened, nullptr);
    // Counts how many of the opened design's modules already have a module window. It uses
    // made_window_of, which reports a window only if one exists, so counting does not make any.
    auto made_windows = [&] {
        int made = 0;
        for (const dsp_node_s* module : opened->design().modules())
            made += shell.module_windows.made_window_of(module) ? 1 : 0;
        return made;
    };
    EXPECT_EQ(made_windows(), 0) << "the open makes no module window";
    show_monitor();
    // Control mode makes a click on a mirror operate it. In edit mode the same click would select
    // it.
    ModeForm->Control_Radio->click();
    ASSERT_EQ(m->placed_controls().size(), 2u);
    const QStringList captions = {QStringLiteral("EQ Graphic - "), QStringLiteral("Graphic - ")};
    for (int i = 0; i < 2; ++i) {
        // Both pasted classes are cast to TGraphButtonBase. A null cast means the control at this
        // index is not a graph button.
        auto* mirror = qobject_cast<TGraphButtonBase*>(m->placed_controls()[static_cast<size_t>(i)]);
        ASSERT_NE(mirror, nullptr);
        SCOPED_TRACE(mirror->metaObject()->className());
        QTest::mouseClick(mirror, Qt::LeftButton);
        // made_graph_window returns the window the mirror opened; the test requires it to be
        // non-null.
        QWidget* window = mirror->made_graph_window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowTitle().startsWith(captions[i])) << window->windowTitle().toStdString();
        EXPECT_TRUE(MainForm->window_menu_windows().contains(window));
        // The count rises by one per turn, because the main_control call below makes a module
        // window. With i = 0 it goes 0 then 1; with i = 1 it goes 1 then 2.
        EXPECT_EQ(made_windows(), i) << "opening the graph makes no module window";
        // The module window, made when its button is asked for, opens the same window.
        auto* main = qobject_cast<TGraphButtonBase*>(shell.controls.main_control(mirror->para_idx()));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(made_windows(), i + 1);
        EXPECT_EQ(main->graph_window(), window);
        // The module window takes over the graph window as its parent, and the window stays
        // visible.
        EXPECT_EQ(window->parentWidget(), main->window());
        EXPECT_TRUE(window->isVisible());
        QTest::mouseClick(mirror, Qt::LeftButton);
        // A second click on the mirror must not list the window twice in the Window menu.
        EXPECT_EQ(MainForm->window_menu_windows().count(window), 1);
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The rows of equalisers and notch banks with more than nine bands hold their band count where
// other rows hold their digits: a design with them saved by the program opens again.
TEST_F(MonitorProgram, a_design_with_equalisers_of_many_bands_opens_again_after_its_save)
{
    finish_splash();
    QTemporaryDir dir;
    const struct {
        int32_t type;
        const char* name;
    } modules[] = {{69, "Eq_10_Band"}, {70, "Eq_16_Band"}, {85, "Notch 12"}};
    for (const auto& m : modules) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(MainForm->documents().file_new());
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(m.type, m.name, 200, 20), nullptr);
        const QString path = dir.filePath(QString::fromLatin1(m.name) + QStringLiteral(".orv"));
        // The hook is set again in each turn because path is a new local in each turn. The lambda
        // captures it by reference.
        MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
        ASSERT_TRUE(MainForm->documents().file_save_as());
        // The row count is taken after the save and before New. The reopened document must rebuild
        // exactly as many rows from the file.
        const int rows = ctx.row_count();
        ASSERT_TRUE(MainForm->documents().file_new());
        ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
        EXPECT_EQ(ctx.row_count(), rows);
        ASSERT_NE(current_dsp_window(), nullptr);
        EXPECT_EQ(current_dsp_window()->design().module_count(), 1);
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(MonitorProgram, a_document_with_a_panel_reopens_as_it_was_and_saves_the_same_bytes)
{
    finish_splash();
    QTemporaryDir dir;
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    // Three modules are dropped so that rows exist for all six control classes pasted below. The
    // test does not depend on which module offers which class.
    ASSERT_NE(form->editor().drop_module(49, "Input module", 20, 20), nullptr);
    ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
    ASSERT_NE(form->editor().drop_module(45, "Compressor", 350, 20), nullptr);
    show_monitor();
    TImageForm* m = monitor();
    int x = 10;
    // The six classes are pasted 70 pixels apart at y 30: x = 10, 80, 150, 220, 290 and 360.
    // placed_controls then lists them in this order, which the later index comparisons rely on.
    for (const char* cls : {"TBMPKnob", "TSCheckButton", "TLedBar", "TBrix_imled", "TEQGrp_Btn", "TGrp_Btn"}) {
        const int row = row_of_class(shell, cls);
        ASSERT_GE(row, 0) << cls;
        ctx.control_clipboard.push_back({row, cls});
        m->editor().mouse_down(panel_button::right, {x, 30});
        m->Paste1Click();
        x += 70;
    }
    ASSERT_EQ(m->placed_controls().size(), 6u);
    m->editor().mouse_down(panel_button::right, {40, 200});
    m->AddLabelClick();
    // The new label is the last one in the model. Typing into its edit box and pressing Return
    // stores "Stage" as its text.
    TBrixEdit* edit = m->label_edit(m->editor().model().labels().back().id);
    QTest::keyClicks(edit, QStringLiteral("Stage"));
    QTest::keyClick(edit, Qt::Key_Return);
    QImage plate(48, 24, QImage::Format_RGB32);
    plate.fill(QColor(30, 120, 60));
    // A solid 48 by 24 bitmap is saved in the temporary folder. The choose_picture_file hook
    // returns its path, so LoadPicture2Click needs no dialog after the right press at (200, 200).
    ASSERT_TRUE(plate.save(dir.filePath(QStringLiteral("plate.bmp")), "BMP"));
    m->editor().mouse_down(panel_button::right, {200, 200});
    m->choose_picture_file = [&] { return dir.filePath(QStringLiteral("plate.bmp")); };
    m->LoadPicture2Click();
    ModeForm->Control_Radio->click();
    // The panel is grabbed in control mode, the same mode as the later grab, so edit-mode
    // decorations cannot differ between the two images.
    const QImage before = m->scroll_area()->viewport()->grab().toImage();
    std::vector<std::pair<QByteArray, QRect>> views;
    for (QWidget* w : m->placed_controls())
        views.emplace_back(control_class_name(w), w->geometry());

    const QString path = dir.filePath(QStringLiteral("panel.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    // The first saved bytes are kept for the two later comparisons: the sections after one reload,
    // and the whole file after two.
    const QByteArray saved = file_bytes(path);
    ASSERT_FALSE(saved.isEmpty());

    ASSERT_TRUE(MainForm->documents().file_new());
    // file_new empties both the controls and the labels, while the Monitor window itself stays
    // shown.
    EXPECT_TRUE(m->placed_controls().empty());
    EXPECT_TRUE(m->editor().model().labels().empty());
    EXPECT_TRUE(m->isVisible()) << "the Monitor window stays, emptied with its design";
    ASSERT_TRUE(MainForm->documents().load_design_file(path));
    ASSERT_EQ(m->placed_controls().size(), 6u);
    std::vector<std::pair<QByteArray, QRect>> reopened;
    for (QWidget* w : m->placed_controls()) {
        reopened.emplace_back(control_class_name(w), w->geometry());
        // Each reopened control must be in its row's mirror list. The row's main control must be
        // of the same class, so the control is bound to the same parameter it was pasted from.
        const int32_t row = as_param_control(w)->para_idx();
        const auto& mirrors = shell.controls.mirrors(row);
        EXPECT_NE(std::find(mirrors.begin(), mirrors.end(), w), mirrors.end()) << "bound to row " << row;
        EXPECT_EQ(control_class_name(shell.controls.main_control(row)), control_class_name(w));
    }
    // Every control at its place; the check button and the two graph buttons take the look a
    // document gives them on the Monitor window (red, "View graphic" as wide as it needs).
    ASSERT_EQ(reopened.size(), views.size());
    // For the check button and the two graph buttons, both the old and the new rectangles are
    // collected. Both images get all of them painted magenta, so the pixel comparison covers only
    // the rest of the panel.
    std::vector<QRect> restyled;
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(reopened[i].first, views[i].first) << i;
        EXPECT_EQ(reopened[i].second.topLeft(), views[i].second.topLeft()) << i;
        const QByteArray& cls = views[i].first;
        if (cls == "TSCheckButton" || cls == "TEQGrp_Btn" || cls == "TGrp_Btn") {
            restyled.push_back(views[i].second);
            restyled.push_back(reopened[i].second);
        } else {
            // Every other control must come back with exactly the same rectangle. For the restyled
            // ones, only the top-left corner is checked.
            EXPECT_EQ(reopened[i].second, views[i].second) << i;
        }
    }
    show_monitor();
    QImage after = m->scroll_area()->viewport()->grab().toImage();
    QImage expected = before;
    {
        // The block ends both painters before the images are compared.
        QPainter a(&after), e(&expected);
        for (const QRect& r : restyled) {
            a.fillRect(r, Qt::magenta);
            e.fillRect(r, Qt::magenta);
        }
    }
    // QImage equality compares format, size and every pixel.
    EXPECT_TRUE(after == expected) << "the rest of the panel looks as it did";
    // file_save needs no dialog: it writes back to the path the document was loaded from.
    ASSERT_TRUE(MainForm->documents().file_save());
    const QByteArray again = file_bytes(path);
    // The panel's sections come back byte for byte; the DSP section lists the modules in the
    // reverse order after each reload, so the whole file is the same after a second reload.
    design_document_s first_doc, again_doc;
    doc_error_s error;
    // One doc_error_s is reused for both reads. Only success is checked, so an error message from
    // the first read is not printed.
    ASSERT_TRUE(read_design_document(saved, first_doc, error));
    ASSERT_TRUE(read_design_document(again, again_doc, error));
    EXPECT_TRUE(again_doc.monitor == first_doc.monitor);
    EXPECT_EQ(again_doc.pictures, first_doc.pictures);
    EXPECT_EQ(again.size(), saved.size());
    // A worked case: modules saved in the order A, B, C come back as C, B, A after one reload and
    // as A, B, C after a second one. So this save must reproduce the first file exactly.
    ASSERT_TRUE(MainForm->documents().load_design_file(path));
    ASSERT_TRUE(MainForm->documents().file_save());
    EXPECT_EQ(file_bytes(path), saved);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// ---- on line with the processor simulator -----------------------------------------------------------

class MonitorOnLine : public MonitorProgram {
protected:
    void SetUp() override
    {
        // The simulator's pseudo-terminal must be open, and TESSALY_PORTS must name it, before the
        // base SetUp starts the program. The test then asserts that the link's scanner picked
        // exactly that device.
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        qputenv("TESSALY_PORTS", sim_pty->device_path().toLocal8Bit());
        MonitorProgram::SetUp();
        // The manual clock can only be set once the shell exists. From then on, the link's timed
        // steps run only when a test calls tick.
        shell.link.clock().set_manual(true);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the program goes first, then the variable, then the
        // pseudo-terminal. The device therefore outlives the program holding the port.
        MonitorProgram::TearDown();
        qunsetenv("TESSALY_PORTS");
        sim_pty.reset();
    }
    // Every frame the simulator received so far, reduced to its payload, in the order received.
    std::vector<QByteArray> payloads() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : sim_pty->sim().received)
            out.push_back(payload_of(f));
        return out;
    }
    std::unique_ptr<ProcSimPty> sim_pty;
};

TEST_F(MonitorOnLine, save_machine_parameters_sends_c4_20_00)
{
    finish_splash();
    show_monitor();
    LinkSession& link = shell.link;
    ASSERT_EQ(link.scanner().port_name(), sim_pty->device_path());
    EXPECT_EQ(monitor()->RzComboBox1->currentText(), link.scanner().port_name());
    ASSERT_TRUE(Connect_Form->go_on_line(link.scanner().port_name()));
    ASSERT_TRUE(pump_until([&] { return link.device_on_line(); }));
    // Counts the payloads already received while coming on line. The search below starts after
    // them, so only traffic caused by the button can match.
    const size_t before = payloads().size();

    monitor()->RzToolbarButton3->click();
    // Clicking tool bar button 3 sets the option form's request state to 4 at once, before
    // anything has been sent.
    EXPECT_EQ(shell.windows.Fm_option->options().option_request_state, 4);
    const QByteArray expected = QByteArray::fromHex("c42000");
    // Each round ticks the manual clock on Tx_Witch so the link can send. It then searches the
    // payloads received after the button for the three bytes c4 20 00.
    ASSERT_TRUE(pump_until([&] {
        link.clock().tick(link.Tx_Witch);
        const auto p = payloads();
        return std::find(p.begin() + static_cast<std::ptrdiff_t>(before), p.end(), expected) != p.end();
    })) << "the request reaches the processor";
    link.go_off_line();
}

TEST_F(MonitorProgram, the_link_mode_hides_the_panel_menus_and_the_palette_and_shows_them_again)
{
    finish_splash();
    show_monitor();
    TDSPDForm* form = current_dsp_window();
    // The input module provides a TLedBar row. The meter pasted at (10, 10) is then the only
    // placed control, at index 0.
    ASSERT_NE(form->editor().drop_module(49, "Input module", 20, 20), nullptr);
    const int row = row_of_class(shell, "TLedBar");
    ctx.control_clipboard.push_back({row, "TLedBar"});
    monitor()->editor().mouse_down(panel_button::right, {10, 10});
    monitor()->Paste1Click();
    auto* meter = dynamic_cast<PanelControl*>(monitor()->placed_controls().at(0));
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(ModeForm->isVisible());

    // Mode 1 hides every action of both Monitor popup menus, the meter's Delete, Vertical and
    // Horizontal items, and the palette.
    set_monitor_panel_mode(shell, 1);
    for (QMenu* menu : {monitor()->PopupMenu1, monitor()->PopupMenu2})
        for (QAction* a : menu->actions())
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    for (const char* item : {"Delete", "Vertical", "Horizontal"})
        EXPECT_FALSE(meter->popup_item(QString::fromLatin1(item))->isVisible()) << item;
    EXPECT_FALSE(ModeForm->isVisible());

    // Mode 0 shows the same items again, but not the meter's "&Copy". So switching back restores
    // only the items hidden for mode 1 and does not make the whole meter menu visible.
    set_monitor_panel_mode(shell, 0);
    for (QMenu* menu : {monitor()->PopupMenu1, monitor()->PopupMenu2})
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    for (const char* item : {"Delete", "Vertical", "Horizontal"})
        EXPECT_TRUE(meter->popup_item(QString::fromLatin1(item))->isVisible()) << item;
    EXPECT_FALSE(meter->popup_item(QStringLiteral("&Copy"))->isVisible());
}

// The link's mode switches (coming on line in sync, returning off line) reach the Monitor
// window's items and the palette's radios through the shell.
TEST_F(MonitorProgram, the_links_panel_actions_reach_the_monitor_and_the_palette)
{
    finish_splash();
    show_monitor();
    // The same effect as set_monitor_panel_mode, reached through the shell's panel actions. Only
    // the menus are checked on the way back to 0.
    shell.panel_actions.set_operate_mode(1);
    for (QMenu* menu : {monitor()->PopupMenu1, monitor()->PopupMenu2})
        for (QAction* a : menu->actions())
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    EXPECT_FALSE(ModeForm->isVisible());
    shell.panel_actions.set_operate_mode(0);
    for (QMenu* menu : {monitor()->PopupMenu1, monitor()->PopupMenu2})
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isVisible()) << a->text().toStdString();

    // false means edit mode and true means control mode. The palette's state and its radios follow
    // each call.
    shell.panel_actions.set_control_radio(false);
    EXPECT_TRUE(shell.panels.palette().edit_mode());
    EXPECT_TRUE(ModeForm->Edit_Radio->isChecked());
    shell.panel_actions.set_control_radio(true);
    EXPECT_FALSE(shell.panels.palette().edit_mode());
    EXPECT_TRUE(ModeForm->Control_Radio->isChecked());
}

TEST_F(MonitorProgram, property_over_a_label_opens_the_label_properties_window_on_it)
{
    finish_splash();
    show_monitor();
    TPropertyForm* form = shell.windows.PropertyForm;
    ASSERT_NE(form, nullptr);
    PanelEditor& editor = monitor()->editor();
    // The label's rectangle spans (30, 40) to (90, 58), so the right press and release at (32, 42)
    // fall inside it. This makes property1 open on the label rather than on the panel.
    const int32_t id = editor.model().add_label({30, 40, 90, 58});
    editor.label_text_changed(id, "Gain");
    // label_enter follows the text change, so "Gain" is in the model before the properties window
    // reads it.
    editor.label_enter(id);
    editor.mouse_down(panel_button::right, {32, 42});
    editor.mouse_up(panel_button::right, {32, 42});
    monitor()->property1->trigger();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->owner_window, monitor());
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("Gain"));
    form->non_Radio->click();
    // With non_Radio chosen, the one colour 0x00FFFF goes to both the brush and the pen once OK is
    // pressed.
    form->RzColorPicker1Change(0x00FFFF);
    form->ok_Button->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(editor.model().label(id)->look.brush_colour, 0x00FFFFu);
    EXPECT_EQ(editor.model().label(id)->look.pen_colour, 0x00FFFFu);
}

// The Monitor window's group entries in the started program: "Add Group" and the palette's
// "Add Group Button" open the group dialog, "TreeView" the group tree, a button's
// "Change_name" the name dialog; a document with groups saves and reopens through the File
// commands with the same panel section.
TEST_F(MonitorProgram, the_group_entries_open_their_windows_and_groups_are_saved_with_the_design)
{
    finish_splash();
    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
    show_monitor();
    TImageForm* m = monitor();
    GroupWindows& groups = m->groups();
    TGroupForm* dialog = shell.windows.GroupForm;
    ASSERT_NE(dialog, nullptr);
    m->editor().mouse_down(panel_button::right, {20, 20});
    m->Add_AreaBox->trigger();
    ASSERT_TRUE(dialog->isVisible());
    // The count box offers 10 entries. Index 1 makes two buttons; the index 0 default makes one,
    // as in the refusal test below.
    EXPECT_EQ(dialog->ComboBox1->count(), 10);
    dialog->ComboBox1->setCurrentIndex(1);
    dialog->Button1->click();
    ASSERT_EQ(groups.levels().all_buttons().size(), 2u);
    TCont_Button* b = groups.button(groups.levels().all_buttons()[0]);
    EXPECT_EQ(b->parentWidget(), m->canvas());

    // The palette's tool on the panel's background asks for a row too.
    ModeForm->Group_But->click();
    const QPoint p(20, 120);
    // The press is built by hand and sent with sendEvent, so the canvas handles it directly. The
    // Group_But tool then reopens the group dialog on a background point.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), m->canvas()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m->canvas(), &press);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();

    ModeForm->Button1->click();
    TGroupTree* tree = shell.windows.GroupTree;
    ASSERT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->root()->text(0), QStringLiteral("Monitor"));
    EXPECT_EQ(tree->root()->childCount(), 2);
    b->Change_name->trigger();
    EXPECT_TRUE(shell.windows.Name_Form->isVisible());
    shell.windows.Name_Form->close();

    // A knob of the equaliser in the first group's window, which is left open.
    ModeForm->Control_Radio->click();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 15), b->mapToGlobal(QPointF(5, 15)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 15), b->mapToGlobal(QPointF(5, 15)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &up);
    // group_window is read through data() and cast to TBoxForm. A null or hidden result means the
    // button press did not open the window.
    auto* w = qobject_cast<TBoxForm*>(b->group_window.data());
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(MainForm->window_menu_windows().contains(w));
    const int knob_row = row_of_class(shell, "TBMPKnob");
    // The same clipboard and paste steps as on the Monitor window, this time inside the group
    // window. The knob's row then has one mirror, which the reload checks below count.
    ctx.control_clipboard.push_back({knob_row, "TBMPKnob"});
    w->editor().mouse_down(panel_button::right, {30, 40});
    w->PasteClick();
    ASSERT_EQ(w->widgets().placed_controls().size(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("groups.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    const QByteArray saved = file_bytes(path);
    ASSERT_TRUE(MainForm->documents().file_new());
    EXPECT_TRUE(monitor()->isVisible()) << "New keeps the Monitor window";
    // Closing the Monitor window after New discards its group windows, its tree entries and the
    // knob's mirror. The reload therefore starts from nothing.
    monitor()->close();
    EXPECT_TRUE(groups.windows().empty());
    EXPECT_EQ(tree->root()->childCount(), 0);
    EXPECT_TRUE(shell.controls.mirrors(knob_row).empty());
    ASSERT_TRUE(MainForm->documents().load_design_file(path));
    // Only the window saved open is made; the other waits until it is first opened.
    ASSERT_EQ(groups.windows().size(), 1u);
    TBoxForm* reopened = groups.windows()[0];
    // The reloaded window is made but stays hidden while the Monitor window is closed. It shows
    // only when the Monitor window is shown.
    EXPECT_FALSE(reopened->isVisible()) << "no group window without the Monitor window";
    show_monitor();
    EXPECT_TRUE(reopened->isVisible()) << "saved open, it opens again with the Monitor window";
    ASSERT_EQ(reopened->widgets().placed_controls().size(), 1u);
    EXPECT_EQ(shell.controls.mirrors(knob_row).size(), 1u);
    EXPECT_EQ(tree->root()->childCount(), 2);
    // Saved before and after the other window is made: the same bytes.
    ASSERT_TRUE(MainForm->documents().file_save());
    EXPECT_EQ(file_bytes(path), saved);
    // The second button of level 0. Making its window now must not change the saved panel section,
    // as the comparison of the two documents shows.
    const panel_control_id other = groups.levels().level(0)[1].button;
    ASSERT_NE(groups.make_window(other), nullptr);
    EXPECT_EQ(groups.windows().size(), 2u);
    ASSERT_TRUE(MainForm->documents().file_save());
    design_document_s first_doc, again_doc;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(saved, first_doc, error));
    ASSERT_TRUE(read_design_document(file_bytes(path), again_doc, error));
    EXPECT_TRUE(again_doc.monitor == first_doc.monitor);
    ASSERT_EQ(first_doc.monitor.levels.size(), 1u);
    EXPECT_EQ(first_doc.monitor.levels[0][0].members.size(), 1u);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// Group windows belong to the Monitor window: they stay above it, close with it (leaving the
// Window menu and the display list) and the ones left open show again with it.
TEST_F(MonitorProgram, group_windows_close_with_the_monitor_and_open_again_with_it)
{
    finish_splash();
    show_monitor();
    TImageForm* m = monitor();
    GroupWindows& groups = m->groups();
    // Two rows of one button each on the Monitor window itself: ids[0] is "Open" and ids[1] is
    // "Shut".
    ASSERT_EQ(groups.create_row(nullptr, 1, "Open", 0x0000FF), row_result::made);
    ASSERT_EQ(groups.create_row(nullptr, 1, "Shut", 0x00FF00), row_result::made);
    const std::vector<panel_control_id> ids = groups.levels().all_buttons();
    ASSERT_EQ(ids.size(), 2u);
    ModeForm->Control_Radio->click();
    TCont_Button* b = groups.button(ids[0]);
    // A press followed by a release at (5, 5), sent straight to the widget. On a group button in
    // control mode, this toggles its group window.
    const auto press = [](QWidget* w) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    };
    press(b);
    TBoxForm* open = groups.window(ids[0]);
    ASSERT_TRUE(open && open->isVisible());
    // A nested group open inside it.
    ASSERT_EQ(groups.create_row(open, 1, "Inner", 0xFF0000), row_result::made);
    // The newest button comes last in all_buttons, so the nested row's button is found by back().
    const panel_control_id inner_id = groups.levels().all_buttons().back();
    press(groups.button(inner_id));
    TBoxForm* inner = groups.window(inner_id);
    ASSERT_TRUE(inner && inner->isVisible());
    // Made but never pressed, this window stays hidden. It shows that closing and reopening the
    // Monitor window does not show windows that were not open.
    TBoxForm* shut = groups.make_window(ids[1]);
    ASSERT_NE(shut, nullptr);
    EXPECT_FALSE(shut->isVisible());

    for (TBoxForm* w : {open, inner}) {
        ASSERT_NE(w->windowHandle(), nullptr);
        // The transient parent ties each open group window, the nested one too, to the Monitor
        // window's native window.
        EXPECT_EQ(w->windowHandle()->transientParent(), m->windowHandle()) << "kept above the Monitor window";
    }

    m->close();
    for (TBoxForm* w : {open, inner, shut}) {
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString() << " closed with the Monitor window";
        EXPECT_FALSE(MainForm->window_menu_windows().contains(w));
    }
    EXPECT_TRUE(b->Down()) << "the group stays open for the Monitor's return";

    show_monitor();
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(inner->isVisible());
    EXPECT_FALSE(shut->isVisible()) << "a group that was closed stays closed";
    EXPECT_TRUE(MainForm->window_menu_windows().contains(open));
    EXPECT_TRUE(MainForm->window_menu_windows().contains(inner));
    EXPECT_EQ(open->windowHandle()->transientParent(), m->windowHandle());

    // A group closed while the Monitor shows does not come back with it.
    press(b);
    EXPECT_FALSE(open->isVisible());
    m->close();
    show_monitor();
    EXPECT_FALSE(open->isVisible());
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A group's name, a group button's new name and a label's text are 8-bit in the document: a
// character it cannot hold is refused as it is entered, naming it, and nothing changes.
TEST_F(MonitorProgram, texts_the_document_cannot_hold_are_refused_at_entry_and_nothing_changes)
{
    finish_splash();
    show_monitor();
    TImageForm* m = monitor();
    GroupWindows& groups = m->groups();
    TGroupForm* dialog = shell.windows.GroupForm;
    m->editor().mouse_down(panel_button::right, {20, 20});
    m->Add_AreaBox->trigger();
    // Latin-1 text is accepted. With the count box at its default, one button is made, named
    // "Präsentation1".
    dialog->Edit1->setText(QStringLiteral("Präsentation"));
    dialog->Button1->click();
    ASSERT_EQ(groups.levels().all_buttons().size(), 1u);
    TCont_Button* b = groups.button(groups.levels().all_buttons()[0]);
    EXPECT_EQ(b->Caption_Text(), QStringLiteral("Präsentation1")) << "Latin-1 is kept";
    PanelEditor& editor = m->editor();
    const int32_t label = editor.model().add_label({30, 140, 90, 158});
    editor.label_text_changed(label, "Gain");
    editor.label_enter(label);
    // The label's stored bytes after "Gain". Every refused entry below must leave them unchanged.
    const QByteArray before = m->editor().model().label(label)->text;

    // Each case enters a text through one dialog. The lambdas capture by reference, so they act on
    // the live windows at the time they run.
    const struct {
        const char* name;
        std::function<void()> enter;
        QString refused;
    } cases[] = {
        {"group dialog", [&] {
             m->editor().mouse_down(panel_button::right, {20, 60});
             m->Add_AreaBox->trigger();
             dialog->Edit1->setText(QStringLiteral("Zone Пётр"));
             dialog->Button1->click();
         }, QStringLiteral("\"П\", \"ё\", \"т\", \"р\"")},
        {"name dialog", [&] {
             b->Change_name->trigger();
             shell.windows.Name_Form->Edit1->setText(QStringLiteral("音量"));
             shell.windows.Name_Form->Button1->click();
         }, QStringLiteral("\"音\", \"量\"")},
        {"label properties", [&] {
             editor.mouse_down(panel_button::right, {32, 142});
             editor.mouse_up(panel_button::right, {32, 142});
             m->property1->trigger();
             shell.windows.PropertyForm->Edit2->setText(QStringLiteral("Заголовок"));
             shell.windows.PropertyForm->ok_Button->click();
         }, QStringLiteral("\"З\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.calls.clear();
        c.enter();
        // Each refusal shows exactly one box captioned "Error". Its text lists every refused
        // character in quotes, separated by commas, as in the case table.
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_TRUE(boxes.calls[0].text.contains(c.refused)) << boxes.describe();
        EXPECT_EQ(groups.levels().all_buttons().size(), 1u);
        EXPECT_EQ(b->Caption_Text(), QStringLiteral("Präsentation1"));
        EXPECT_EQ(editor.model().label(label)->text, before);
    }
    // The group dialog was left open by the first case, with its text as typed. The test closes
    // all three dialogs before going on.
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open with the name as typed";
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("Zone Пётр"));
    dialog->close();
    shell.windows.Name_Form->close();
    shell.windows.PropertyForm->close();

    // Typed into a new label's own edit box, the character is refused as it is typed.
    m->editor().mouse_down(panel_button::right, {40, 200});
    m->AddLabelClick();
    const int32_t typed = m->editor().model().labels().back().id;
    TBrixEdit* edit = m->label_edit(typed);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Stage"));
    boxes.calls.clear();
    // Key_unknown with the text "Ж" delivers a typed character that has no key code. The edit box
    // refuses it at the key, so both the box and the model keep "Stage".
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ж"));
    QApplication::sendEvent(edit, &key);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("\"Ж\""))) << boxes.describe();
    EXPECT_EQ(edit->text(), QStringLiteral("Stage"));
    EXPECT_EQ(editor.model().label(typed)->text, QByteArray("Stage"));
}

// Group names, group button names and label texts are Windows-ANSI (code page 1252) in the
// document: "€", "–" and "‰" are kept as typed, saved as their bytes, read back and shown as
// they were; a document of an older installation shows its bytes 0x80 to 0x9F as the code
// page's characters and saves them back unchanged.
TEST_F(MonitorProgram, windows_ansi_texts_are_kept_saved_and_shown_exactly)
{
    finish_splash();
    show_monitor();
    TImageForm* m = monitor();
    GroupWindows& groups = m->groups();
    TGroupForm* dialog = shell.windows.GroupForm;
    m->editor().mouse_down(panel_button::right, {20, 20});
    m->Add_AreaBox->trigger();
    dialog->Edit1->setText(QStringLiteral("Zone €"));
    dialog->ComboBox1->setCurrentIndex(1);
    dialog->Button1->click();
    ASSERT_EQ(groups.levels().all_buttons().size(), 2u) << boxes.describe();
    TCont_Button* first = groups.button(groups.levels().all_buttons()[0]);
    TCont_Button* second = groups.button(groups.levels().all_buttons()[1]);
    // Index 1 again makes two buttons, named with the text and their number. Each button is as
    // wide as its caption's text width plus kGroupButtonTextMargin.
    EXPECT_EQ(second->Caption_Text(), QStringLiteral("Zone €2"));
    EXPECT_EQ(second->width(), canvas::text_width(canvas::default_font(), QStringLiteral("Zone €2")) + kGroupButtonTextMargin);
    first->Change_name->trigger();
    EXPECT_EQ(shell.windows.Name_Form->Edit1->text(), QStringLiteral("Zone €1"));
    shell.windows.Name_Form->Edit1->setText(QStringLiteral("Zone €"));
    shell.windows.Name_Form->Button1->click();
    EXPECT_EQ(first->Caption_Text(), QStringLiteral("Zone €"));

    const QString label_text = QStringLiteral("– 5 ‰");
    m->editor().mouse_down(panel_button::right, {40, 200});
    m->AddLabelClick();
    const int32_t label = m->editor().model().labels().back().id;
    TBrixEdit* edit = m->label_edit(label);
    ASSERT_NE(edit, nullptr);
    for (const QChar c : label_text) {
        // Each character is sent as its own key event carrying that character, the same way the
        // refused "Ж" was sent above.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    // In code page 1252, "–" is stored as byte 0x96 and "‰" as 0x89; the spaces and the digit keep
    // their ASCII bytes.
    EXPECT_EQ(m->editor().model().label(label)->text, QByteArray("\x96 5 \x89"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    design_document_s saved;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(path), saved, error)) << error.message().toStdString();
    ASSERT_EQ(saved.monitor.levels.size(), 1u);
    ASSERT_EQ(saved.monitor.levels[0].size(), 2u);
    EXPECT_EQ(saved.monitor.levels[0][0].caption, QByteArray("Zone \x80"));
    EXPECT_EQ(saved.monitor.levels[0][1].caption, QByteArray("Zone \x80" "2"));
    ASSERT_EQ(saved.monitor.labels.size(), 1u);
    EXPECT_EQ(saved.monitor.labels[0].text, QByteArray("\x96 5 \x89"));

    // Read back, the buttons, the group tree and the label show the texts as typed.
    const auto shown = [&](const QString& caption_1, const QString& caption_2, const QString& text) {
        ASSERT_EQ(groups.levels().all_buttons().size(), 2u);
        TCont_Button* b1 = groups.button(groups.levels().all_buttons()[0]);
        TCont_Button* b2 = groups.button(groups.levels().all_buttons()[1]);
        EXPECT_EQ(b1->Caption_Text(), caption_1);
        EXPECT_EQ(b2->Caption_Text(), caption_2);
        ModeForm->Button1->click();
        QTreeWidgetItem* root = shell.windows.GroupTree->root();
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->child(0)->text(0), caption_1);
        EXPECT_EQ(root->child(1)->text(0), caption_2);
        shell.windows.GroupTree->close();
        ASSERT_EQ(m->editor().model().labels().size(), 1u);
        const panel_label_s& l = m->editor().model().labels()[0];
        // The label's width is the font's advance for the expected text plus kLabelBitmapMargin.
        // So the bytes must be drawn as those exact characters.
        EXPECT_EQ(m->widgets().label_size(l.id).width(),
                  QFontMetrics(label_font(l.look)).horizontalAdvance(text) + kLabelBitmapMargin)
            << "the label is drawn with its characters";
        const QPoint at(l.rect.left + 2, l.rect.top + 2);
        m->editor().mouse_down(panel_button::right, {at.x(), at.y()});
        m->editor().mouse_up(panel_button::right, {at.x(), at.y()});
        m->property1->trigger();
        EXPECT_EQ(shell.windows.PropertyForm->Edit2->text(), text);
        shell.windows.PropertyForm->close();
    };
    ASSERT_TRUE(MainForm->documents().file_new());
    ASSERT_TRUE(MainForm->documents().load_design_file(path));
    shown(QStringLiteral("Zone €"), QStringLiteral("Zone €2"), label_text);

    // An older installation's document holding every byte from 0x80 to 0x9F.
    QByteArray high;
    // Builds the 32 bytes 0x80 to 0x9F, one per character of high_text, in the same order.
    for (int b = 0x80; b < 0xA0; ++b)
        high += static_cast<char>(b);
    const QString high_text = QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    // A copy of the saved document with new captions and label text, written with
    // write_design_document and save_file_bytes rather than through the program.
    design_document_s older = saved;
    older.monitor.levels[0][0].caption = "\x84" "Chor\x93";
    older.monitor.levels[0][1].caption = "\x8A\x9A\x8C\x9C\x9F";
    older.monitor.labels[0].text = high;
    const QString older_path = dir.filePath(QStringLiteral("older.orv"));
    QString save_error;
    ASSERT_TRUE(save_file_bytes(older_path, write_design_document(older), &save_error)) << save_error.toStdString();
    ASSERT_TRUE(MainForm->documents().load_design_file(older_path));
    shown(QStringLiteral("„Chor“"), QStringLiteral("ŠšŒœŸ"), high_text);
    // Saves back to older_path, the file just loaded. The levels and labels read from it must
    // equal the bytes written.
    ASSERT_TRUE(MainForm->documents().file_save());
    design_document_s again;
    ASSERT_TRUE(read_design_document(file_bytes(older_path), again, error)) << error.message().toStdString();
    EXPECT_EQ(again.monitor.levels, older.monitor.levels);
    EXPECT_EQ(again.monitor.labels, older.monitor.labels);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A user without the right to edit the Monitor window (words 175 and 0x0BF) finds every way into
// edit mode closed: the Window menu's "Tool", the palette's Edit radio, the windows' mode items,
// "Add Group"; a word without bits 6 and 7 also loses the group tree.
TEST_F(MonitorProgram, a_user_who_may_not_edit_the_monitor_window_reaches_no_way_into_edit_mode)
{
    finish_splash();
    show_monitor();
    TImageForm* m = monitor();
    ASSERT_TRUE(ModeForm->isVisible());
    // Looks for the Window menu action whose text equals the palette's title. Returns null when
    // the menu has no such action.
    auto tool_entry = [&]() -> QAction* {
        for (QAction* a : MainForm->MI_Window->actions())
            if (a->text() == ModeForm->windowTitle())
                return a;
        return nullptr;
    };
    ASSERT_NE(tool_entry(), nullptr);
    ModeForm->Edit_Radio->click();
    ASSERT_TRUE(shell.panels.palette().edit_mode());
    for (int32_t word : {kTechnicianRights, 0x0BF}) {
        SCOPED_TRACE(word);
        logged_user.rights = word;
        // Rights are applied right after the word is set. The palette must hide and the palette
        // must leave edit mode at once.
        apply_user_rights(shell, 0);
        EXPECT_FALSE(ModeForm->isVisible());
        EXPECT_FALSE(shell.panels.palette().edit_mode());
        // The Monitor window's command lists the tool window again before the rights apply.
        MainForm->ShowImageControlWindow1->trigger();
        EXPECT_FALSE(ModeForm->isVisible());
        // The entry may be missing from the menu. If it is there, it must be disabled, and neither
        // triggering it nor passing it to MI_Win_Click may show the palette.
        if (QAction* entry = tool_entry()) {
            EXPECT_FALSE(entry->isEnabled());
            entry->trigger();
            MainForm->MI_Win_Click(entry);
        }
        EXPECT_FALSE(ModeForm->isVisible()) << "the Window menu brings the tool window back";
        ModeForm->Edit_Radio->click();
        EXPECT_FALSE(shell.panels.palette().edit_mode()) << "the palette's Edit";
        m->EditModel1->trigger();
        EXPECT_FALSE(shell.panels.palette().edit_mode()) << "the Monitor window's EditMode";
        m->editor().mouse_down(panel_button::right, {20, 20});
        m->Add_AreaBox->trigger();
        EXPECT_FALSE(shell.windows.GroupForm->isVisible()) << "Add Group";
        EXPECT_FALSE(shell.panels.palette().edit_mode());
        EXPECT_TRUE(MainForm->GroupTreeView1->isEnabled()) << "bit 7 keeps the group tree";
        // Clear MCU Data is enabled exactly when the word has the right_modify_design bit,
        // whichever of the two words is applied.
        EXPECT_EQ(MainForm->Cleanmcudata1->isEnabled(), (word & right_modify_design) != 0) << "Clear MCU Data";
    }
    // Without bits 6 and 7 the group tree goes as the Monitor window's item does.
    shell.windows.GroupTree->show();
    // 0x03F has bits 6 and 7 clear, while 0x0BF above has bit 7 set. Applying 0x03F disables the
    // tree's menu item and closes the tree window opened just before.
    logged_user.rights = 0x03F;
    apply_user_rights(shell, 0);
    EXPECT_FALSE(MainForm->GroupTreeView1->isEnabled());
    EXPECT_FALSE(shell.windows.GroupTree->isVisible());

    // The designer gets them all back.
    logged_user.rights = kDesignerRights;
    // The designer's word enables the palette's Window menu entry again. It also shows the
    // palette, allows edit mode and enables the tree item.
    apply_user_rights(shell, 0);
    MainForm->ShowImageControlWindow1->trigger();
    ASSERT_NE(tool_entry(), nullptr);
    EXPECT_TRUE(tool_entry()->isEnabled());
    EXPECT_TRUE(ModeForm->isVisible());
    ModeForm->Edit_Radio->click();
    EXPECT_TRUE(shell.panels.palette().edit_mode());
    EXPECT_TRUE(MainForm->GroupTreeView1->isEnabled());
}
