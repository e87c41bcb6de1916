#include "app/program_documents.h"

#include "admin/ath_state.h"
#include "app/document_prompts.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "app/user_rights.h"
#include "app/windowed_design.h"
#include "designer/image_form.h"
#include "comm/link_session.h"
#include "core/build_config.h"
#include "core/doc/document_commands.h"
#include "core/doc/pm_file.h"
#include "core/doc/preset_slots.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/design_window_table.h"
#include "platform/msgbox.h"

ProgramDocuments::ProgramDocuments(ProgramShell& shell) : shell_(shell)
{
    host_ = std::make_unique<WindowedDesign>(shell);
    document_hooks_s hooks;
    use_message_boxes(hooks);
    ProgramShell* s = &shell;
    hooks.file_dialog = [s](const file_dialog_request_s& r) {
        // The patterns match either case; the dialog shows the filter's name only.
        const QString path = platform::choose_file(r.save ? platform::FileChoice::save : platform::FileChoice::open,
                                                   s->windows.MainForm, QString(), qt_dialog_filter(r.filter), true);
        return r.save ? with_default_extension(path, r.default_extension) : path;
    };
    hooks.retrieve_in_progress = [s] { return s->link.busy(LinkBusy::Rebuild); };
    commands_ = std::make_unique<DocumentCommands>(shell.context, shell.link, *host_, std::move(hooks));
    commands_->set_edition(build::edition());
    slots_ = std::make_unique<PresetSlotCommands>(*commands_);
    manager_ = std::make_unique<PresetManager>(*commands_, *slots_);

    QObject::connect(commands_.get(), &DocumentCommands::caption_changed, commands_.get(), [s](const QString& caption) {
        if (TMainForm* main = s->windows.MainForm)
            main->setWindowTitle(caption);
    });
    QObject::connect(commands_.get(), &DocumentCommands::side_windows_enabled, commands_.get(), [s](bool enabled) {
        if (TFm_preset* preset = s->windows.Fm_preset)
            preset->setEnabled(enabled);
        if (TTreeForm* palette = s->windows.TreeForm)
            palette->setEnabled(enabled);
    });
    QObject::connect(commands_.get(), &DocumentCommands::design_loaded, commands_.get(), [s] {
        // A user who may not modify designs gets the Monitor window, in control mode.
        TMainForm* main = s->windows.MainForm;
        if (main && !design_windows_allowed(s->session.logged_user.rights) && main->monitor_window()) {
            s->context.monitor_window_shown = 1;
            QWidget* monitor = main->monitor_window();
            monitor->show();
            monitor->raise();
            monitor->activateWindow();
        }
        apply_user_rights(*s, 0);
    });
}

ProgramDocuments::~ProgramDocuments() = default;

bool ProgramDocuments::change_preset(int slot)
{
    if (slots_->change_preset(slot))
        return true;
    DesignContext& ctx = shell_.context;
    ctx.set_current_preset_slot(ctx.current_preset_slot());
    return false;
}

void ProgramDocuments::new_in_all_slots()
{
    // The designs of the other slots are made and put away before anything is drawn: only the
    // design window that stays is shown and listed in the Window menu.
    shell_.hold_design_window_show = true;
    slots_->new_in_all_slots();
    shell_.hold_design_window_show = false;
    if (QWidget* design = shell_.design_windows.slot(kSingleDesignSlot)) {
        // Only for a user who may modify designs (nobody is logged in at the start yet).
        if (design_windows_allowed(shell_.session.logged_user.rights))
            design->show();
        if (TMainForm* main = shell_.windows.MainForm)
            main->add_window_menu(design);
    }
}

bool ProgramDocuments::choose_preset(int slot)
{
    if (!change_preset(slot))
        return false;
    if (TFm_preset* preset = shell_.windows.Fm_preset)
        preset->recheck_online();
    return true;
}
