/*
 * Builds the program's main window (its actions, menus and two tool bars) and routes each command
 * to the shell's windows, document and preset commands, retrieve and store steps and request
 * queue. The constructor resets the design context's lists and builds the widgets. FormCreate
 * loads the bitmaps, levels and module catalogue, and the first show registers the module types
 * and creates the monitor window. The Window menu holds one entry per window, enabled by the
 * logged-in user's rights. The tool bars and menus follow the design context's signals, and
 * closing runs the update, design and preset-manager prompts in turn.
 */
#include "app/main_form.h"

#include "app/monitor_shell.h"

#include "admin/ath_state.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/language_main_form.h"
#include "comm/device_options.h"
#include "comm/request_queue.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/port_combo.h"
#include "comm/ui/rs232_adj_form.h"
#include "comm/ui/rs232_update_form.h"
#include "comm/ui/update_form.h"
#include "controls/graphic_globe.h"
#include "core/ui/about_form.h"
#include "core/build_config.h"
#include "core/ui/fm_option_form.h"
#include "core/ui/fm_preset_form.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "app/user_rights.h"
#include "core/orv.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/attribute_form.h"
#include "designer/freeze_form.h"
#include "designer/group_tree_form.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "designer/view_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "dsp/fn_library.h"
#include "app/design_windows.h"
#include "app/program_documents.h"
#include "app/program_end.h"
#include "core/doc/document_commands.h"
#include "core/doc/pm_file.h"
#include "app/windowed_design.h"
#include "comm/ui/com_form.h"
#include "comm/link_session.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/style_icons.h"
#include "platform/clock_timer.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
// The width the window starts with; the height is fixed later from the built menus and tool bars.
constexpr int kDesignWidth = 800;
// The main window's own Timer1 gets this interval but no handler in this file.
constexpr int kInertTimerMs = 1;

// Picks the open dialog's filter by edition; any edition other than the two named ones gets the
// ORV filter.
QString open_filter_for_edition(int32_t edition)
{
    if (edition == build::kEditionKLT8)
        return QStringLiteral("KLT8|*.klt");
    if (edition == build::kEditionQZ310)
        return QStringLiteral("QZ310|*.qz");
    return QStringLiteral("ORV|*.orv");
}

// The object name is set so the action can be found by name, for example by the language editor's
// translation.
QAction* make_action(QObject* owner, const char* name, const QString& text)
{
    auto* a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

// A null window is ignored, so commands whose window was not created do nothing.
void show_window(QWidget* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

// Without a primary screen the code falls back to a 1024×768 area, so window placement still has
// numbers to work with.
QRect screen_rect()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}
} // namespace

TMainForm::TMainForm(ProgramShell& shell, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      shell_(shell)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvanix System"));
    resize(kDesignWidth, 75);

    // Construction duties, in order.
    DesignContext& ctx = shell_.context;
    // These lists are cleared before any widget exists, so the window starts from empty picture,
    // menu and box-level lists whatever state the context held.
    ctx.picture_list.clear();
    window_menu_.clear();
    for (auto& level : ctx.box_levels)
        level.clear();
    ctx.clear_ttl_lists();
    shell_.session.init_privilege_tests();
    // The request-queue client used by the "Save machine parameters" button. Its completion and
    // failure both end the save in the Options and VR calibration windows.
    request_client_ = std::make_unique<comm_client_s>();
    request_client_->request_code = 0xC4;
    request_client_->failure = [this] { auto_save_failed(); };
    request_client_->completion = [this] { auto_save_succeeded(); };
    request_client_->word = 0x2000;
    // One entry per channel counter for the TTL input and analog channel use tables, all
    // default-constructed.
    ctx.ttl_in_channel_use.assign(kChannelCounters, exter_ch_s{});
    ctx.analog_channel_use.assign(kChannelCounters, exter_ch_s{});
    open_dialog_filter = open_filter_for_edition(build::edition());

    // This points at the shell's output queue timer, which the window does not own; the destructor
    // clears the queue but never deletes this timer.
    Tm_dsp_output = &shell_.output_queue.timer();
    Timer1 = new platform::ClockTimer(this, kInertTimerMs, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->hide();

    build_actions();
    build_menus();
    build_tool_bars();
    // Measured right after building, while every button still shows text beside its icon.
    // fit_tool_bars compares the window width to this sum to decide whether text fits.
    tool_bars_text_width_ = RzToolbar1->sizeHint().width() + Net_RzToolbar->sizeHint().width();
    // Fixes the height to what the menu bar and tool bars need, so the user can resize only the
    // width.
    setFixedHeight(sizeHint().height());

    // The commands and selectors that show the design context's state follow it.
    connect(&ctx, &DesignContext::design_compiled_changed, this, &TMainForm::compiled_shown);
    connect(&ctx, &DesignContext::design_modified_changed, this, &TMainForm::modified_shown);
    connect(&ctx, &DesignContext::pm_file_modified_changed, this, &TMainForm::pm_modified_shown);
    connect(&ctx, &DesignContext::current_preset_slot_changed, this, &TMainForm::check_preset_menu);
    connect(&ctx, &DesignContext::sample_rate_changed, this, &TMainForm::set_sample_rate_combo);
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    fit_tool_bars();
}

void TMainForm::fit_tool_bars()
{
    // A window at least as wide as the two tool bars with text shows text beside icons; a narrower
    // one shows icons only. For example, with a measured sum of 700, a width of 650 switches to
    // icons only.
    const Qt::ToolButtonStyle style = width() >= tool_bars_text_width_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolBar* bar : {RzToolbar1, Net_RzToolbar})
        for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!b->objectName().isEmpty())
                b->setToolButtonStyle(style);
}

