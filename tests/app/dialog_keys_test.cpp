// The keyboard in every dialog of the started program: each dialog, opened as the user opens
// it from the window the user works in, becomes the active window with the focus in its first
// field; what is typed goes there, Enter presses its default button (or the push button that
// has the focus) and Escape its Cancel or Close button (every window with a Cancel, Close or
// Exit button closes on Escape; so do the windows without one, where closing loses nothing).
// Keys are sent to the focus widget as the application has it, as a keyboard does.
#include "app_fixture.h"
#include "support/pump.h"

#include "admin/account_file.h"
#include "admin/ath_state.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/font_form.h"
#include "admin/ui/lang_dialogs.h"
#include "admin/ui/language_main_form.h"
#include "app/msgbx_form.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/firmware_update_window.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "comm/ui/update_form.h"
#include "controls/cont_button.h"
#include "core/build_config.h"
#include "core/design_lock.h"
#include "core/ui/about_form.h"
#include "core/ui/fm_option_form.h"
#include "designer/bus_form.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/group_windows.h"
#include "designer/name_form.h"
#include "designer/panel/group_levels.h"
#include "designer/panel/panel_editing.h"
#include "designer/password_form.h"
#include "designer/property_form.h"
#include "designer/view_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "platform/paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// One dialog: how the user opens it and from which window, the field that should take the
// focus, what is typed before Enter, what Enter and Escape do.
struct keyboard_dialog_s {
    const char* name;
    std::function<QWidget*()> from;         // the window the user works in before opening it
    std::function<QWidget*()> open;         // opens it as the user does; the dialog
    std::function<QWidget*(QWidget*)> field; // the field with the focus once it shows
    std::function<void()> type;             // keys before Enter (none: Enter at once)
    std::function<bool(QWidget*)> entered;  // what Enter did; none: Enter is not pressed
    std::function<bool(QWidget*)> escaped;  // what Escape did; none: Escape is not checked
    std::function<void(QWidget*)> close;    // leaves it closed, as it was (none: close() if open)
    bool opens_again = true;                // it can be opened once more after Enter
};

// The visible top-level window of a class, the last one made.
QWidget* shown_window_of(const char* cls)
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(cls) && w->isVisible())
            found = w;
    return found;
}

// Whether the application's focus is in `field` (an editable combo box counts with its edit).
bool keyboard_focus_in(const QWidget* field)
{
    const QWidget* f = QApplication::focusWidget();
    if (!f || !field)
        return false;
    if (f == field)
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(field);
    return combo && f == combo->lineEdit();
}

// Typing on the keyboard: the keys go to the focus widget.
void type_text(const QString& text)
{
    if (QWidget* f = QApplication::focusWidget())
        QTest::keyClicks(f, text);
    else
        ADD_FAILURE() << "no widget has the keyboard focus to type \"" << text.toStdString() << "\"";
}

void press_key(Qt::Key key)
{
    if (QWidget* f = QApplication::focusWidget())
        QTest::keyClick(f, key);
    else
        ADD_FAILURE() << "no widget has the keyboard focus for the key " << key;
}

bool dialog_gone(QWidget* w) { return !w || !w->isVisible(); }

} // namespace

