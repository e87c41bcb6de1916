#include "app/monitor_shell.h"

#include "app/lang_shell.h"
#include "app/main_form.h"
#include "app/program_documents.h"
#include "app/shell.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/getver_form.h"
#include "designer/freeze_form.h"
#include "controls/cont_button.h"
#include "designer/box_form.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/property_form.h"
#include "core/ui/window_frames.h"

#include <QComboBox>
#include <QToolButton>

namespace {
void show_and_raise(QWidget* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
}

// A dialog that belongs to a panel window opens centred on it.
void centre_on_panel(QWidget* dialog, const QWidget* panel)
{
    if (!dialog || !panel)
        return;
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    centre_window_frame(dialog, window_frame(panel));
}
} // namespace

void wire_monitor_window(ProgramShell& shell, TImageForm& monitor)
{
    translate_new_window(shell, &monitor);
    monitor.set_shell_objects(shell.objects());
    monitor.set_logged_user(&shell.session.logged_user);
    TImageForm* m = &monitor;
    ProgramShell* s = &shell;

    QObject::connect(m, &TImageForm::scan_machine_clicked, m, [s] {
        if (TConnect_Form* c = s->windows.Connect_Form)
            c->start_port_detect();
    });
    QObject::connect(m, &TImageForm::communication_clicked, m, [s] { show_and_raise(s->windows.Connect_Form); });
    QObject::connect(m, &TImageForm::version_check_clicked, m,
                     [s] { show_and_raise(s->windows.GetVer_Form); });
    QObject::connect(m, &TImageForm::freeze_clicked, m, [s] { show_and_raise(s->windows.freeze_form); });
    wire_group_windows(shell, monitor);
    QObject::connect(m, &TImageForm::label_properties_requested, m, [s, m] {
        if (TPropertyForm* p = s->windows.PropertyForm) {
            centre_on_panel(p, m);
            p->open_for(*m);
        }
    });
    // The main window's request: option request state 4, then C4 20 00 on its client. (The
    // options window's poll timer, which the request stops, arrives with that window.)
    QObject::connect(m, &TImageForm::save_machine_parameters_clicked, m, [s] {
        if (TMainForm* main = s->windows.MainForm)
            main->RzToolbarButton4Click();
    });
    // The always-on-top tool palette belongs to the Monitor window: it goes when the window goes
    // (New, Open and a preset switch close it).
    QObject::connect(m, &TImageForm::monitor_hidden, m, [s] {
        if (QWidget* palette = s->windows.ModeForm) {
            palette->hide();
            if (TMainForm* main = s->windows.MainForm)
                main->remove_window_menu(palette);
        }
    });
    QObject::connect(m, &TImageForm::exit_confirmed, m, [s] {
        if (TMainForm* main = s->windows.MainForm)
            main->close();
    });
    // The preset combo, the preset window and the main menu follow the current slot of the
    // design context, also back to the open slot when the switch is refused.
    QObject::connect(m, &TImageForm::preset_chosen, m, [s](int slot) { s->documents->choose_preset(slot); });

    LinkSession* link = &shell.link;
    PortScanner* ports = &shell.link.scanner();
    QObject::connect(m, &TImageForm::port_chosen, m, [ports](const QString& port) { ports->select_port(port); });
    QObject::connect(m, &TImageForm::port_combo_left, m, [ports, m] {
        if (ports->port_list.find(m->RzComboBox1->currentText()) < 0)
            m->link_port_chosen(ports->port_name());
    });
    QObject::connect(ports, &PortScanner::port_list_changed, m, &TImageForm::link_port_items);
    QObject::connect(ports, &PortScanner::port_chosen, m, &TImageForm::link_port_chosen);
    QObject::connect(link, &LinkSession::lock_changed, m, [m](bool locked) {
        m->RzToolbarButton1->setEnabled(!locked);
        m->RzToolbarButton6->setEnabled(!locked);
    });
    m->link_port_items(ports->port_list.port_names);
    m->link_port_chosen(ports->port_name());
}

void wire_group_windows(ProgramShell& shell, TImageForm& monitor)
{
    TImageForm* m = &monitor;
    ProgramShell* s = &shell;
    GroupWindows* groups = &monitor.groups();
    auto open_dialog = [s, m, groups](TBoxForm* target) {
        if (TGroupForm* dialog = s->windows.GroupForm) {
            dialog->set_target(groups, target);
            centre_on_panel(dialog, target ? static_cast<QWidget*>(target) : m);
            show_and_raise(dialog);
        }
    };
    QObject::connect(m, &TImageForm::group_dialog_requested, m, [open_dialog] { open_dialog(nullptr); });
    QObject::connect(groups, &GroupWindows::group_dialog_requested, m, open_dialog);
    QObject::connect(groups, &GroupWindows::name_dialog_requested, m, [s, groups](TCont_Button* b, bool name) {
        if (TName_Form* dialog = s->windows.Name_Form) {
            centre_on_panel(dialog, b ? b->window() : nullptr);
            dialog->open_for(groups, b, name);
        }
    });
    QObject::connect(groups, &GroupWindows::label_properties_requested, m, [s](TBoxForm* w, int32_t) {
        if (TPropertyForm* p = s->windows.PropertyForm) {
            centre_on_panel(p, w);
            p->open_for(*w);
        }
    });
    // A group opened from the tree while the Monitor window is closed opens it as its menu item
    // does.
    QObject::connect(groups, &GroupWindows::monitor_needed, m, [s, m] {
        TMainForm* main = s->windows.MainForm;
        if (main && main->monitor_window() == m)
            main->act_show_img_controlExecute();
        else
            show_and_raise(m);
    });
    if (TGroupTree* tree = s->windows.GroupTree)
        tree->set_groups(groups);
}

void wire_group_tree(ProgramShell& shell)
{
    TMainForm* main = shell.windows.MainForm;
    TImageForm* m = main ? main->monitor_window() : nullptr;
    if (TGroupTree* tree = shell.windows.GroupTree)
        tree->set_groups(m ? &m->groups() : nullptr);
}

void set_monitor_panel_mode(ProgramShell& shell, int mode)
{
    // Whatever asks for the edit items (the link going off line, the unlock), a user who may
    // not edit the panels gets none.
    if (!shell.panels.may_edit())
        mode = 1;
    // No label edit box outlives edit mode (its user may be gone).
    if (mode == 1)
        shell.panels.close_label_boxes();
    TMainForm* main = shell.windows.MainForm;
    if (TImageForm* m = main ? main->monitor_window() : nullptr)
        m->set_panel_menus_mode(mode);
    if (mode == 1)
        if (QWidget* palette = shell.windows.ModeForm)
            palette->hide();
}

void add_monitor_display_items(ProgramShell& shell)
{
    TMainForm* main = shell.windows.MainForm;
    TImageForm* m = main ? main->monitor_window() : nullptr;
    if (m && m->isVisible())
        m->add_display_items();
}
