// The main window's side of the link: its request-queue client and its part of the controls
// that follow the link (port combo box, "Scan machine", the interface lock).
#include "app/main_form.h"

#include "comm/link_session.h"
#include "comm/port_use.h"
#include "comm/ui/port_combo.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

void TMainForm::set_link(LinkSession& link)
{
    AddressAccess& access = link.access();
    link_ = &link;
    ports_ = &link.scanner();
    requests_ = &access.requests();
    link_holds_port_ = link_holds_port(link.state());
    request_slot_ = requests_->comm_interface_register(request_client_.get());
    refresh_ports_when_opened(RzComboBox1, *ports_);
    for (QWidget* w : {static_cast<QWidget*>(RzToolbarButton2), static_cast<QWidget*>(RzToolbarButton6),
                       static_cast<QWidget*>(RzToolbarButton3), static_cast<QWidget*>(RzTB_compile),
                       static_cast<QWidget*>(RzComboBox1)})
        link_lock_.add(w);
    link_lock_.add(VerCheck1);
    link_lock_.add(Compile1);
    for (QAction* a : {Compile2, Configure1, Storeall1, Reverse1, Reverseall1, DSPUPDate1, UpdateMCU1})
        link_lock_.add(a);
    for (QAction* a : {Open1, Cleanmcudata1, VRadjust1})
        update_lock_.add(a);
    update_lock_.add(RzToolbarButton4);
}

void TMainForm::link_port_held(bool held) { update_lock_.set_locked(held); }

void TMainForm::link_lock_changed(bool locked) { link_lock_.set_locked(locked); }

void TMainForm::link_port_items(const QStringList& names)
{ set_port_combo_items(RzComboBox1, names); }

void TMainForm::link_port_chosen(const QString& port)
{ show_port_in_combo(RzComboBox1, port); }

void TMainForm::link_port_controls_enabled(bool on)
{
    // While an MCU update holds the port they stay locked; its end gives them back.
    on = on && !(link_ && link_->port_use().runs(PortOperation::McuUpdate));
    RzToolbarButton3->setEnabled(on);
    RzComboBox1->setEnabled(on);
}

void TMainForm::link_state_changed(LinkState state)
{
    const bool holds = link_holds_port(state);
    if (holds != link_holds_port_)
        link_port_controls_enabled(!holds);
    link_holds_port_ = holds;
}

void TMainForm::link_scan_changed(bool active)
{
    link_port_controls_enabled(!active);
    if (active)
        Presetmanager1->setEnabled(false);
}

void TMainForm::link_scan_probe_busy(bool busy) { Presetmanager1->setEnabled(!busy); }

// A port chosen here is the link's remembered port, as in the connect window: probing stops,
// the connect window shows "Check" and the port, and probing starts again on that port.
void TMainForm::RzComboBox1Select(int /*index*/)
{
    if (ports_ && !RzComboBox1->currentText().isEmpty())
        ports_->select_port(RzComboBox1->currentText());
}

// A text that names no listed port gives way to the remembered port.
void TMainForm::RzComboBox1Exit()
{
    if (ports_ && ports_->port_list.find(RzComboBox1->currentText()) < 0)
        link_port_chosen(ports_->port_name());
}