class DialogKeyboard : public StartedProgram {
protected:
    void SetUp() override
    {
        QFile::remove(platform::program_file(QStringLiteral("AUD.DAT")));
        StartedProgram::SetUp();
        finish_splash();
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        for (const char* file : {"AUD.DAT", "LangSet.Dat", "Default.Lng"})
            QFile::remove(platform::program_file(QLatin1String(file)));
    }
    TImageForm* monitor() const { return MainForm->monitor_window(); }
    TLanguage_Main* language_editor() const { return shell.windows.Language_Main; }
    TAut_MainForm* users() const { return shell.windows.Aut_MainForm; }
    // The firmware window of the build's hardware.
    FirmwareUpdateWindow* firmware_window() const
    {
        if (build::mcu_update_variant() == 2)
            return shell.windows.Update_form;
        return shell.windows.MCU_std_fm;
    }
    TCont_Button* first_group_button() const
    {
        GroupWindows& groups = monitor()->groups();
        const auto ids = groups.levels().all_buttons();
        return ids.empty() ? nullptr : groups.button(ids.front());
    }
    bool has_group_button(const QString& caption) const
    {
        GroupWindows& groups = monitor()->groups();
        for (panel_control_id id : groups.levels().all_buttons())
            if (groups.button(id)->Caption_Text() == caption)
                return true;
        return false;
    }
    // A label on the Monitor window with its pop-up open over it.
    void label_popup()
    {
        PanelEditor& editor = monitor()->editor();
        const int32_t id = editor.model().add_label({30, 40, 90, 58});
        editor.label_text_changed(id, "Gain");
        editor.label_enter(id);
        editor.mouse_down(panel_button::right, {32, 42});
        editor.mouse_up(panel_button::right, {32, 42});
    }
    QWidget* language_dialog(void (TLanguage_Main::*open)(), const char* cls)
    {
        MainForm->LanguageEdit1->trigger();
        (language_editor()->*open)();
        return shown_window_of(cls);
    }
    bool language_known(const char* name) { return language_editor()->table().language_exists(name); }

    // Opens, checks the focus, types and presses Enter; opens it again if Enter closed it (the
    // focus is in the first field again, not where it was left) and presses Escape.
    void check_dialog(const keyboard_dialog_s& c)
    {
        SCOPED_TRACE(c.name);
        const auto open_checked = [&]() -> QWidget* {
            if (QWidget* w = c.from()) {
                QApplication::setActiveWindow(w);
                QCoreApplication::processEvents();
            }
            QWidget* d = c.open();
            deliver_posted();
            if (!d || !d->isVisible()) {
                ADD_FAILURE() << "it did not open";
                return nullptr;
            }
            EXPECT_EQ(QApplication::activeWindow(), d) << "the dialog is the active window";
            QWidget* field = c.field(d);
            EXPECT_TRUE(keyboard_focus_in(field))
                << "the focus is in " << (field ? field->objectName().toStdString() : "?") << ", not in "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
            return d;
        };
        QPointer<QWidget> d = open_checked();
        if (!d)
            return;
        if (c.type)
            c.type();
        if (c.entered) {
            press_key(Qt::Key_Return);
            deliver_posted();
            EXPECT_TRUE(c.entered(d)) << "Enter";
        }
        if (dialog_gone(d) && c.opens_again)
            d = open_checked();
        if (c.escaped && d && d->isVisible()) {
            press_key(Qt::Key_Escape);
            deliver_posted();
            EXPECT_TRUE(c.escaped(d)) << "Escape";
        }
        if (d && c.close)
            c.close(d);
        else if (d && d->isVisible())
            d->close();
        deliver_posted();
    }
};

