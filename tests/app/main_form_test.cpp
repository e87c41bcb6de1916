// The main window: menus, tool bars and actions under their names, the Window menu rules,
// the output queue, the sample-rate selector, the flag setters' command states and the
// close query.
#include "app_fixture.h"

#include "admin/ath_state.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/window_frames.h"
#include "core/design_context.h"
#include "app/main_form.h"
#include "core/build_config.h"
#include "app/design_windows.h"
#include "dsp/ui/dspd_form.h"
#include "app/msg_form.h"
#include "core/ui/tree_form.h"
#include "designer/component_form.h"
#include "dsp/dsp_design.h"
#include "designer/mode_form.h"
#include "designer/view_form.h"
#include "dsp/dsp_output.h"
#include "platform/clock_timer.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {
QStringList menu_texts(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << a->text();
    return out;
}
} // namespace

TEST_F(StartedProgram, MenusItemsActionsAndToolBarsCarryTheirNamesAndCaptions)
{
    // Each test first lets the fixture finish the splash stage before any main-window state is
    // read or changed.
    finish_splash();
    QStringList menus;
    // Only visible top-level menu actions are collected, so a menu whose action is hidden, such as
    // RTC Set, is left out of the expected list.
    for (QAction* a : MainForm->MainFormMenu->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, QStringList({"File", "Preset manager", "E&dit", "View", "User", "Compile", "Communication",
                                  "Tools", "Window", "Help"}));
    EXPECT_FALSE(MainForm->RTCSet->menuAction()->isVisible()) << "\"RTC Set\" is hidden";
    EXPECT_FALSE(MainForm->DSPUPDate1->isVisible()) << "\"DSP Update\" is hidden";

    // Each pair is an object name and its expected caption. A null caption checks only that
    // exactly one action of that name exists, not its text.
    const std::pair<const char*, const char*> items[] = {
        {"NewBRIXSystem1", "&New"}, {"SaveBRIXSystem1", "&Save"}, {"SaveAsBRIXSystem1", "Save &As"},
        {"LoadBRIXSystem1", "&Open"}, {"Exit1", "E&xit"}, {"MI_pm_new", "New"}, {"MI_pm_save", "Save"},
        {"MI_pm_saveas", "Save as"}, {"MI_pm_load", "Open"}, {"MI_preset1", "Preset 1"},
        {"MI_preset2", "Preset 2"}, {"MI_preset3", "Preset 3"}, {"Cut1", "C&ut"}, {"Copy1", "&Copy"},
        {"Paste1", "&Paste"}, {"Delete1", "&Delete"}, {"ItemWindow1", "Component Window"},
        {"MessageWindow1", "System status  Window"}, {"ShowImageControlWindow1", "Monitor Window"},
        {"ViewTable1", "Logic / Analog"}, {"Presetwindow1", "Preset window"}, {"GroupTreeView1", "GroupTreeView"},
        {"RTCSet1", "RTC Set"}, {"UserManage1", "User Management"}, {"Logour", "Logout"},
        {"Compile2", "Compile"}, {"Configure1", "Store preset"}, {"Storeall1", "Store all presets"},
        {"Reverse1", "Retrieve preset"}, {"Reverseall1", "Retrieve all presets"},
        {"BRIXConnectonoff1", "Connect to machine"}, {"LanguageEdit1", "Language Edit"}, {"Open1", "Options"},
        {"MI_3rd_control", "3rd Party Control"}, {"Freeze1", "Lock / Unlock"}, {"DSPUPDate1", "DSP Update"},
        {"UpdateMCU1", "Update "}, {"Cleanmcudata1", "Clear MCU Data"}, {"VRadjust1", "VR Calibration"},
        {"VerCheck1", "Version Check"}, {"About1", "About"},
        // Actions, also those that no visible item carries.
        {"Act_file_new", "&New"}, {"File_Save", "&Save"}, {"act_saveas", "Save &As"}, {"File_Load", "&Open"},
        {"File_Exit", "E&xit"}, {"BRIX_New", "BRIX"}, {"ORV_New", "&New"}, {"File_New", nullptr},
        {"File_Close", nullptr}, {"Action1", nullptr}, {"UID_AICW", nullptr}, {"UID_SICW", nullptr},
        {"UID_DICW", nullptr}, {"RTC_RSet", nullptr}, {"Compile_RC", nullptr},
    };
    for (const auto& [name, text] : items) {
        SCOPED_TRACE(name);
        // findChildren searches the whole child tree by object name, so the size check of one
        // catches both a missing action and a name given to two actions.
        const auto found = MainForm->findChildren<QAction*>(QLatin1String(name));
        ASSERT_EQ(found.size(), 1);
        if (text) {
            EXPECT_EQ(found[0]->text(), QLatin1String(text));
        }
    }
    // The submenu title ends in two spaces, and its three items repeat the captions of the
    // separate MI_preset actions.
    EXPECT_EQ(MainForm->MI_preset_change->title(), "Change  ");
    EXPECT_EQ(menu_texts(MainForm->MI_preset_change), QStringList({"Preset 1", "Preset 2", "Preset 3"}));
    // The four Edit commands start disabled after startup.
    for (QAction* a : {MainForm->Cut1, MainForm->Copy1, MainForm->Paste1, MainForm->Delete1})
        EXPECT_FALSE(a->isEnabled());

    // Each tool button is matched by object name and checked by its tooltip, not by a visible
    // caption.
    const std::pair<const char*, const char*> buttons[] = {
        {"RzToolbarButton1", "New"}, {"RzTB_load", "Load"}, {"RzTB_save", "Save"}, {"RzTB_compile", "Compile"},
        {"RzToolbarButton6", "Store"}, {"RzToolbarButton2", "Reverse"}, {"RzToolbarButton3", "Scan machine"},
        {"RzToolbarButton5", "Communication"}, {"RzToolbarButton4", "Save machine parameters"},
    };
    for (const auto& [name, hint] : buttons) {
        auto* b = MainForm->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip(), QLatin1String(hint)) << name;
    }
    // Tool bar order: the first bar ends with the sample-rate label and combo.
    const auto first = MainForm->RzToolbar1->actions();
    // Eight actions on the first bar: buttons sit at positions 0 and 5, and positions 6 and 7 hold
    // the widgets for the label and the combo. widgetForAction returns the widget placed for each
    // action.
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(MainForm->RzToolbar1->widgetForAction(first[0])->objectName(), "RzToolbarButton1");
    EXPECT_EQ(MainForm->RzToolbar1->widgetForAction(first[5])->objectName(), "RzToolbarButton2");
    EXPECT_EQ(MainForm->RzToolbar1->widgetForAction(first[6])->objectName(), "RzLabel1");
    EXPECT_EQ(MainForm->RzLabel1->text(), "   Sample rate    ");
    EXPECT_EQ(MainForm->RzToolbar1->widgetForAction(first[7])->objectName(), "RzCB_sample_rate");
    // The network bar has four actions, and its first widget is the port-search combo.
    const auto net = MainForm->Net_RzToolbar->actions();
    ASSERT_EQ(net.size(), 4);
    EXPECT_EQ(MainForm->Net_RzToolbar->widgetForAction(net[0])->objectName(), "RzComboBox1");
    EXPECT_EQ(MainForm->RzComboBox1->toolTip(), "Search COM Port");
    EXPECT_EQ(MainForm->Tm_dsp_output->objectName(), "Tm_dsp_output");
    // Timer1 is set to an interval of 1 but is not running once startup is done.
    EXPECT_EQ(MainForm->Timer1->interval(), 1);
    EXPECT_FALSE(MainForm->Timer1->enabled());
    EXPECT_FALSE(MainForm->ListBox1->isVisible());
    // The open dialog offers the edition's own document type only.
    const char* filter = build::edition() == build::kEditionKLT8    ? "KLT8|*.klt"
                         : build::edition() == build::kEditionQZ310 ? "QZ310|*.qz"
                                                                    : "ORV|*.orv";
    // The filter follows build::edition(). Each of the two named editions gets its own type, and
    // any other edition gets the third.
    EXPECT_EQ(MainForm->open_dialog_filter, filter);
}

