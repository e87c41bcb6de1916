#pragma once
// The heavy mixed design of the open and repaint benchmarks: 118 modules (the end modules and
// every registered module type in turn, in eight chains, each with its control window) and 200
// mirrors of their controls on the Monitor window, every control class in turn; saved as a
// document by the started program.
#include "bench_support.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "core/doc/document_commands.h"
#include "designer/image_form.h"
#include "dsp/design_editor.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "dsp/ui/dspd_form.h"
#include "support/sample_designs.h"

#include <cstdio>
#include <map>
#include <vector>

namespace bench {

constexpr int kHeavyModules = 118;
constexpr int kHeavyPanelControls = 200;

// Makes the document at `path`: modules dropped as the user drops them, wired in strips, and
// mirrors of their controls pasted on the Monitor window, every control class in turn.
inline bool make_heavy_document(ProgramShell& shell, const QString& path)
{
    // The start-up log-in first, as the program's first timer turns make it: the mirrors are
    // pasted by a user with the right to edit the Monitor window.
    if (!run_until([&] { return !shell.session.logged_user.user_name.isEmpty(); }, 5000)) {
        std::fprintf(stderr, "no start-up log-in\n");
        return false;
    }
    TDSPDForm* form = shell.design_windows.current();
    if (!form)
        return false;
    DesignEditor& editor = form->editor();
    DspDesign& d = form->design();
    dsp_node_s* in = editor.drop_module(sample_designs::kInput, "Input module", 10, 10);
    dsp_node_s* out = editor.drop_module(sample_designs::kOutput, "Output module", 10, 500);
    if (!in || !out)
        return false;
    // Every registered type but the end modules, in turn, until the design has its size.
    std::vector<const fn_descriptor_s*> types;
    for (const fn_descriptor_s* t : shell.library.module_registry)
        if (t->has_catalogue_row && t->type_id != sample_designs::kInput && t->type_id != sample_designs::kOutput)
            types.push_back(t);
    if (types.empty())
        return false;
    std::vector<dsp_node_s*> last(8, in);
    for (int k = 0; k < kHeavyModules - 2; ++k) {
        const fn_descriptor_s* t = types[static_cast<size_t>(k) % types.size()];
        dsp_node_s* m = editor.drop_module(t->type_id, t->name, 100 + 60 * (k % 14), 40 + 45 * (k / 14));
        if (!m)
            return false;
        const int ch = k % 8;
        // A type whose first pins do not match stays unwired: the chain goes on past it.
        if (d.connect(last[static_cast<size_t>(ch)], last[static_cast<size_t>(ch)] == in ? ch : 0, m, 0))
            last[static_cast<size_t>(ch)] = m;
    }
    for (int ch = 0; ch < 8; ++ch)
        d.connect(last[static_cast<size_t>(ch)], last[static_cast<size_t>(ch)] == in ? ch : 0, out, ch);
    form->design_changed(0);

    TMainForm* main = shell.windows.MainForm;
    main->ShowImageControlWindow1->trigger();
    TImageForm* monitor = main->monitor_window();
    // Rows by the class of their module-window control, taken in turns.
    std::map<QByteArray, std::vector<int>> by_class;
    int main_controls = 0;
    for (int r = 0; r < shell.context.row_count(); ++r) {
        const QByteArray cls = control_class_name(shell.controls.main_control(r));
        if (!cls.isEmpty()) {
            by_class[cls].push_back(r);
            ++main_controls;
        }
    }
    const int mirrors = kHeavyPanelControls;
    int placed = 0;
    for (size_t turn = 0; placed < mirrors; ++turn) {
        bool any = false;
        for (const auto& [cls, rows] : by_class) {
            if (turn >= rows.size() || placed >= mirrors)
                continue;
            any = true;
            shell.context.control_clipboard.clear();
            shell.context.control_clipboard.push_back({rows[turn], cls});
            monitor->editor().mouse_down(panel_button::right, {10 + 70 * (placed % 20), 10 + 60 * (placed / 20)});
            monitor->Paste1Click();
            ++placed;
        }
        if (!any)
            break;
    }
    shell.context.control_clipboard.clear();
    std::printf("document: %d modules, %d wires, %d parameter rows, %d controls in module windows, %zu on the "
                "Monitor window\n",
                d.module_count(), d.wire_count(), shell.context.row_count(), main_controls,
                monitor->placed_controls().size());
    if (monitor->placed_controls().size() != size_t(mirrors)) {
        std::fprintf(stderr, "%zu of the %d mirrors were placed\n", monitor->placed_controls().size(), mirrors);
        return false;
    }
    main->documents().hooks().file_dialog = [path](const file_dialog_request_s&) { return path; };
    return main->documents().file_save_as();
}

} // namespace bench