TEST_F(DialogKeyboard, EveryDialogTakesTheKeyboardWhenItShows)
{
    MainForm->ShowImageControlWindow1->trigger();
    ASSERT_TRUE(monitor()->isVisible());
    const auto main_window = [this]() -> QWidget* { return MainForm; };
    const auto monitor_window = [this]() -> QWidget* { return monitor(); };

    const keyboard_dialog_s dialogs[] = {
        {"User Login", main_window,
         [this]() -> QWidget* {
             MainForm->Logour->trigger();
             return shown_window_of("TAut_LoginForm");
         },
         [](QWidget* d) -> QWidget* { return static_cast<TAut_LoginForm*>(d)->PW_RzMEdit; },
         nullptr, // "administrator" has no password
         [this](QWidget* d) { return dialog_gone(d) && logged_user.user_name == "administrator"; },
         [](QWidget* d) { return !dialog_gone(d); }, // nobody leaves the log-in with Escape
         [](QWidget* d) { static_cast<TAut_LoginForm*>(d)->RzBitBtn1->click(); }},
        {"User Management", main_window,
         [this]() -> QWidget* {
             MainForm->UserManage1->trigger();
             return users();
         },
         [](QWidget* d) -> QWidget* { return static_cast<TAut_MainForm*>(d)->User_RzListBox; },
         nullptr, dialog_gone, dialog_gone,
         nullptr},
        {"Account Properties (new)", [this]() -> QWidget* { return users(); },
         [this]() -> QWidget* {
             MainForm->UserManage1->trigger();
             users()->New_RzBitBtn->click();
             return shown_window_of("TAut_EditForm");
         },
         [](QWidget* d) -> QWidget* { return static_cast<TAut_EditForm*>(d)->Name_RzEdit; },
         [] { type_text(QStringLiteral("kim")); },
         [this](QWidget* d) {
             const QString entry = QStringLiteral("kim   [Operator]");
             return dialog_gone(d) && users()->User_RzListBox->findItems(entry, Qt::MatchExactly).size() == 1;
         },
         dialog_gone, nullptr},
        {"Account Properties (edit)", [this]() -> QWidget* { return users(); },
         [this]() -> QWidget* {
             MainForm->UserManage1->trigger();
             users()->User_RzListBox->setCurrentRow(1);
             users()->Edit_RzBitBtn->click();
             return shown_window_of("TAut_EditForm");
         },
         [](QWidget* d) -> QWidget* { return static_cast<TAut_EditForm*>(d)->PW1_RMEdit; },
         nullptr, dialog_gone, dialog_gone,
         nullptr},
        {"GroupForm", monitor_window,
         [this]() -> QWidget* {
             monitor()->editor().mouse_down(panel_button::right, {20, 20});
             monitor()->Add_AreaBox->trigger();
             return shell.windows.GroupForm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TGroupForm*>(d)->ComboBox1; },
         [] {
             press_key(Qt::Key_Tab);
             type_text(QStringLiteral("Amp"));
         },
         [this](QWidget* d) { return dialog_gone(d) && has_group_button(QStringLiteral("Amp1")); }, nullptr, nullptr},
        {"Name_Form", monitor_window,
         [this]() -> QWidget* {
             TCont_Button* b = first_group_button();
             if (!b)
                 return nullptr;
             b->Change_name->trigger();
             return shell.windows.Name_Form;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TName_Form*>(d)->Edit1; },
         [] { type_text(QStringLiteral("Bass")); }, // the caption shown is replaced
         [this](QWidget* d) {
             return dialog_gone(d) && first_group_button()->Caption_Text() == QStringLiteral("Bass");
         },
         nullptr, nullptr},
        {"PropertyForm", monitor_window,
         [this]() -> QWidget* {
             label_popup();
             monitor()->property1->trigger();
             return shell.windows.PropertyForm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TPropertyForm*>(d)->RzFontListBox1; }, nullptr, dialog_gone,
         nullptr, nullptr},
        // No module of the installation has a data-bus button: the program's own instance.
        {"Data Bus Stream", main_window,
         [this]() -> QWidget* {
             shell.windows.Bus_Form->show();
             return shell.windows.Bus_Form;
         },
         [](QWidget* d) -> QWidget* {
             auto* bus = static_cast<TBus_Form*>(d);
             return bus->Panel1->isEnabled() ? static_cast<QWidget*>(bus->radio(1)) : bus->Button1;
         },
         [] { press_key(Qt::Key_Space); }, // chooses CH1
         [](QWidget* d) {
             auto* bus = static_cast<TBus_Form*>(d);
             return dialog_gone(d) && bus->chosen_channel() == 1 && !bus->Panel1->isEnabled();
         },
         [](QWidget* d) { return !dialog_gone(d) && static_cast<TBus_Form*>(d)->Panel1->isEnabled(); }, nullptr},
        {"Add Language", main_window, [this] { return language_dialog(&TLanguage_Main::BtnAdd_LngClick, "TAdd_Form"); },
         [](QWidget* d) -> QWidget* { return static_cast<TAdd_Form*>(d)->RzEdit1; },
         [] { type_text(QStringLiteral("Deutsch")); },
         [this](QWidget* d) { return dialog_gone(d) && language_known("Deutsch"); }, dialog_gone, nullptr},
        {"Language Rename", main_window,
         [this] { return language_dialog(&TLanguage_Main::BtnEditClick, "TEidt_Form"); },
         [](QWidget* d) -> QWidget* { return static_cast<TEidt_Form*>(d)->ComboBox1; },
         [] {
             type_text(QStringLiteral("Deutsch"));
             press_key(Qt::Key_Tab);
             type_text(QStringLiteral("German"));
         },
         [this](QWidget* d) { return dialog_gone(d) && language_known("German") && !language_known("Deutsch"); },
         dialog_gone,
         nullptr},
        {"Delete Language", main_window,
         [this] { return language_dialog(&TLanguage_Main::BtnDel_LangClick, "TDele_Form"); },
         [](QWidget* d) -> QWidget* { return static_cast<TDele_Form*>(d)->ComboBox1; },
         nullptr, // it shows the first language
         [this](QWidget* d) { return dialog_gone(d) && !language_known("German"); }, dialog_gone, nullptr},
        {"Change Language", main_window,
         [this] { return language_dialog(&TLanguage_Main::BtnCh_LangClick, "TACT_Form"); },
         [](QWidget* d) -> QWidget* { return static_cast<TACT_Form*>(d)->ComboBox1; },
         nullptr, dialog_gone, dialog_gone, nullptr},
        {"Language Font Set", main_window,
         [this]() -> QWidget* {
             MainForm->LanguageEdit1->trigger();
             language_editor()->BtnFont_SetClick();
             return language_editor()->font_dialog();
         },
         [](QWidget* d) -> QWidget* { return static_cast<TFont_Form*>(d)->List_RzCbBox; },
         nullptr, dialog_gone, dialog_gone,
         nullptr},
        {"Compile", main_window,
         [this]() -> QWidget* {
             MainForm->Compile2->trigger();
             return shell.windows.Fm_compile;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TFm_compile*>(d)->RzBitBtn1; },
         nullptr,
         // The empty design is refused, in the dialog.
         [](QWidget* d) {
             return !dialog_gone(d) && static_cast<TFm_compile*>(d)->RzLb_proc_task0->text() == "Error:";
         },
         dialog_gone, nullptr},
        {"status dialog", main_window,
         [this]() -> QWidget* {
             shell.status_dialogs.rs232_status_dialog(QStringLiteral("Warning"),
                                                      QStringLiteral("You must first disconnect from the device."), 0);
             return shell.status_dialogs.status_dialog();
         },
         [](QWidget* d) -> QWidget* { return d->findChild<QPushButton*>(QStringLiteral("Cancel_Btn")); }, nullptr,
         dialog_gone, dialog_gone, nullptr},
        // The offer after a mismatch: the focus is on "Cancel", not on "Retrieve" or "Overwrite".
        {"status dialog (mismatch)", main_window,
         [this]() -> QWidget* {
             const QString text = QStringLiteral("This preset does not match what is stored in the processor.\n"
                                                 "What would you like to do?");
             shell.status_dialogs.rs232_status_dialog(QStringLiteral("Warning"), text, 1);
             return shell.status_dialogs.status_dialog();
         },
         [](QWidget* d) -> QWidget* { return d->findChild<QPushButton*>(QStringLiteral("Cancel_Btn")); }, nullptr,
         dialog_gone, dialog_gone, nullptr},
        {"About", main_window,
         [this]() -> QWidget* {
             MainForm->About1->trigger();
             return shell.windows.AboutForm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TAboutForm*>(d)->RzBitBtn1; },
         nullptr, dialog_gone, dialog_gone,
         nullptr},
        {"Lock Design", main_window,
         [this]() -> QWidget* {
             MainForm->Freeze1->trigger();
             return shell.windows.freeze_form;
         },
         [](QWidget* d) -> QWidget* { return static_cast<Tfreeze_form*>(d)->RzBitBtn1; }, nullptr,
         [this](QWidget*) { return shell.design_lock.locked(); },
         [this](QWidget* d) { return dialog_gone(d) && shell.design_lock.locked(); }, // the lock stays
         [this](QWidget* d) {
             static_cast<Tfreeze_form*>(d)->RzBitBtn1->click(); // unlocks: no password is set
             d->close();
         }},
        {"Set Password", main_window,
         [this]() -> QWidget* {
             MainForm->Freeze1->trigger();
             shell.windows.freeze_form->Button1->click();
             return shell.windows.password_form;
         },
         [](QWidget* d) -> QWidget* { return static_cast<Tpassword_form*>(d)->RzMaskEdit1; },
         [] {
             type_text(QStringLiteral("k1"));
             press_key(Qt::Key_Tab);
             type_text(QStringLiteral("k1"));
         },
         [this](QWidget* d) { return dialog_gone(d) && shell.design_lock.password_set(); }, nullptr, nullptr},
        {"Decipher", main_window,
         [this]() -> QWidget* {
             MainForm->Freeze1->trigger();
             shell.windows.freeze_form->RzBitBtn1->click(); // "Lock"
             shell.windows.freeze_form->RzBitBtn1->click(); // "Unlock" asks for the password
             return shell.windows.DecipherForm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TDecipherForm*>(d)->unfreeze_edit; },
         [] { type_text(QStringLiteral("k1")); },
         [this](QWidget* d) { return dialog_gone(d) && !shell.design_lock.locked(); }, nullptr, nullptr,
         false}, // the password is used up: the next unlock asks for none
        // The windows without a Cancel or Close button, idle: Escape closes them. ("Detect" and
        // "Check" would reach for the ports: Enter is not pressed there. They come before
        // "Options", which reads the processor's options when it shows.)
        {"Communication off", main_window,
         [this]() -> QWidget* {
             MainForm->RzToolbarButton5->click(); // "Communication"
             return Connect_Form;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TConnect_Form*>(d)->RzBitBtn1; }, nullptr, nullptr,
         dialog_gone, nullptr},
        {"3rd Party Control", main_window,
         [this]() -> QWidget* {
             MainForm->MI_3rd_control->trigger();
             return shell.windows.Fm_amx;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TFm_amx*>(d)->RzSG_amx; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        {"VR Calibration", main_window,
         [this]() -> QWidget* {
             MainForm->VRadjust1->trigger();
             return shell.windows.RS232_adj_Fm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TRS232_adj_Fm*>(d)->RzSpinEdit1; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        {"Version Check", main_window,
         [this]() -> QWidget* {
             MainForm->VerCheck1->trigger();
             return shell.windows.GetVer_Form;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TGetVer_Form*>(d)->RzBitBtn1; }, nullptr, nullptr,
         dialog_gone, nullptr},
        {"Logic and Analog Control", main_window,
         [this]() -> QWidget* {
             MainForm->ViewTable1->trigger();
             return ViewForm;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TViewForm*>(d)->PageControl1->tabBar(); }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        {"GroupTree", monitor_window,
         [this]() -> QWidget* {
             MainForm->GroupTreeView1->trigger();
             return shell.windows.GroupTree;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TGroupTree*>(d)->RzTreeView1; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        {"Firmware update", main_window,
         [this]() -> QWidget* {
             MainForm->UpdateMCU1->trigger(); // "Update "
             return firmware_window();
         },
         [](QWidget* d) -> QWidget* { return static_cast<FirmwareUpdateWindow*>(d)->RzEdit1; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        {"MCU firmware reset", main_window,
         [this]() -> QWidget* {
             MainForm->Cleanmcudata1->trigger(); // "Clear MCU Data"
             return firmware_window();
         },
         [](QWidget* d) -> QWidget* { return static_cast<FirmwareUpdateWindow*>(d)->mcu_file_edit; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        // The windows with a Cancel, Close or Exit button that are no dialogs of their own.
        {"Language Edit", main_window,
         [this]() -> QWidget* {
             language_editor()->close(); // left open by the language dialogs' cases
             MainForm->LanguageEdit1->trigger();
             return language_editor();
         },
         [](QWidget* d) -> QWidget* { return static_cast<TLanguage_Main*>(d)->Lng_RzTreeView; }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, // Enter in the tree leaves the editor open
         dialog_gone, nullptr},
        {"Store to processor", main_window,
         [this]() -> QWidget* {
             MainForm->Configure1->trigger();
             return shell.windows.ConfigForm;
         },
         // The focus starts on "Close": Enter starts no store by itself.
         [](QWidget* d) -> QWidget* { return static_cast<TConfigForm*>(d)->Close_Btn; }, nullptr, dialog_gone,
         dialog_gone, nullptr},
        {"Options", main_window,
         [this]() -> QWidget* {
             MainForm->Open1->trigger();
             return shell.windows.Fm_option;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TFm_option*>(d)->RzPC_option->tabBar(); }, nullptr,
         [](QWidget* d) { return !dialog_gone(d); }, dialog_gone, nullptr},
        // "Exit" is on the "AutoSave Options" page only: on the other page Escape closes too.
        {"Options (Logic Settings)", main_window,
         [this]() -> QWidget* {
             MainForm->Open1->trigger();
             shell.windows.Fm_option->RzPC_option->setCurrentWidget(shell.windows.Fm_option->TS_preset);
             return shell.windows.Fm_option;
         },
         [](QWidget* d) -> QWidget* { return static_cast<TFm_option*>(d)->RzPC_option->tabBar(); }, nullptr,
         [](QWidget* d) {
             return !dialog_gone(d) && !static_cast<TFm_option*>(d)->Exit->isVisible();
         },
         dialog_gone, nullptr},
    };
    for (const keyboard_dialog_s& c : dialogs)
        check_dialog(c);
    EXPECT_TRUE(boxes.calls.size() <= 1u) << boxes.describe(); // at most the rename's question
}

// The design lock's password windows have "OK" only: Escape closes them and sets nothing, even
// with the entries filled in as "OK" would take them ("Set Password" sets no password,
// "Decipher" with the right password typed leaves the design locked and the password kept).
TEST_F(DialogKeyboard, EscapeClosesTheLockPasswordWindowsSettingNothing)
{
    struct password_window_s {
        const char* name;
        std::function<QWidget*()> open; // as the user opens it; the window
        std::function<void()> type;     // the entries "OK" would take
        std::function<bool()> unchanged; // the lock as it was before the window opened
    };
    DesignLock& lock = shell.design_lock;
    const auto set_password = [this]() -> QWidget* {
        MainForm->Freeze1->trigger();
        shell.windows.freeze_form->Button1->click(); // "Password setup"
        deliver_posted();
        return shell.windows.password_form;
    };
    // Each entry's text replaced (an entry keeps what was typed when its window closed).
    const auto type_twice = [] {
        for (bool first : {true, false}) {
            if (!first)
                press_key(Qt::Key_Tab);
            if (QWidget* f = QApplication::focusWidget())
                QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            type_text(QStringLiteral("k1"));
        }
    };
    const password_window_s windows[] = {
        {"Set Password", set_password, type_twice, [&lock] { return !lock.password_set() && !lock.locked(); }},
        {"Decipher",
         [&]() -> QWidget* {
             // A password set, then locked: "Unlock" asks for it.
             set_password();
             type_twice();
             press_key(Qt::Key_Return);
             deliver_posted();
             EXPECT_TRUE(lock.password_set());
             shell.windows.freeze_form->RzBitBtn1->click(); // "Lock"
             shell.windows.freeze_form->RzBitBtn1->click(); // "Unlock"
             deliver_posted();
             return shell.windows.DecipherForm;
         },
         [] { type_text(QStringLiteral("k1")); }, [&lock] { return lock.password_set() && lock.locked(); }},
    };
    for (const password_window_s& c : windows) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w && w->isVisible());
        ASSERT_EQ(QApplication::activeWindow(), w.data());
        c.type();
        press_key(Qt::Key_Escape);
        deliver_posted();
        EXPECT_TRUE(dialog_gone(w)) << "Escape closes the window";
        EXPECT_TRUE(c.unchanged());
        if (w && w->isVisible())
            w->close();
        deliver_posted();
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}
