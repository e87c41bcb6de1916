/*
 * Holds the program's single set of design hooks, built on first use by make_defaults. Each
 * default reaches the status window or main window only when that form exists, and otherwise
 * writes the plain globals or does nothing. Building the defaults also installs release_module as
 * the module release hook, so resetting the hooks installs it again.
 */
#include "dsp/design_services.h"

#include "core/globe.h"
#include "app/main_form.h"
#include "app/msg_form.h"
#include "core/param_table.h"
#include "dsp/dsp_design.h"
#include "platform/msgbox.h"

#include <QWidget>

namespace {

// Frees what a removed module holds besides its rows: its element groups (with their
// second-level windows) and its control window, unless the program is closing.
void release_module(dsp_node_s* module, bool closing)
{
    // A null module is ignored. When closing, the windows are not deleted, but the element list is
    // still cleared and the window pointer still nulled, so the module keeps no pointer to them.
    if (!module)
        return;
    for (auto& g : module->elements)
        if (!closing)
            delete g.window;
    module->elements.clear();
    if (module->module_window && !closing) {
        // The menu entry is removed through the current hook before the window is deleted, so the
        // menu keeps no entry for a deleted window.
        design_services().remove_window_menu(module->module_window);
        delete module->module_window;
    }
    module->module_window = nullptr;
}

design_services_s make_defaults()
{
    design_services_s s;
    s.message = [](const QString& caption, const QString& text, design_box_icon icon) {
        // Only the stop icon is mapped; any other icon shows none.
        platform::message_box(caption, text,
                              icon == design_box_icon::stop ? platform::MsgIcon::Stop
                                                            : platform::MsgIcon::None,
                              platform::MsgButtons::OK);
    };
    s.show_dsp_usage = [](const dsp_usage_s& d0, const dsp_usage_s& d1) {
        if (MSGForm)
            MSGForm->show_dsp_usage(d0.load, d0.lines, d1.load);
    };
    s.set_compiled = [](int flag) {
        // Without the status window the flag is kept only in the global, narrowed to a byte.
        if (MSGForm)
            MSGForm->set_compiled(flag);
        else
            design_compiled = static_cast<uint8_t>(flag);
    };
    s.set_modified = [](int flag) {
        if (MSGForm)
            MSGForm->set_modified(flag);
        else
            design_modified = static_cast<uint8_t>(flag);
    };
    s.check_offline = [](bool warn) { return check_offline(0, warn); };
    s.design_locked = [] { return false; };
    set_module_release_hook(release_module);
    s.remove_module_params = [](dsp_node_s* module, int32_t module_id, int32_t dsp_index) {
        remove_module_params(module, module_id, dsp_index);
    };
    s.create_module_window = [](DspDesign&, dsp_node_s*, const QByteArray&, bool) -> QWidget* {
        return nullptr;
    };
    s.show_module_window = [](dsp_node_s* module) {
        if (module && module->module_window) {
            module->module_window->show();
            module->module_window->raise();
        }
    };
    s.add_window_menu = [](QWidget* w) {
        if (MainForm && w)
            MainForm->add_window_menu(w);
    };
    s.remove_window_menu = [](QWidget* w) {
        if (MainForm && w)
            MainForm->remove_window_menu(w);
    };
    return s;
}

} // namespace

design_services_s& design_services()
{
    static design_services_s s = make_defaults();
    return s;
}

void reset_design_services()
{
    design_services() = make_defaults();
}