TEST_F(StartedProgram, WindowMenuListsAWindowOnceWithItsCaptionAtAddTime)
{
    finish_splash();
    QMenu* menu = MainForm->MI_Window;
    ASSERT_EQ(menu->objectName(), "MI_Window");
    // The new design of the current preset slot lists its design window first.
    ASSERT_NE(current_dsp_window(), nullptr);
    // After startup the menu already holds one entry, the current slot's design window. Removing
    // it leaves the menu empty for the rest of the test.
    EXPECT_EQ(menu_texts(menu), QStringList({"DSP Design Window"}));
    MainForm->remove_window_menu(current_dsp_window());
    EXPECT_TRUE(menu->actions().isEmpty());

    MainForm->add_window_menu(ModeForm);
    // The second add of the same window must not add a second entry.
    MainForm->add_window_menu(ModeForm);
    EXPECT_EQ(menu_texts(menu), QStringList({"Tool"})) << "adding twice gives one item";

    MainForm->add_window_menu(ViewForm);
    // The rename happens after ModeForm was added, so its entry must keep the caption read at add
    // time.
    ModeForm->setWindowTitle("Tool palette");
    EXPECT_EQ(menu_texts(menu), QStringList({"Tool", "Logic and Analog Control"}))
        << "the caption is taken when the window is added";

    // Clicking an item shows its window.
    EXPECT_FALSE(ViewForm->isVisible());
    // Index 1 is ViewForm's entry because entries keep the order in which windows were added.
    menu->actions()[1]->trigger();
    EXPECT_TRUE(ViewForm->isVisible());

    MainForm->remove_window_menu(ModeForm);
    EXPECT_EQ(menu_texts(menu), QStringList({"Logic and Analog Control"}));
    // window_menu_windows lists the windows still tracked, in add order, so only ViewForm remains.
    MainForm->remove_window_menu(ModeForm); // nothing left of it: no effect
    EXPECT_EQ(MainForm->window_menu_windows(), QList<QWidget*>({ViewForm}));
    MainForm->remove_window_menu(ViewForm);
    EXPECT_TRUE(menu->actions().isEmpty());
    // Puts back the caption changed above, so ModeForm ends with the title it had when the test
    // began.
    ModeForm->setWindowTitle("Tool");
}