TMainForm::~TMainForm()
{
    // Destruction duties, in order.
    delete_monitor_window();
    // The library is freed only if first_show_duties registered it, so a window that was never
    // shown frees nothing.
    if (library_registered_)
        shell_.library.free_dsp_function_lib();
    for (auto& n : window_menu_)
        delete n.item;
    window_menu_.clear();
    shell_.context.clear_ttl_lists();
    delete_preset_temp_files();
    free_eq_markers();
    // Bitmaps are freed only when FormCreate loaded them all; a failed load leaves the flag false.
    if (bitmaps_loaded_)
        free_control_bitmaps();
    shell_.output_queue.clear();
}

void TMainForm::build_actions()
{
    Act_file_new = make_action(this, "Act_file_new", QStringLiteral("&New"));
    File_Save = make_action(this, "File_Save", QStringLiteral("&Save"));
    act_saveas = make_action(this, "act_saveas", QStringLiteral("Save &As"));
    File_Load = make_action(this, "File_Load", QStringLiteral("&Open"));
    File_Exit = make_action(this, "File_Exit", QStringLiteral("E&xit"));
    BRIX_New = make_action(this, "BRIX_New", QStringLiteral("BRIX"));
    ORV_New = make_action(this, "ORV_New", QStringLiteral("&New"));
    File_New = make_action(this, "File_New", QStringLiteral("&New"));
    File_Close = make_action(this, "File_Close", QStringLiteral("&Close"));
    Action1 = make_action(this, "Action1", QStringLiteral("Action1"));
    UID_AICW = make_action(this, "UID_AICW", QStringLiteral("UID_AICW"));
    UID_SICW = make_action(this, "UID_SICW", QStringLiteral("UID_SICW"));
    UID_DICW = make_action(this, "UID_DICW", QStringLiteral("UID_DICW"));
    RTC_RSet = make_action(this, "RTC_RSet", QStringLiteral("RTC_RSet"));
    Compile_RC = make_action(this, "Compile_RC", QStringLiteral("Compile_RC"));
    EditCut1 = make_action(this, "EditCut1", QStringLiteral("C&ut"));
    EditCopy1 = make_action(this, "EditCopy1", QStringLiteral("&Copy"));
    EditPaste1 = make_action(this, "EditPaste1", QStringLiteral("&Paste"));
    EditDelete1 = make_action(this, "EditDelete1", QStringLiteral("&Delete"));
    act_show_img_control = make_action(this, "act_show_img_control", QStringLiteral("Monitor Window"));
    // The edit actions start disabled. The menu items made from them copy that state only once,
    // when build_menus runs.
    for (QAction* a : {EditCut1, EditCopy1, EditPaste1, EditDelete1})
        a->setEnabled(false);

    connect(Act_file_new, &QAction::triggered, this, [this] { Act_file_newExecute(); });
    connect(ORV_New, &QAction::triggered, this, [this] { ORV_NewExecute(); });
    connect(BRIX_New, &QAction::triggered, this, [this] { BRIX_NewExecute(); });
    connect(File_Save, &QAction::triggered, this, [this] { File_SaveExecute(); });
    connect(act_saveas, &QAction::triggered, this, [this] { act_saveasExecute(); });
    connect(File_Load, &QAction::triggered, this, [this] { File_LoadExecute(); });
    // Exit goes through close(), so closeEvent's prompts run the same as for the window's close
    // button.
    connect(File_Exit, &QAction::triggered, this, [this] { close(); });
    connect(act_show_img_control, &QAction::triggered, this, [this] { act_show_img_controlExecute(); });
}

