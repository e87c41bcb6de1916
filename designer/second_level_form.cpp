// The second-level window of a module control window: opened by the module's level button,
// built from the "_2" lines of the layout table and bound to the rows of the level group that
// the button's caption names. The window is itself a TComponentForm.
#include "designer/second_level_form.h"

#include "controls/control_registry.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "core/online_state.h"
#include "core/ui/window_menu.h"
#include "core/ui/window_scroller.h"
#include "designer/component_form.h"
#include "designer/module_window_build.h"
#include "designer/module_window_services.h"
#include "dsp/dsp_design.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <algorithm>

namespace {

// Rows of the level group named `name` (column 12 of its multi-row line), 0 when none.
int group_size(const std::vector<layout_line_s>& lines, const QByteArray& name)
{
    // Only lines spanning more than one row count, so a single-row line of the same name is
    // skipped, and the first match wins.
    for (const auto& l : lines)
        if (l.num[12] > 1 && l.text[7] == name)
            return l.num[12];
    return 0;
}

// A row belongs to the module when its signed module_id equals the unsigned id cast to int32_t.
bool module_has_rows(const DesignContext& ctx, uint32_t module_id)
{
    return std::any_of(ctx.parameter_table.begin(), ctx.parameter_table.end(),
                       [module_id](const parameterlist& r) { return r.module_id == static_cast<int32_t>(module_id); });
}

} // namespace

TComponentForm* open_second_level_window(TComponentForm* first, QWidget* sender)
{
    auto* btn = qobject_cast<Tleve_button*>(sender);
    // A sender that is not a level button, or a form without design data, opens nothing.
    if (!first || !btn || !first->objects().context)
        return nullptr;
    const shell_objects_s& objects = first->objects();
    DesignContext& ctx = *objects.context;
    if (ctx.locked) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Lock just now"), platform::MsgIcon::Stop);
        return nullptr;
    }
    // The bound-control list is emptied on every click, even when the existing window is only
    // raised, so it lists only controls built by a later build.
    first->second_level_controls.clear();
    // A window already made for this button is reused unchanged and never rebuilt.
    if (auto* existing = qobject_cast<TComponentForm*>(btn->level_window)) {
        existing->show();
        existing->raise();
        if (objects.menu)
            objects.menu->add_window_menu(existing);
        return existing;
    }

    auto* w = new TComponentForm(nullptr);
    w->set_shell_objects(objects);
    // The window opens under the button: a form at (100,50) with a button at (10,20), 24 high,
    // puts it at (110,119).
    w->move(btn->x() + first->x(), btn->y() + btn->height() + first->y() + 25);
    w->setWindowTitle(first->windowTitle() + QStringLiteral(" - ") + btn->text());
    w->module = first->module;
    w->module_name = first->module_name;
    w->module_id = first->module_id;
    w->dsp_number = first->dsp_number;
    w->layout_table = first->layout_table;
    // The window is kept on the button for later clicks and recorded on the first form under the
    // caption's 8-bit text.
    btn->level_window = w;
    const QByteArray group_name = platform::to_8bit(btn->text());
    first->level_windows.emplace_back(group_name, w);

    LayoutProblems problems(first->layout_table);
    const std::vector<layout_line_s> lines = read_layout_table(
        first->layout_table, problems, objects.module_windows ? &objects.module_windows->layout_files() : nullptr);
    const element_group_s* group = nullptr;
    if (first->module)
        for (const auto& g : first->module->elements)
            if (g.name == group_name) {
                group = &g;
                break;
            }
    // With no matching group the count is 0, so every binding line is reported at 101.
    const int rows_in_group = group ? group_size(lines, group->name) : 0;
    const bool has_rows = module_has_rows(ctx, first->module_id);

    module_build_s b;
    b.window = first;
    b.objects = objects;
    b.parent = w;
    b.mode = 1;
    b.problems = &problems;
    for (const layout_line_s& l : lines) {
        if (!is_second_level(l.keyword()))
            continue;
        int32_t row = -1;
        const bool binds = second_level_binds_row(l.keyword());
        if (binds && has_rows) {
            // The nth bound control takes the group's nth row: with first_row 40, the third
            // binding line gets row 42. A binding line whose build gives no control adds nothing,
            // so the next line takes the same row.
            const int position = static_cast<int>(first->second_level_controls.size());
            if (!group) {
                problems.add(l.line, QStringLiteral("the level button \"%1\" names no level group of the module")
                                         .arg(btn->text()));
            } else if (position >= rows_in_group) {
                problems.add(l.line, QStringLiteral("\"%1\" binds no row of the level group \"%2\", which has %3 rows")
                                         .arg(platform::from_8bit(l.keyword()), platform::from_8bit(group->name))
                                         .arg(rows_in_group));
            } else {
                const int32_t r = group->first_row + position;
                // The row must exist and belong to this module; otherwise the line is reported and
                // stays unbound.
                if (ctx.row(r) && ctx.row(r)->module_id == static_cast<int32_t>(first->module_id))
                    row = r;
                else
                    problems.add(l.line, QStringLiteral("\"%1\" binds no row of the module")
                                             .arg(platform::from_8bit(l.keyword())));
            }
        }
        // Every "_2" line is built, including binding lines left at row -1 and all lines of a
        // module without rows.
        QWidget* control = build_second_level_line(b, l, row);
        if (binds && control)
            first->second_level_controls.push_back(control);
    }

    fit_window_to_controls(w);
    w->design_window = first->design_window;
    w->design = first->design;
    w->show();
    if (objects.menu)
        objects.menu->add_window_menu(w);
    // Parameter widgets switch to mode 1 only while a device is online.
    if (objects.controls)
        objects.controls->set_param_widgets_mode(objects.online && objects.online->device_on_line() ? 1 : 0);
    // Problems are reported once, after the window is shown.
    problems.report();
    return w;
}

void TComponentForm::LevelClick(QWidget* sender)
{
    open_second_level_window(this, sender);
}