TEST_F(StartedProgram, WindowMenuEntryOfADestroyedWindowIsDroppedOnClick)
{
    finish_splash();
    // Dropping the design window's entry makes the new window's entry the only one, at index 0.
    MainForm->remove_window_menu(current_dsp_window());
    // The window has no parent, so nothing else owns it and deleting it directly is the test's own
    // job.
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setWindowTitle("short-lived");
    MainForm->add_window_menu(w);
    ASSERT_EQ(MainForm->MI_Window->actions().size(), 1);
    QAction* item = MainForm->MI_Window->actions()[0];
    delete w;
    // Triggering the entry of a deleted window removes that entry instead of showing anything.
    item->trigger(); // must not touch the freed window
    EXPECT_TRUE(MainForm->MI_Window->actions().isEmpty());
}

TEST_F(StartedProgram, DesignWindowEntryFollowsTheModifyDesignRight)
{
    finish_splash();
    close_dsp_window(); // a stand-in takes the design window's place
    // A local top-level widget is placed in the design slot. The menu code then treats it as the
    // design window.
    QWidget design(nullptr, Qt::Window);
    design.setWindowTitle("DSP Design Window");
    shell.design_windows.set_slot(kSingleDesignSlot, &design);
    MainForm->add_window_menu(ModeForm);
    MainForm->add_window_menu(&design);
    // Saves the rights so each branch can change one bit and the end of the test can restore them.
    const int32_t rights = logged_user.rights;

    // Without the modify-design right, enable_dsp_window_menu disables only the entry of the
    // window held in the design slot. That entry is index 1, because the design was added after
    // ModeForm.
    logged_user.rights = rights & ~right_modify_design;
    MainForm->enable_dsp_window_menu();
    EXPECT_FALSE(MainForm->MI_Window->actions()[1]->isEnabled());
    EXPECT_TRUE(MainForm->MI_Window->actions()[0]->isEnabled()) << "only the design window's entry";
    logged_user.rights = rights | right_modify_design;
    MainForm->enable_dsp_window_menu();
    EXPECT_TRUE(MainForm->MI_Window->actions()[1]->isEnabled());

    logged_user.rights = rights;
    MainForm->remove_window_menu(&design);
    MainForm->remove_window_menu(ModeForm);
    // The slot and menu must let go of the local widget before it is destroyed at the end of this
    // scope; otherwise they would keep a pointer to a freed widget.
    shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
}