void TMainForm::build_menus()
{
    MainFormMenu = new QMenuBar(this);
    MainFormMenu->setObjectName(QStringLiteral("MainFormMenu"));
    setMenuBar(MainFormMenu);

    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = MainFormMenu->addMenu(title);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // A menu item carrying an action: its own object, the action's caption, runs the action.
    auto bound = [](QMenu* m, const char* name, QAction* action) {
        QAction* item = m->addAction(action->text());
        item->setObjectName(QLatin1String(name));
        item->setEnabled(action->isEnabled());
        QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
        return item;
    };
    auto item = [](QMenu* m, const char* name, const QString& text) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };

    File1 = menu("File1", QStringLiteral("File"));
    NewBRIXSystem1 = bound(File1, "NewBRIXSystem1", Act_file_new);
    SaveBRIXSystem1 = bound(File1, "SaveBRIXSystem1", File_Save);
    SaveAsBRIXSystem1 = bound(File1, "SaveAsBRIXSystem1", act_saveas);
    LoadBRIXSystem1 = bound(File1, "LoadBRIXSystem1", File_Load);
    Exit1 = bound(File1, "Exit1", File_Exit);

    Presetmanager1 = menu("Presetmanager1", QStringLiteral("Preset manager"));
    MI_pm_new = item(Presetmanager1, "MI_pm_new", QStringLiteral("New"));
    MI_pm_save = item(Presetmanager1, "MI_pm_save", QStringLiteral("Save"));
    MI_pm_saveas = item(Presetmanager1, "MI_pm_saveas", QStringLiteral("Save as"));
    MI_pm_load = item(Presetmanager1, "MI_pm_load", QStringLiteral("Open"));
    // A submenu whose three checkable items choose the preset slot.
    MI_preset_change = Presetmanager1->addMenu(QStringLiteral("Change  "));
    MI_preset_change->setObjectName(QStringLiteral("MI_preset_change"));
    MI_preset1 = item(MI_preset_change, "MI_preset1", QStringLiteral("Preset 1"));
    MI_preset2 = item(MI_preset_change, "MI_preset2", QStringLiteral("Preset 2"));
    MI_preset3 = item(MI_preset_change, "MI_preset3", QStringLiteral("Preset 3"));
    // Stays disabled until pm_modified_shown reports flag 1.
    MI_pm_save->setEnabled(false);
    // Each preset item carries itself into the handler, which maps it back to its slot index.
    for (QAction* a : {MI_preset1, MI_preset2, MI_preset3}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { MI_preset_OnClick(a); });
    }
    connect(MI_pm_new, &QAction::triggered, this, [this] { preset_manager().pm_new(); });
    connect(MI_pm_save, &QAction::triggered, this, [this] { preset_manager().pm_save(); });
    connect(MI_pm_saveas, &QAction::triggered, this, [this] { preset_manager().pm_save_as(); });
    connect(MI_pm_load, &QAction::triggered, this, [this] { preset_manager().pm_open(); });

    Edit1 = menu("Edit1", QStringLiteral("E&dit"));
    Cut1 = bound(Edit1, "Cut1", EditCut1);
    Copy1 = bound(Edit1, "Copy1", EditCopy1);
    Paste1 = bound(Edit1, "Paste1", EditPaste1);
    Delete1 = bound(Edit1, "Delete1", EditDelete1);

    View1 = menu("View1", QStringLiteral("View"));
    ItemWindow1 = item(View1, "ItemWindow1", QStringLiteral("Component Window"));
    MessageWindow1 = item(View1, "MessageWindow1", QStringLiteral("System status  Window"));
    ShowImageControlWindow1 = bound(View1, "ShowImageControlWindow1", act_show_img_control);
    ViewTable1 = item(View1, "ViewTable1", QStringLiteral("Logic / Analog"));
    Presetwindow1 = item(View1, "Presetwindow1", QStringLiteral("Preset window"));
    GroupTreeView1 = item(View1, "GroupTreeView1", QStringLiteral("GroupTreeView"));
    connect(ItemWindow1, &QAction::triggered, this, [this] { show_window(shell_.windows.TreeForm); });
    connect(MessageWindow1, &QAction::triggered, this, [this] { show_window(shell_.windows.MSGForm); });
    connect(ViewTable1, &QAction::triggered, this, [this] { show_window(shell_.windows.ViewForm); });
    connect(Presetwindow1, &QAction::triggered, this, [this] { show_window(shell_.windows.Fm_preset); });
    connect(GroupTreeView1, &QAction::triggered, this, [this] { show_window(shell_.windows.GroupTree); });

    RTCSet = menu("RTCSet", QStringLiteral("RTC Set"));
    RTCSet1 = item(RTCSet, "RTCSet1", QStringLiteral("RTC Set"));
    // The RTC menu is built but hidden, so its item is reached only through code.
    RTCSet->menuAction()->setVisible(false);

    User1 = menu("User1", QStringLiteral("User"));
    UserManage1 = item(User1, "UserManage1", QStringLiteral("User Management"));
    Logour = item(User1, "Logour", QStringLiteral("Logout"));
    connect(UserManage1, &QAction::triggered, this, [this] { show_window(shell_.windows.Aut_MainForm); });

    Compile1 = menu("Compile1", QStringLiteral("Compile"));
    Compile2 = item(Compile1, "Compile2", QStringLiteral("Compile"));
    Configure1 = item(Compile1, "Configure1", QStringLiteral("Store preset"));
    Storeall1 = item(Compile1, "Storeall1", QStringLiteral("Store all presets"));
    Reverse1 = item(Compile1, "Reverse1", QStringLiteral("Retrieve preset"));
    Reverseall1 = item(Compile1, "Reverseall1", QStringLiteral("Retrieve all presets"));
    connect(Compile2, &QAction::triggered, this, [this] { show_window(shell_.windows.Fm_compile); });
    connect(Configure1, &QAction::triggered, this, [this] { show_window(shell_.windows.ConfigForm); });
    // Storeall1Click asks for confirmation only when the sender is this item.
    connect(Storeall1, &QAction::triggered, this, [this] { Storeall1Click(Storeall1); });
    // Both retrieve items share one handler; the sender tells whether all presets or only one are
    // retrieved.
    connect(Reverse1, &QAction::triggered, this, [this] { RzToolbarButton2Click(Reverse1); });
    connect(Reverseall1, &QAction::triggered, this, [this] { RzToolbarButton2Click(Reverseall1); });

    Communication1 = menu("Communication1", QStringLiteral("Communication"));
    BRIXConnectonoff1 = item(Communication1, "BRIXConnectonoff1", QStringLiteral("Connect to machine"));
    connect(BRIXConnectonoff1, &QAction::triggered, this, [this] { show_window(shell_.windows.Connect_Form); });

    Tools1 = menu("Tools1", QStringLiteral("Tools"));
    LanguageEdit1 = item(Tools1, "LanguageEdit1", QStringLiteral("Language Edit"));
    Open1 = item(Tools1, "Open1", QStringLiteral("Options"));
    MI_3rd_control = item(Tools1, "MI_3rd_control", QStringLiteral("3rd Party Control"));
    Freeze1 = item(Tools1, "Freeze1", QStringLiteral("Lock / Unlock"));
    DSPUPDate1 = item(Tools1, "DSPUPDate1", QStringLiteral("DSP Update"));
    UpdateMCU1 = item(Tools1, "UpdateMCU1", QStringLiteral("Update "));
    Cleanmcudata1 = item(Tools1, "Cleanmcudata1", QStringLiteral("Clear MCU Data"));
    VRadjust1 = item(Tools1, "VRadjust1", QStringLiteral("VR Calibration"));
    // The DSP update item stays hidden, but its connection still opens the RS-232 update window if
    // it is made visible.
    DSPUPDate1->setVisible(false);
    connect(LanguageEdit1, &QAction::triggered, this, [this] { show_window(shell_.windows.Language_Main); });
    connect(Open1, &QAction::triggered, this, [this] { show_window(shell_.windows.Fm_option); });
    connect(MI_3rd_control, &QAction::triggered, this, [this] { show_window(shell_.windows.Fm_amx); });
    connect(Freeze1, &QAction::triggered, this, [this] { show_window(shell_.windows.freeze_form); });
    connect(DSPUPDate1, &QAction::triggered, this, [this] { show_window(shell_.windows.RS232_Update_Form); });
    connect(UpdateMCU1, &QAction::triggered, this, [this] { UpdateMCU1Click(); });
    connect(Cleanmcudata1, &QAction::triggered, this, [this] { Cleanmcudata1Click(); });
    connect(VRadjust1, &QAction::triggered, this, [this] { show_window(shell_.windows.RS232_adj_Fm); });

    // Left empty here; add_window_menu fills it.
    MI_Window = menu("MI_Window", QStringLiteral("Window"));

    Help1 = menu("Help1", QStringLiteral("Help"));
    VerCheck1 = item(Help1, "VerCheck1", QStringLiteral("Version Check"));
    About1 = item(Help1, "About1", QStringLiteral("About"));
    connect(VerCheck1, &QAction::triggered, this, [this] { show_window(shell_.windows.GetVer_Form); });
    connect(About1, &QAction::triggered, this, [this] { show_window(shell_.windows.AboutForm); });
}

