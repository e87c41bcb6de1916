#include "app/link_window_wiring.h"
#include "comm/ui/link_error_box.h"

#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "comm/link_session.h"
#include "comm/store_steps.h"
#include "comm/ui/com_form.h"
#include "controls/control_registry.h"
#include "core/ui/fm_preset_form.h"
#include "designer/panel_actions.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QComboBox>

namespace {
// The status dialog's questions the link answers.
class LinkDialogSeams : public StatusDialogHooks {
public:
    LinkDialogSeams(LinkSession& link, StoreSteps* store)
        : link_(link), engine_(link.engine()), sync_(link.sync()), design_(link.open_design()), store_(store)
    {
    }
    bool device_on_line() const override { return link_.device_on_line(); }
    void set_retrieving(bool on) override { link_.set_busy(LinkBusy::Rebuild, on); }
    void go_off_line() override { link_.go_off_line(); }
    void clear_last_ack_status() override { engine_.clear_last_ack_status(); }
    // The rebuild from the tables the synchronisation uploaded (the MCU table without its end
    // word), then on line for operation.
    bool reverse_dsp_table() override
    {
        const QByteArray t = sync_.uploaded_dsp_table();
        return design_.reverse_dsp_table(t, int(t.size()));
    }
    bool reverse_mcu_table() override
    {
        const QByteArray t = sync_.uploaded_mcu_table();
        return t.size() >= 2 && design_.reverse_mcu_table(t, int(t.size()) - 2);
    }
    void resume_on_line_after_retrieve() override
    {
        link_.resume_on_line();
        sync_.resend_display();
        sync_.set_in_progress(false);
    }
    void store_open_preset() override
    {
        if (store_)
            store_->store_on_line(design_.current_preset_slot());
    }

private:
    ClientLink& link_;
    FrameEngine& engine_;
    DesignSync& sync_;
    OpenDesignLink& design_;
    StoreSteps* store_;
};
} // namespace

LinkWindowWiring::LinkWindowWiring(LinkSession& link, const link_windows_s& w, QObject* parent)
    : QObject(parent), link_(link), status_(w.status), dialogs_(w.dialogs)
{
    LinkSession* l = &link;
    PortScanner* ports = &link.scanner();
    DesignSync* sync = &link.sync();
    AddressAccess& access = link.access();
    if (w.dialogs) {
        dialog_seams_ = std::make_unique<LinkDialogSeams>(link, w.store);
        w.dialogs->set_seams(dialog_seams_.get());
    }
    const auto open_status_dialog = [this](const QString& caption, const QString& text, int type) {
        if (dialogs_)
            dialogs_->rs232_status_dialog(caption, text, type);
    };

    // The link reports from its receive and timer handlers: a modal box opened there would
    // hold the handler (and with it every further receive) while the link's timers run on.
    // Boxes are shown from the event loop once the handler has returned.
    connect(
        l, &LinkSession::error, this,
        [](LinkError code, const QString& detail) { show_link_error(code, detail); },
        Qt::QueuedConnection);
    connect(
        l, &LinkSession::port_in_use, this, [](const port_refusal_s& refusal) { show_port_refusal(refusal); },
        Qt::QueuedConnection);
    connect(l, &LinkSession::status_dialog_requested, this, open_status_dialog);
    connect(l, &LinkSession::status_line, this, &LinkWindowWiring::status_line);
    // The status window's link pane shows "Communication on" while what the user sets goes to
    // the processor (not while a synchronisation holds the writes back).
    connect(l, &LinkSession::writing_changed, this, [this](bool on) {
        if (status_)
            status_->set_link_state(on);
    });

    if (TMainForm* m = w.main) {
        connect(l, &LinkSession::lock_changed, m, &TMainForm::link_lock_changed);
        connect(ports, &PortScanner::port_list_changed, m, &TMainForm::link_port_items);
        connect(ports, &PortScanner::port_chosen, m, &TMainForm::link_port_chosen);
        connect(l, &LinkSession::state_changed, m, &TMainForm::link_state_changed);
        connect(ports, &PortScanner::scan_changed, m, &TMainForm::link_scan_changed);
        connect(ports, &PortScanner::scan_probe_busy, m, &TMainForm::link_scan_probe_busy);
        connect(l, &LinkSession::port_held_changed, m, &TMainForm::link_port_held);
        connect(l, &LinkSession::sample_rate_enabled, m->RzCB_sample_rate, &QWidget::setEnabled);
    }
    // The panels and controls outlive the windows: their connections end with this wiring.
    if (PanelActions* panels = w.panels) {
        connect(l, &LinkSession::panels_edit_mode, this, [panels] { panels->set_operate_mode(0); });
        connect(l, &LinkSession::panels_control_mode, this, [panels] { panels->enter_on_line_operation(); });
    }
    if (ControlRegistry* controls = w.controls) {
        connect(l, &LinkSession::meters_reset, this, [controls] { controls->reset_meters(); });
        connect(l, &LinkSession::param_menus_visible, this,
                [controls](bool on) { controls->set_param_menus_visible(on ? 1 : 0); });
    }
    if (TFm_preset* p = w.preset) {
        // The callbacks run in the link's receive and timer steps: their boxes wait for the
        // event loop.
        preset_client_.request_code = 0xC4;
        preset_client_.word = 0;
        preset_client_.failure = [this] {
            QMetaObject::invokeMethod(this, [] {
                platform::message_box(QStringLiteral("Error"), QStringLiteral("preset change fail"),
                                      platform::MsgIcon::Stop);
            }, Qt::QueuedConnection);
        };
        preset_client_.completion = [this] {
            QMetaObject::invokeMethod(this, [] {
                platform::message_box(QStringLiteral("Error"), QStringLiteral("preset change successful"),
                                      platform::MsgIcon::None);
            }, Qt::QueuedConnection);
        };
        p->request_slot = access.requests().comm_interface_register(&preset_client_);
        // A preset change made at the processor: the preset window follows it, from the event
        // loop (switching the slot may ask or report in a box, which must not hold the
        // receive step).
        connect(l, &LinkSession::preset_report, p, &TFm_preset::on_device_preset, Qt::QueuedConnection);
        // The preset window's switch of the processor's preset: off line, then on line again
        // with the new slot once the link has closed.
        connect(p, &TFm_preset::off_line_requested, l, [l, sync] {
            l->go_off_line();
            sync->set_in_progress(true);
        });
        connect(p, &TFm_preset::reconnect_requested, l, &LinkSession::connect_and_change_preset);
        connect(l, &LinkSession::preset_selector_enabled, p->RzCB_preset, &QWidget::setEnabled);
        connect(ports, &PortScanner::scan_changed, p, [p](bool active) {
            if (active)
                p->setEnabled(false);
        });
        connect(ports, &PortScanner::scan_probe_busy, p, [p](bool busy) { p->setEnabled(!busy); });
    }
    if (TCOM_Form* c = w.com)
        connect(c, &TCOM_Form::status_dialog_requested, this, open_status_dialog);
}

LinkWindowWiring::~LinkWindowWiring()
{
    if (dialogs_ && &dialogs_->seams() == dialog_seams_.get())
        dialogs_->set_seams(nullptr);
}

void LinkWindowWiring::status_line(const QString& text, int colour)
{
    if (status_)
        status_->add_log_line(text, colour);
    else
        platform::debug_log(text);
}