TEST_F(StartedProgram, OutputQueueOfTheMainWindowSendsEachRowOnceAfterTheFirstQueue)
{
    finish_splash();
    std::vector<int> sent;
    // The sender is replaced by a recorder. The lambda captures `sent` by reference, and `sent`
    // lives until the test ends.
    MainForm->dsp_output_queue().set_sender([&sent](int row) { sent.push_back(row); });
    auto sent_dsp_rows = [&sent] { return sent; };
    EXPECT_FALSE(MainForm->Tm_dsp_output->enabled());
    // The first row queued starts the output timer.
    MainForm->queue_dsp_output(3);
    EXPECT_TRUE(MainForm->Tm_dsp_output->enabled());
    MainForm->queue_dsp_output(1);
    // Row 3 is already waiting, so this second queue of it adds nothing. Rows are sent in the
    // order they were first queued, giving {3, 1}.
    MainForm->queue_dsp_output(3);
    EXPECT_TRUE(sent_dsp_rows().empty());
    // tick() runs one timer step directly. That step sends every waiting row and then stops the
    // timer once the queue is empty.
    MainForm->Tm_dsp_output->tick();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{3, 1}));
    EXPECT_FALSE(MainForm->Tm_dsp_output->enabled());
    // Rows of a removed module leave the program's queue.
    MainForm->queue_dsp_output(8);
    MainForm->queue_dsp_output(2);
    // renumber maps each waiting row through the function, and a result of -1 drops the row. Here
    // 8 becomes -1 and is dropped, and 2 stays as 2, so only 2 is added to the sent list.
    MainForm->dsp_output_queue().renumber([](int row) { return row == 8 ? -1 : row; });
    MainForm->Tm_dsp_output->tick();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{3, 1, 2}));
}

TEST_F(StartedProgram, SampleRateComboShowsCodesAndRefusesOthers)
{
    finish_splash();
    QComboBox* combo = MainForm->RzCB_sample_rate;
    // Two fixed items: index 0 is "48k" and index 1 is "96k".
    EXPECT_EQ(combo->count(), 2);
    EXPECT_FALSE(combo->isEditable());
    ctx.set_sample_rate_code(0);
    // Choosing the item from code sets the combo without running the change handler, so the stored
    // code stays 0.
    MainForm->set_sample_rate_combo(1);
    EXPECT_EQ(combo->currentText(), "96k");
    EXPECT_EQ(ctx.sample_rate_code(), 0) << "selecting by program does not run the change handler";
    MainForm->set_sample_rate_combo(0);
    EXPECT_EQ(combo->currentText(), "48k");
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    // Index 2 is beyond the two items. It raises a Stop-icon error box and leaves the current item
    // as it was.
    MainForm->set_sample_rate_combo(2);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Error sample rate value.");
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(combo->currentText(), "48k") << "the combo keeps its item";
}

TEST_F(StartedProgram, ChoosingASampleRateMarksAnOpenDesignModifiedAndNotCompiled)
{
    finish_splash();
    QComboBox* combo = MainForm->RzCB_sample_rate;
    // The flags start as compiled and unmodified so that any change the combo makes shows up.
    MSGForm->set_compiled(1);
    MSGForm->set_modified(0);

    // No design open: only the code changes.
    editor_kind = document_kind::no_design;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "96k");
    EXPECT_EQ(ctx.sample_rate_code(), 1);
    EXPECT_EQ(ctx.design_modified(), 0);
    EXPECT_EQ(ctx.design_compiled(), 1);

    // A single-processor design open (the new design of the current slot): modified and not
    // compiled.
    ASSERT_NE(current_dsp_window(), nullptr);
    // With a single-processor design open, the same user change also marks the design modified and
    // not compiled, and the status texts follow.
    editor_kind = document_kind::single_design;
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(ctx.sample_rate_code(), 0);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(MSGForm->SzSP_modify->text(), "Modified");
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(MSGForm->SzSP_compile->text(), "Not Compiled");
    EXPECT_TRUE(combo->isEnabled());
}