QToolButton* TMainForm::tool_button(QToolBar* bar, const char* name, const QString& text, const QString& hint, int icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    // The int is cast to a style standard pixmap, so callers pass QStyle::SP_* values.
    b->setIcon(platform::style_icon(style(), static_cast<QStyle::StandardPixmap>(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

void TMainForm::build_tool_bars()
{
    RzToolbar1 = new QToolBar(QStringLiteral("RzToolbar1"), this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, RzToolbar1);

    RzToolbarButton1 = tool_button(RzToolbar1, "RzToolbarButton1", QStringLiteral("New"), QStringLiteral("New"), QStyle::SP_FileIcon);
    RzTB_load = tool_button(RzToolbar1, "RzTB_load", QStringLiteral("Load"), QStringLiteral("Load"), QStyle::SP_DialogOpenButton);
    RzTB_save = tool_button(RzToolbar1, "RzTB_save", QStringLiteral("Save"), QStringLiteral("Save"), QStyle::SP_DialogSaveButton);
    RzTB_compile = tool_button(RzToolbar1, "RzTB_compile", QStringLiteral("Compile"), QStringLiteral("Compile"), QStyle::SP_BrowserReload);
    RzToolbarButton6 = tool_button(RzToolbar1, "RzToolbarButton6", QStringLiteral("Store"), QStringLiteral("Store"), QStyle::SP_ArrowUp);
    RzToolbarButton2 = tool_button(RzToolbar1, "RzToolbarButton2", QStringLiteral("Reverse"), QStringLiteral("Reverse"), QStyle::SP_ArrowDown);
    // Enabled only when modified_shown reports flag 1.
    RzTB_save->setEnabled(false);
    connect(RzToolbarButton1, &QToolButton::clicked, Act_file_new, &QAction::trigger);
    connect(RzTB_load, &QToolButton::clicked, File_Load, &QAction::trigger);
    connect(RzTB_save, &QToolButton::clicked, File_Save, &QAction::trigger);
    connect(RzTB_compile, &QToolButton::clicked, this, [this] { show_window(shell_.windows.Fm_compile); });
    connect(RzToolbarButton6, &QToolButton::clicked, this, [this] { show_window(shell_.windows.ConfigForm); });
    connect(RzToolbarButton2, &QToolButton::clicked, this, [this] { RzToolbarButton2Click(RzToolbarButton2); });

    RzLabel1 = new QLabel(QStringLiteral("   Sample rate    "), RzToolbar1);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzToolbar1->addWidget(RzLabel1);
    RzCB_sample_rate = new QComboBox(RzToolbar1);
    RzCB_sample_rate->setObjectName(QStringLiteral("RzCB_sample_rate"));
    // The item order makes index 0 and 1 the same as sample-rate codes 0 and 1, which
    // RzCB_sample_rateChange and set_sample_rate_combo use directly.
    RzCB_sample_rate->addItems({QStringLiteral("48k"), QStringLiteral("96k")});
    RzCB_sample_rate->setEditable(false);
    RzToolbar1->addWidget(RzCB_sample_rate);
    // `activated` fires only on the user's choice, not on setCurrentIndex, so the link's updates
    // through set_sample_rate_combo do not come back here.
    connect(RzCB_sample_rate, &QComboBox::activated, this, [this](int index) {
        RzCB_sample_rateChange(index);
        // Close-up: disabling and enabling again takes the focus away from the combo.
        RzCB_sample_rate->setEnabled(false);
        RzCB_sample_rate->setEnabled(true);
    });

    Net_RzToolbar = new QToolBar(QStringLiteral("Net_RzToolbar"), this);
    Net_RzToolbar->setObjectName(QStringLiteral("Net_RzToolbar"));
    Net_RzToolbar->setMovable(false);
    Net_RzToolbar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, Net_RzToolbar);
    RzComboBox1 = new QComboBox(Net_RzToolbar);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setToolTip(QStringLiteral("Search COM Port"));
    RzComboBox1->setEditable(false);
    RzComboBox1->setMinimumContentsLength(12);
    keep_port_choice_explicit(RzComboBox1);
    Net_RzToolbar->addWidget(RzComboBox1);
    // The same disable-and-enable step as the sample-rate combo, after the port choice is passed
    // on.
    connect(RzComboBox1, &QComboBox::activated, this, [this](int index) {
        RzComboBox1Select(index);
        RzComboBox1->setEnabled(false);
        RzComboBox1->setEnabled(true);
    });
    RzToolbarButton3 = tool_button(Net_RzToolbar, "RzToolbarButton3", QStringLiteral("Scan machine"), QStringLiteral("Scan machine"), QStyle::SP_FileDialogContentsView);
    RzToolbarButton5 = tool_button(Net_RzToolbar, "RzToolbarButton5", QStringLiteral("Communication"), QStringLiteral("Communication"), QStyle::SP_DriveNetIcon);
    RzToolbarButton4 = tool_button(Net_RzToolbar, "RzToolbarButton4", QStringLiteral("Save machine parameters"), QStringLiteral("Save machine parameters"), QStyle::SP_DriveHDIcon);
    connect(RzToolbarButton3, &QToolButton::clicked, this, [this] {
        // Scanning needs the connect window; without one the button does nothing.
        if (TConnect_Form* connect_window = shell_.windows.Connect_Form)
            connect_window->start_port_detect();
    });
    connect(RzToolbarButton5, &QToolButton::clicked, this, [this] { show_window(shell_.windows.Connect_Form); });
    connect(RzToolbarButton4, &QToolButton::clicked, this, [this] { RzToolbarButton4Click(); });
}

bool TMainForm::FormCreate(QString* error)
{
    // Must come before load_control_bitmaps and the catalogue, which build paths from exe_dir.
    shell_.context.exe_dir = platform::program_dir();
    create_eq_markers();
    // On failure it returns at once. The flag stays false, so the destructor does not free bitmaps
    // that were not all loaded.
    if (!load_control_bitmaps(error))
        return false;
    bitmaps_loaded_ = true;
    shell_.library.init_level_globals();
    shell_.context.set_design_modified(0);
    shell_.output_queue.clear();
    init_preset_slots();
    // The request queue is set up only when one has been handed to this window.
    if (requests_)
        requests_->comm_interface_init();

    // The module catalogue "Fun_Obj_table", table kind 1 (the failure is reported by start-up).
    return shell_.library.load_catalogue(error);
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The duties run on the first show only; later shows, such as after minimising, skip them.
    if (!first_show_done_) {
        first_show_done_ = true;
        first_show_duties();
    }
}

void TMainForm::show_library_errors()
{
    // One box per error, then the list is emptied, so a later call shows only errors added since.
    for (const QString& e : shell_.library.load_errors)
        platform::message_box(QStringLiteral("Error"), e, platform::MsgIcon::Stop);
    shell_.library.load_errors.clear();
}

void TMainForm::check_installed_tables()
{
    // Runs only after first_show_duties has registered the module types, and only once.
    if (!library_registered_ || tables_checked_)
        return;
    tables_checked_ = true;
    // The function-definition tables that could not be read, as their reader reports them,
    // then the check's problems.
    shell_.library.load_function_tables();
    shell_.library.check_installed_tables();
    show_library_errors();
}

void TMainForm::first_show_duties()
{
    DesignContext& ctx = shell_.context;
    // The module types are registered; their function-definition tables and the check of
    // every installed table wait until the first screen shows (the shell).
    shell_.library.init_registry();
    library_registered_ = true;
    shell_.design_windows.reset_document_slots();
    ctx.reset_document_globals();
    if (TTreeForm* palette = shell_.windows.TreeForm)
        move_window_frame(palette, QPoint(0, window_frame(this).bottom() + 1));
    // The default knob picture is added only when the list is empty, and is also shown in the
    // attribute window's list.
    if (ctx.picture_list.isEmpty()) {
        const QString knob = ctx.exe_dir + QStringLiteral("05.bmp");
        ctx.picture_list.append(knob);
        if (TAttribute* properties = shell_.windows.Attribute)
            properties->RzListBox1->addItem(knob);
    }
    // Any earlier monitor window is deleted first, with its menu entry, so only one exists.
    delete_monitor_window();
    auto* monitor = new TImageForm(shell_.panels, shell_.label_texts, nullptr);
    wire_monitor_window(shell_, *monitor);
    monitor->setWindowTitle(QStringLiteral("Monitor window"));
    monitor->hide();
    ctx.monitor_window_shown = 0;
    monitor_window_ = monitor;
    if (TAboutForm* about = shell_.windows.AboutForm)
        about->set_edition_texts(build::edition());
    // Without a product label for the edition, the caption keeps "Corvanix System".
    if (const auto label = about_product_label(build::edition()))
        setWindowTitle(*label + QStringLiteral(" System"));
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // FormCloseQuery: an update of the processor's code that runs is stopped only on Yes;
    // then the design's save prompt (and those of the other slots' modified designs), then
    // the preset manager's; a cancelled one leaves the slot that was open.
    if (!updates_allow_exit(shell_)
        || !preset_commands().query_close([this] { return preset_manager().query_save(); })) {
        e->ignore();
        return;
    }
    // The closing flag is set before the event is accepted and before main_window_closed is
    // emitted, so handlers of that signal see it.
    shell_.context.app_closing = 1; // FormClose
    e->accept();
    QMainWindow::closeEvent(e);
    emit main_window_closed();
}

// ---- Window menu ----

void TMainForm::add_window_menu(QWidget* window)
{
    // A null window is ignored, and a window already listed keeps its single entry.
    if (!window)
        return;
    for (const auto& n : window_menu_)
        if (n.window == window)
            return;
    auto* item = new QAction(window->windowTitle(), this);
    connect(item, &QAction::triggered, this, [this, item] { MI_Win_Click(item); });
    // The entry's enabled state comes from the current rights and the window's object name;
    // enable_window_menu_by_rights recomputes it when rights change.
    item->setEnabled(window_menu_entry_allowed(shell_.session.logged_user.rights, window->objectName()));
    window_menu_.push_back({item, window});
    MI_Window->addAction(item);
}

void TMainForm::MI_Win_Click(QAction* item)
{
    for (auto it = window_menu_.begin(); it != window_menu_.end(); ++it) {
        if (it->item != item)
            continue;
        // The stored window pointer becomes null once the window is destroyed, which is how a
        // vanished window is found here.
        if (it->window) {
            // A disabled entry opens nothing, however it is reached.
            if (item->isEnabled())
                show_window(it->window);
        } else {
            // The window is gone without removing itself: drop its entry.
            MI_Window->removeAction(item);
            // deleteLater is used because this runs inside the item's own triggered signal. The
            // return right after the erase keeps the loop off the erased iterator.
            item->deleteLater();
            window_menu_.erase(it);
        }
        return;
    }
}

void TMainForm::remove_window_menu(QWidget* window)
{
    // Removes every entry for the window; the items are deleted at once, since no signal of theirs
    // is running.
    for (auto it = window_menu_.begin(); it != window_menu_.end();) {
        if (it->window == window) {
            MI_Window->removeAction(it->item);
            delete it->item;
            it = window_menu_.erase(it);
        } else {
            ++it;
        }
    }
}

void TMainForm::delete_monitor_window()
{
    if (!monitor_window_)
        return;
    remove_window_menu(monitor_window_);
    delete monitor_window_;
    monitor_window_ = nullptr;
}

// Only the single design slot's entry is updated, by the design-window right, and the loop stops
// at the first match.
void TMainForm::enable_dsp_window_menu()
{
    QWidget* design = shell_.design_windows.slot(kSingleDesignSlot);
    for (auto& n : window_menu_) {
        if (n.window == design) {
            n.item->setEnabled(design_windows_allowed(shell_.session.logged_user.rights));
            return;
        }
    }
}

void TMainForm::enable_window_menu_by_rights()
{
    const int32_t rights = shell_.session.logged_user.rights;
    for (auto& n : window_menu_)
        if (n.window)
            n.item->setEnabled(window_menu_entry_allowed(rights, n.window->objectName()));
}

QList<QWidget*> TMainForm::window_menu_windows() const
{
    QList<QWidget*> out;
    // Entries whose window is gone come back as null pointers, one per entry, in menu order.
    for (const auto& n : window_menu_)
        out.append(n.window.data());
    return out;
}

// ---- Output queue and sample rate ----

void TMainForm::queue_dsp_output(int row)
{
    shell_.output_queue.queue(row);
}

OutputQueue& TMainForm::dsp_output_queue()
{
    return shell_.output_queue;
}

DesignContext& TMainForm::design_context()
{
    return shell_.context;
}

OnlineState& TMainForm::online()
{
    return shell_.link;
}

void TMainForm::RzCB_sample_rateChange(int index)
{
    DesignContext& ctx = shell_.context;
    // Indexes other than 0 and 1 change nothing.
    if (index != 0 && index != 1)
        return;
    ctx.set_sample_rate_code(static_cast<uint8_t>(index));
    TMSGForm* status = shell_.windows.MSGForm;
    // Only a single design with its window open is marked modified and not compiled, and its
    // resource status refreshed. Otherwise only the context's code changes.
    if (ctx.single_design() && shell_.design_windows.slot(kSingleDesignSlot) && status) {
        status->set_modified(1);
        status->set_compiled(0);
        if (TDSPDForm* design = shell_.design_windows.current())
            design->update_resource_status();
    }
}

void TMainForm::set_sample_rate_combo(int code)
{
    // Any code other than 0 or 1 opens an error box and leaves the combo as it was.
    if (code != 0 && code != 1) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Error sample rate value."),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    // Signals are blocked while the index is set from code, so listeners of the combo's index
    // changes do not treat it as a user choice.
    const QSignalBlocker block(RzCB_sample_rate);
    RzCB_sample_rate->setCurrentIndex(code);
}

void TMainForm::run_pm_file(const QString& path)
{
    preset_manager().open_file(path);
}

// ---- Document commands ----

void TMainForm::ORV_NewExecute()
{
    // Rights are applied only when a new document was really made, not when the user cancels a
    // save prompt.
    if (documents().file_new())
        apply_user_rights(shell_, 0);
}

void TMainForm::Act_file_newExecute()
{
    ORV_NewExecute();
}

void TMainForm::BRIX_NewExecute()
{
    // No menu or tool button offers it: its action and the program's own code reach it. Its
    // windows follow the rights as a new single design's do.
    if (documents().brix_new())
        apply_user_rights(shell_, 0);
}

void TMainForm::File_LoadExecute()
{
    documents().file_open();
}

void TMainForm::File_SaveExecute()
{
    documents().file_save();
}

void TMainForm::act_saveasExecute()
{
    documents().file_save_as();
}

bool TMainForm::ask_save()
{
    return documents().ask_save();
}

DocumentCommands& TMainForm::documents()
{
    // shell_.documents must already exist when any document or preset command runs, as these
    // accessors dereference it without a check.
    return shell_.documents->commands();
}

PresetSlotCommands& TMainForm::preset_commands()
{
    return shell_.documents->slot_commands();
}

PresetManager& TMainForm::preset_manager()
{
    return shell_.documents->preset_manager();
}

WindowedDesign& TMainForm::design_host()
{
    return shell_.documents->design_host();
}

// ---- Preset slots ----

QAction* TMainForm::preset_menu_item(int slot) const
{
    // Slots 0 to 2 map to the three menu items; any other slot gives null.
    switch (slot) {
    case 0: return MI_preset1;
    case 1: return MI_preset2;
    case 2: return MI_preset3;
    default: return nullptr;
    }
}

void TMainForm::check_preset_menu(int slot)
{
    // Checks the item whose index equals `slot` and unchecks the rest; an out-of-range slot leaves
    // all unchecked. kPresetSlots must not exceed 3, since preset_menu_item returns null past slot
    // 2.
    for (int i = 0; i < kPresetSlots; ++i)
        preset_menu_item(i)->setChecked(i == slot);
}

void TMainForm::init_preset_slots()
{
    preset_commands().init_preset_slots();
}

void TMainForm::delete_preset_temp_files()
{
    preset_commands().delete_preset_temp_files();
}

bool TMainForm::change_preset(int slot)
{
    return shell_.documents->change_preset(slot);
}

// The flag is ignored: both compile commands are enabled on every change.
void TMainForm::compiled_shown(int /*flag*/)
{
    RzTB_compile->setEnabled(true);
    Compile2->setEnabled(true);
}

// Only flag 1 enables saving; any other value disables it.
void TMainForm::modified_shown(int flag)
{
    RzTB_save->setEnabled(flag == 1);
    SaveBRIXSystem1->setEnabled(flag == 1);
}

void TMainForm::pm_modified_shown(int flag)
{
    MI_pm_save->setEnabled(flag == 1);
}

void TMainForm::MI_preset_OnClick(QAction* item)
{
    // Maps the clicked item to its slot; an item not found does nothing.
    for (int i = 0; i < kPresetSlots; ++i)
        if (preset_menu_item(i) == item) {
            shell_.documents->choose_preset(i);
            return;
        }
}

// ---- Commands ----

void TMainForm::act_show_img_controlExecute()
{
    // With no monitor window, created on first show, the command does nothing.
    if (!monitor_window_)
        return;
    const int top = window_frame(this).bottom() + 1;
    // The monitor keeps its x position and is moved just below the main window. The tool window
    // goes directly to its right at the same top.
    move_window_frame(monitor_window_, QPoint(window_frame(monitor_window_).left(), top));
    show_window(monitor_window_);
    shell_.context.monitor_window_shown = 1;
    if (TModeForm* tool = shell_.windows.ModeForm) {
        move_window_frame(tool, QPoint(window_frame(monitor_window_).right() + 1, top));
        // The tool window is only for a user who may edit the Monitor window.
        if (!shell_.link.device_on_line() && (shell_.session.logged_user.rights & right_edit_monitor)) {
            show_window(tool);
            add_window_menu(tool);
        }
    }
    add_window_menu(monitor_window_);
    apply_user_rights(shell_, 0);
}

void TMainForm::RzToolbarButton2Click(QObject* sender)
{
    // Only the "Retrieve all presets" item asks for confirmation. The tool button and the
    // single-retrieve item go straight to retrieve_one.
    if (sender == Reverseall1) {
        const auto a = platform::message_box(QStringLiteral("Retrieve all presets"),
                                             QStringLiteral("Do you wish to retrieve all presets from the processor?"),
                                             platform::MsgIcon::Warning, platform::MsgButtons::YesNo, this);
        if (a != platform::MsgAnswer::Yes)
            return;
        // Retrieving all starts from the current preset slot; with no retrieve steps nothing
        // happens.
        if (shell_.retrieve)
            shell_.retrieve->retrieve_all(shell_.context.current_preset_slot());
        return;
    }
    if (shell_.retrieve)
        shell_.retrieve->retrieve_one();
}

void TMainForm::Storeall1Click(QObject* sender)
{
    // The confirmation is asked only for this item; other senders store all presets directly.
    if (sender == Storeall1) {
        const auto a = platform::message_box(QStringLiteral("Store all presets"), QStringLiteral("Store all presets to processor ?"),
                                             platform::MsgIcon::Warning, platform::MsgButtons::YesNo, this);
        if (a != platform::MsgAnswer::Yes)
            return;
    }
    // The store-all run goes through the store window's steps, starting at the current preset
    // slot; without that window nothing is stored.
    if (TConfigForm* store = shell_.windows.ConfigForm)
        store->steps().start_store_all(shell_.context.current_preset_slot());
}

void TMainForm::RzToolbarButton4Click()
{
    const uint8_t payload[] = {0x20, 0x00};
    // Refused while another operation holds the port (the link says so), or failed at once:
    // the Options window goes on as before.
    if (!requests_ || !requests_->comm_interface_request(request_slot_, payload, 2, PortOperation::MachineSave)
        || !requests_->queued(PortOperation::MachineSave))
        return;
    if (shell_.windows.Fm_option)
        shell_.windows.Fm_option->options().machine_save_started();
}

// Success and failure end the save the same way; only the log line differs. The Options window is
// told whether it is visible.
void TMainForm::auto_save_succeeded()
{
    if (TMSGForm* status = shell_.windows.MSGForm)
        status->add_log_line(QStringLiteral("auto save success"));
    if (TFm_option* options = shell_.windows.Fm_option)
        options->options().machine_save_ended(options->isVisible());
    if (shell_.windows.RS232_adj_Fm)
        shell_.windows.RS232_adj_Fm->save_request_ended();
}

void TMainForm::auto_save_failed()
{
    if (TMSGForm* status = shell_.windows.MSGForm)
        status->add_log_line(QStringLiteral("auto save fail"));
    if (TFm_option* options = shell_.windows.Fm_option)
        options->options().machine_save_ended(options->isVisible());
    if (shell_.windows.RS232_adj_Fm)
        shell_.windows.RS232_adj_Fm->save_request_ended();
}

namespace {
FirmwareUpdateWindow* firmware_update_window(const startup_windows_s& windows)
{
    // Variant 2 uses Update_form; every other variant uses the standard MCU update window.
    if (build::mcu_update_variant() == 2)
        return windows.Update_form;
    return windows.MCU_std_fm;
}

void place_update_window(QWidget* w)
{
    // The window's frame goes to half the available width and a third of the height: a 1920×1040
    // area puts it at (960, 346).
    const QRect r = screen_rect();
    move_window_frame(w, QPoint(r.width() / 2, r.height() / 3));
}
} // namespace

void TMainForm::UpdateMCU1Click()
{
    FirmwareUpdateWindow* w = firmware_update_window(shell_.windows);
    if (!w)
        return;
    // An already open window is closed first, with its refusal cleared, so it reopens at the new
    // place.
    if (w->isVisible()) {
        w->clear_refusal();
        w->close();
    }
    place_update_window(w);
    show_window(w);
}

void TMainForm::Cleanmcudata1Click()
{
    FirmwareUpdateWindow* w = firmware_update_window(shell_.windows);
    if (!w)
        return;
    // Unlike the update command, no refusal is cleared here before closing.
    if (w->isVisible())
        w->close();
    place_update_window(w);
    // The clear mode is set after placing and before showing, so the window opens already in that
    // mode.
    w->set_clear_mode();
    show_window(w);
}

