/*
 * Answers the link's questions about the open design from the shell's state. Every image, compare
 * and value call goes through the current design window; with no window it leaves the output
 * untouched, answers false or returns empty reads. Both images carry a header built from the
 * design context: preset slot, sample-rate code and the current file name encoded for the file
 * system. A matching DSP compare also hands the image's sample-rate code back to the context and
 * the main window's selector.
 */
#include "app/link_design.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "core/design_context.h"
#include "designer/component_form.h"
#include "designer/module_window_display.h"
#include "dsp/device_images.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {
// Limits the view to the bytes the table really holds: a 10-byte table with length 16 gives a
// 10-byte view, and a negative length gives an empty one. The compares still receive the unclamped
// length as a separate argument.
QByteArrayView view(const QByteArray& table, int length)
{
    return QByteArrayView(table.constData(), std::min<qsizetype>(table.size(), std::max(length, 0)));
}
} // namespace

TDSPDForm* ShellLinkDesign::window() const { return shell_.design_windows.current(); }

int ShellLinkDesign::editor_kind() const { return static_cast<int>(shell_.context.editor_kind); }

bool ShellLinkDesign::design_window_open() const { return shell_.design_windows.slot(kSingleDesignSlot) != nullptr; }

// True when either the single design slot or the deployment slot holds a window, whereas
// design_window_open looks only at the single design slot.
bool ShellLinkDesign::any_design_open() const
{
    return shell_.design_windows.slot(kSingleDesignSlot) != nullptr || shell_.design_windows.slot(kDeploymentSlot) != nullptr;
}

bool ShellLinkDesign::design_compiled() const { return shell_.context.design_compiled != 0; }

int ShellLinkDesign::current_preset_slot() const { return shell_.context.current_preset_slot; }

bool ShellLinkDesign::dsp_test_running() const { return shell_.context.dsp_test_running != 0; }

// ---------------------------------------------------------------- images and compares

namespace {
// The same header feeds both the DSP and the MCU image, so a change of preset slot, sample rate or
// file name shows in both. The slot is narrowed to 16 bits.
image_header_s header_of(const DesignContext& ctx)
{
    image_header_s h;
    h.preset_slot = uint16_t(ctx.current_preset_slot);
    h.sample_rate_code = ctx.sample_rate_code;
    h.file_name = QFile::encodeName(ctx.current_file_name);
    return h;
}
} // namespace

// A null `out` or no design window leaves `*out` exactly as it was, so callers must not read it as
// freshly built without checking.
void ShellLinkDesign::build_dsp_table(QByteArray* out)
{
    if (TDSPDForm* w = window(); w && out)
        *out = get_dsp_image(w->design().tables.pools, 0, header_of(shell_.context));
}

void ShellLinkDesign::build_mcu_table(QByteArray* out)
{
    if (TDSPDForm* w = window(); w && out)
        *out = get_mcu_image(w->design().tables.pools, header_of(shell_.context));
}

void ShellLinkDesign::build_display_table(QByteArray* out)
{
    if (TDSPDForm* w = window(); w && out)
        *out = get_display_image(w->design().tables.pools);
}

bool ShellLinkDesign::compare_dsp_table(int dsp, const QByteArray& table, int length)
{
    TDSPDForm* w = window();
    if (!w)
        return false;
    // The compare is told whether the design is compiled and gets the clamped view plus the length
    // the link reported.
    const table_compare_result_s r =
        ::compare_dsp_table(w->design().tables.pools, dsp, design_compiled(), view(table, length), length);
    // Only a match that carries a sample-rate code changes anything. Codes 0 and 1 are stored in
    // the context at once and shown in the selector. Any other code leaves the context's code as
    // it was.
    if (r.match && r.sample_rate_code) {
        const uint16_t code = *r.sample_rate_code;
        TMainForm* main = shell_.windows.MainForm;
        if (code == 0 || code == 1) {
            shell_.context.sample_rate_code = uint8_t(code);
            if (main)
                main->set_sample_rate_combo(code);
        } else if (main) {
            // The selector's own message: shown once the receive step has returned.
            QTimer::singleShot(0, main, [m = QPointer<TMainForm>(main), code] {
                if (m)
                    m->set_sample_rate_combo(code);
            });
        }
    }
    return r.match;
}

bool ShellLinkDesign::compare_mcu_table(const QByteArray& table, int length)
{
    TDSPDForm* w = window();
    // Short-circuits to false with no window, before any compare runs.
    return w && ::compare_mcu_table(w->design().tables.pools, design_compiled(), view(table, length), length).match;
}

// ---------------------------------------------------------------- display list and values

void ShellLinkDesign::display_resend(const QString&)
{
    // The system file name argument is not used.
    TDSPDForm* w = window();
    if (!w)
        return;
    DspDesign& design = w->design();
    // The display list is reset first, so each visible module window's meters are registered again
    // from the start. Hidden module windows are skipped.
    design.tables.display_list.reset_for_resend();
    const shell_objects_s objects = shell_.objects();
    for (const dsp_node_s* m : design.modules())
        if (TComponentForm* form = shell_.module_windows.window_of(m); form && form->isVisible())
            resend_window_meters(objects, form);
}

void ShellLinkDesign::clear_display_list()
{
    if (TDSPDForm* w = window())
        w->design().tables.display_list.clear();
}

variable_reads_s ShellLinkDesign::read_variables()
{
    variable_reads_s out;
    if (TDSPDForm* w = window()) {
        // The address lists are moved out of the design window's request into the link's type.
        // With no window, both lists stay empty.
        read_variable_request_s r = w->online().read_variables();
        out.dsp_addresses = std::move(r.dsp_addresses);
        out.mcu_addresses = std::move(r.mcu_addresses);
    }
    return out;
}

void ShellLinkDesign::mcu_value(uint16_t address, uint16_t value)
{
    if (TDSPDForm* w = window())
        w->online().mcu_value(address, value);
}

void ShellLinkDesign::display_values(int count, int first_position, const QByteArray& values)
{
    if (TDSPDForm* w = window())
        w->online().display_values(count, first_position, values);
}

void ShellLinkDesign::set_variables(const uint16_t* addresses, const uint16_t* values, int count)
{
    if (TDSPDForm* w = window())
        w->online().set_variables(addresses, values, count);
}

bool ShellLinkDesign::may_modify_design() const
{
    // Only the right_modify_design bit of the logged-in user's rights is tested; other bits do not
    // matter.
    return (shell_.session.logged_user.rights & right_modify_design) != 0;
}