TEST_F(StartedProgram, FlagSettersOwnTheFlagsAndEnableTheMatchingCommands)
{
    finish_splash();
    // Compile stays enabled whatever the flag.
    MainForm->RzTB_compile->setEnabled(false);
    MainForm->Compile2->setEnabled(false);
    MSGForm->set_compiled(0);
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(MSGForm->SzSP_compile->text(), "Not Compiled");
    EXPECT_TRUE(MainForm->RzTB_compile->isEnabled());
    EXPECT_TRUE(MainForm->Compile2->isEnabled());
    MSGForm->set_compiled(1);
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_EQ(MSGForm->SzSP_compile->text(), "Compiled");
    EXPECT_TRUE(MainForm->RzTB_compile->isEnabled());

    // set_modified(1) enables both the save button and the File Save item. set_modified(0)
    // disables both and clears the status text to an empty string.
    MSGForm->set_modified(1);
    EXPECT_EQ(ctx.design_modified(), 1);
    EXPECT_EQ(MSGForm->SzSP_modify->text(), "Modified");
    EXPECT_TRUE(MainForm->RzTB_save->isEnabled());
    EXPECT_TRUE(MainForm->SaveBRIXSystem1->isEnabled());
    MSGForm->set_modified(0);
    EXPECT_EQ(MSGForm->SzSP_modify->text(), "");
    EXPECT_FALSE(MainForm->RzTB_save->isEnabled());
    EXPECT_FALSE(MainForm->SaveBRIXSystem1->isEnabled());

    // The preset-manager flag works the same way, with its own status text and the MI_pm_save
    // command.
    MSGForm->set_pm_modified(1);
    EXPECT_EQ(ctx.pm_file_modified(), 1);
    EXPECT_EQ(MSGForm->RzSP_pmfile->text(), "Pm file modified");
    EXPECT_TRUE(MainForm->MI_pm_save->isEnabled());
    MSGForm->set_pm_modified(0);
    EXPECT_EQ(MSGForm->RzSP_pmfile->text(), "");
    EXPECT_FALSE(MainForm->MI_pm_save->isEnabled());
}

TEST_F(StartedProgram, CloseQueryAsksTheDesignFirstAndThePresetManagerOnlyWhenItAgrees)
{
    finish_splash();
    // The spy counts main_window_closed emissions, so the test can see whether a close really went
    // through.
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    MSGForm->set_modified(1);
    // Both flags are set so that both the design question and the preset-manager question could be
    // asked.
    MSGForm->set_pm_modified(1);

    // boxes.answers holds scripted replies, used in order, one per message box the program shows.
    boxes.answers = {platform::MsgAnswer::Cancel};
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_EQ(boxes.calls.size(), 1u) << "Cancel to the design prompt asks nothing more\n" << boxes.describe();
    // The prompt text is the slot caption, "Preset 1 (New)", then a newline and the save question.
    EXPECT_EQ(boxes.calls[0].text, "Preset 1 (New)\nFile has been modified. Save changes?") << "names the slot and file";
    EXPECT_EQ(boxes.calls[0].caption, "Warning");
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_EQ(closed.count(), 0);

    boxes.calls.clear();
    // No skips saving the design and goes on to the preset-manager question. Cancel there still
    // keeps the window open.
    boxes.answers = {platform::MsgAnswer::No, platform::MsgAnswer::Cancel};
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, "Preset manager file modified, save?");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(app_closing, 0);

    boxes.calls.clear();
    // No to both questions lets the close complete: the window hides, the signal fires once and
    // app_closing becomes 1.
    boxes.answers = {platform::MsgAnswer::No, platform::MsgAnswer::No};
    MainForm->close();
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(app_closing, 1);
}

// Exit with changes in two slots: each question names its slot and file; a Cancel at the
// second slot leaves the program on the slot it was on, shown so in the menu and the preset
// window, with the design that was open.
TEST_F(StartedProgram, ACancelledExitLeavesTheSlotThatWasOpen)
{
    finish_splash();
    // Slot 3 (index 2) is opened and marked modified, then slot 1 (index 0) is opened and marked
    // modified too. That gives two slots with changes.
    MainForm->MI_preset3->trigger();
    ASSERT_EQ(ctx.current_preset_slot(), 2);
    MSGForm->set_modified(1);
    MainForm->MI_preset1->trigger();
    ASSERT_EQ(ctx.current_preset_slot(), 0);
    MSGForm->set_modified(1);
    TDSPDForm* open_design = current_dsp_window();
    // The preset-manager flag is cleared so that only the two design questions can appear.
    MSGForm->set_pm_modified(0);

    boxes.calls.clear();
    // No to slot 1, then Cancel at slot 3, which the query had moved to in order to ask about it.
    boxes.answers = {platform::MsgAnswer::No, platform::MsgAnswer::Cancel};
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    QStringList texts;
    for (const auto& call : boxes.calls)
        texts << call.text;
    EXPECT_EQ(texts, (QStringList{"Preset 1 (New)\nFile has been modified. Save changes?",
                                  "Preset 3 (New)\nFile has been modified. Save changes?"}));
    // After the cancel the program is back on index 0, with that slot's menu check, selector
    // entry, modified flag and single-processor editor.
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_TRUE(MainForm->MI_preset1->isChecked());
    EXPECT_FALSE(MainForm->MI_preset3->isChecked());
    EXPECT_EQ(Fm_preset->RzCB_preset->currentIndex(), 0);
    EXPECT_EQ(ctx.design_modified(), 1);
    ASSERT_NE(current_dsp_window(), nullptr);
    EXPECT_EQ(editor_kind, document_kind::single_design);
    (void)open_design;
}

TEST_F(StartedProgram, ConfirmationsOfStoreAllAndRetrieveAll)
{
    finish_splash();
    boxes.answers = {platform::MsgAnswer::No, platform::MsgAnswer::No};
    // With No to each confirmation, the store-all and retrieve-all prompts are each shown once, in
    // trigger order.
    MainForm->Storeall1->trigger();
    MainForm->Reverseall1->trigger();
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, "Store all presets to processor ?");
    EXPECT_EQ(boxes.calls[0].caption, "Store all presets");
    EXPECT_EQ(boxes.calls[1].text, "Do you wish to retrieve all presets from the processor?");
    EXPECT_EQ(boxes.calls[1].caption, "Retrieve all presets");
    EXPECT_EQ(boxes.calls[1].buttons, platform::MsgButtons::YesNo);
}

TEST_F(StartedProgram, MonitorCommandPlacesAndListsTheMonitorAndItsToolPalette)
{
    finish_splash();
    // Dropping the design window's entry means the Window menu ends with exactly the two windows
    // this command adds.
    MainForm->remove_window_menu(current_dsp_window());
    MainForm->ShowImageControlWindow1->trigger();
    EXPECT_TRUE(monitor_window()->isVisible());
    EXPECT_EQ(monitor_window_shown, 1);
    // Frames with their title bars, also before the window system reports them.
    EXPECT_EQ(window_frame(monitor_window()).top(), window_frame(MainForm).height());
    EXPECT_TRUE(ModeForm->isVisible());
    // Right of the Monitor window, as far as the screen allows.
    const QRect area = MainForm->screen()->availableGeometry();
    const int beside = window_frame(monitor_window()).right() + 1;
    // The palette's left edge is the first column right of the Monitor, clamped so the palette
    // fits the screen. Example: Monitor right 799 gives beside 800; with screen right 1919 and
    // palette width 300 the limit is 1620, so left is 800; with a width of 1200 the limit is 720,
    // so left is 720.
    EXPECT_EQ(window_frame(ModeForm).left(), std::min(beside, area.right() + 1 - window_frame(ModeForm).width()));
    EXPECT_EQ(window_frame(ModeForm).top(), window_frame(monitor_window()).top());
    // ModeForm is listed before the Monitor window, in the order the command adds them.
    EXPECT_EQ(MainForm->window_menu_windows(), QList<QWidget*>({ModeForm, monitor_window()}));
}

TEST_F(StartedProgram, PresetMenuItemsMoveTheCheckAndTheCurrentSlot)
{
    finish_splash();
    // Menu items are numbered from 1 and slots from 0, so MI_preset3 selects slot 2 and the
    // selector shows "Preset 3".
    MainForm->MI_preset3->trigger();
    EXPECT_EQ(ctx.current_preset_slot(), 2);
    EXPECT_TRUE(MainForm->MI_preset3->isChecked());
    EXPECT_FALSE(MainForm->MI_preset1->isChecked());
    EXPECT_EQ(Fm_preset->RzCB_preset->currentText(), "Preset 3");
    MainForm->MI_preset1->trigger();
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_FALSE(MainForm->MI_preset3->isChecked());
}

namespace {
// Where the program shows the current slot: the menu check and the preset window's selector.
struct shown_slot_s {
    // Index of the only checked preset item: -1 when none is checked, -2 when more than one is.
    int checked;
    QString selector;
};

// Scans the three items. The first checked item gives its index, and any later checked item turns
// the result into -2. Example: items 0 and 2 checked gives 0 at i=0, then -2 at i=2.
shown_slot_s shown_slot(TMainForm* main, TFm_preset* preset)
{
    int checked = -1;
    for (int i = 0; i < 3; ++i)
        if (main->preset_menu_item(i)->isChecked())
            checked = checked == -1 ? i : -2; // -2: more than one
    return {checked, preset->RzCB_preset->currentText()};
}
} // namespace

// A switch the slots refuse (the target's working file is damaged) keeps the open design, and
// the menu check and the preset window stay on its slot.
TEST_F(StartedProgram, RefusedPresetSwitchLeavesTheCheckAndThePresetWindowOnTheOpenSlot)
{
    finish_splash();
    TDSPDForm* open = current_dsp_window();
    {
        // Slot index 1 (Preset 2) gets a one-byte working file. The inner scope closes the file
        // before the switch reads it.
        QFile damaged(ctx.preset_slots[1].working_file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("\x01", 1);
    }
    boxes.calls.clear();
    // The refused switch shows exactly one box, whose text starts with the target slot's caption.
    MainForm->MI_preset2->trigger();
    ASSERT_EQ(boxes.calls.size(), 1u) << "the refusal names its cause";
    EXPECT_TRUE(boxes.calls[0].text.startsWith("Preset 2: ")) << boxes.describe();
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    // Comparing pointers shows the same window object is still open, not a new one read in again.
    EXPECT_EQ(current_dsp_window(), open) << "the old design stays open";
    const shown_slot_s shown = shown_slot(MainForm, Fm_preset);
    EXPECT_EQ(shown.checked, 0);
    EXPECT_EQ(shown.selector, "Preset 1");
}

// The close query asks about another slot's modified design in that slot; when that question
// is cancelled the program stays open on the slot it was on.
TEST_F(StartedProgram, CancelledCloseQueryReturnsToTheSlotThatWasOpen)
{
    finish_splash();
    // Slot index 1 is marked modified and then left. Slot 0, opened again, starts unmodified.
    MainForm->MI_preset2->trigger();
    MSGForm->set_modified(1);
    MainForm->MI_preset1->trigger();
    ASSERT_EQ(ctx.current_preset_slot(), 0);
    ASSERT_EQ(ctx.design_modified(), 0);

    boxes.calls.clear();
    // One Cancel is enough: only one box appears, the one for Preset 2, since slot 0's design has
    // no changes.
    boxes.answers = {platform::MsgAnswer::Cancel};
    MainForm->close();
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "Preset 2 (New)\nFile has been modified. Save changes?");
    EXPECT_EQ(ctx.current_preset_slot(), 0);
    EXPECT_EQ(ctx.design_modified(), 0) << "slot 1's own design is open again";
    const shown_slot_s shown = shown_slot(MainForm, Fm_preset);
    EXPECT_EQ(shown.checked, 0);
    EXPECT_EQ(shown.selector, "Preset 1");
    // stored_modified keeps slot index 1's changes recorded after the query went back to slot 0.
    EXPECT_EQ(ctx.preset_slots[1].stored_modified, 1) << "slot 2 keeps its changes";
}

// A module window takes one caption rule, the module's title and its instance number + 1,
// whether the module was dropped from the palette or read back with its document (here by a
// preset switch, which writes the design out and reads it again).
TEST_F(StartedProgram, ModuleWindowCaptionIsTheSameAfterADropAndAfterReadingTheDesignBack)
{
    finish_splash();
    TDSPDForm* form = current_dsp_window();
    QTreeWidgetItem* entry = nullptr;
    // Walks the palette tree until the first item whose first column is "Eq_4_Band".
    for (QTreeWidgetItemIterator it(TreeForm->DSP_RTView); *it && !entry; ++it)
        if ((*it)->text(0) == "Eq_4_Band")
            entry = *it;
    ASSERT_NE(entry, nullptr);
    QTreeWidget* view = TreeForm->DSP_RTView;
    // The view's model builds the drag payload for that item, as a real drag from the palette
    // would. The unique_ptr frees it when the test ends.
    std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->indexFromItem(entry)}));
    const QPoint at(60, 60);
    // Enter and drop are sent directly to the design window in the order a real drag delivers
    // them, at the same point.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &dropped);
    ASSERT_EQ(form->design().modules().size(), 1u);
    dsp_node_s* dropped_module = form->design().modules().front();
    // The expected caption is computed once from the dropped module's title, so it can be compared
    // again after the design is read back.
    const QString caption = QString::fromLatin1(dropped_module->title) + "(1)";
    ASSERT_NE(shell.module_windows.window_of(dropped_module), nullptr);
    EXPECT_EQ(shell.module_windows.window_of(dropped_module)->windowTitle().toStdString(), caption.toStdString());

    // The design is read back into a new window (the old one is gone; a new one may reuse its
    // address).
    const QPointer<TDSPDForm> first_window(form);
    // Switching away and back writes the design out and reads it into a new window.
    MainForm->MI_preset2->trigger();
    MainForm->MI_preset1->trigger();
    // Runs the pending deleteLater calls, so the old window is really gone before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TDSPDForm* read_back = current_dsp_window();
    ASSERT_NE(read_back, nullptr);
    ASSERT_TRUE(first_window.isNull());
    ASSERT_EQ(read_back->design().modules().size(), 1u);
    dsp_node_s* module = read_back->design().modules().front();
    ASSERT_NE(shell.module_windows.window_of(module), nullptr);
    EXPECT_EQ(shell.module_windows.window_of(module)->windowTitle().toStdString(), caption.toStdString());
}

// The delay types are captioned alike, the single-output 5 ms delay as its siblings.
TEST_F(StartedProgram, DelayModuleWindowsNameTheirFamilyAndOutputs)
{
    finish_splash();
    TDSPDForm* form = current_dsp_window();
    QTreeWidget* view = TreeForm->DSP_RTView;
    const struct {
        const char* type;
        const char* caption;
    } cases[] = {
        {"Delay_1output", "Delay 5ms 1 out(1)"},        {"Delay_2output", "Delay 5ms 2 out(1)"},
        {"Delay50_1output", "Delay 50ms 1 out(1)"},     {"Delay500_1output", "Delay 500ms 1 out(1)"},
        {"EDelay_1output", "EDelay 5ms 1 out(1)"},      {"EDelay500_8output", "EDelay 500ms 8 out(1)"},
    };
    // Each drop lands 120 pixels right of the last, starting at x=20, so the modules do not share
    // a drop point.
    int x = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QTreeWidgetItem* entry = nullptr;
        for (QTreeWidgetItemIterator it(view); *it && !entry; ++it)
            if ((*it)->text(0) == QLatin1String(c.type))
                entry = *it;
        ASSERT_NE(entry, nullptr);
        std::unique_ptr<QMimeData> mime(view->model()->mimeData({view->indexFromItem(entry)}));
        const QPoint at(x, 60);
        x += 120;
        // A snapshot taken before the drop lets the new module be found as the one pointer absent
        // from it, without depending on where modules() puts it.
        const auto before = form->design().modules();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &dropped);
        const auto after = form->design().modules();
        ASSERT_EQ(after.size(), before.size() + 1);
        const auto added = std::find_if(after.begin(), after.end(), [&](dsp_node_s* n) {
            return std::find(before.begin(), before.end(), n) == before.end();
        });
        ASSERT_NE(added, after.end());
        dsp_node_s* m = *added;
        ASSERT_NE(shell.module_windows.window_of(m), nullptr);
        // Each expected caption ends in "(1)", the first instance of its type in this design.
        EXPECT_EQ(shell.module_windows.window_of(m)->windowTitle().toStdString(), c.caption);
    }
}
