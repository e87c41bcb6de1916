/*
 * Keeps one control window per placed module. A window is made either at once by `create` or, for
 * a loaded module, planned by `defer` and held in `pending_`. A deferred window is built by
 * `build` when `show`, `window_of` or the registry's builder (`build_for_row`) first needs it.
 * Graph or EQ windows asked for by the registry before then are made alone and stored with the
 * pending entry. Their rows follow `rows_moved`, and `build` hands them over to the module window.
 * `release` destroys a module's windows, or only forgets them while the program closes.
 */
#include "designer/module_window_services.h"

#include "controls/control_registry.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/component_form.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "designer/module_window_build.h"
#include "designer/module_window_graph.h"
#include "dsp/design_editor.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "platform/text8.h"

#include <QWidget>

namespace {

// The window that shows `design`: the BRIX unit's edit window or the single-processor one.
QWidget* design_form_of(const shell_objects_s& o, const DspDesign& design)
{
    // Without design windows the form is null, and module_place then uses 0 for the form's
    // position.
    if (!o.design_windows)
        return nullptr;
    // In a BRIX system a unit index below 4 selects that unit's slot; any other case uses the
    // single-processor slot.
    if (o.context && o.context->editor_kind == document_kind::brix_system && design.brix_unit < 4)
        return o.design_windows->slot(static_cast<int>(design.brix_unit));
    return o.design_windows->slot(kSingleDesignSlot);
}

// Example: module at (100, 50), dx 0, form at (200, 100), scroll (30, 10) gives (270, 140).
QPoint module_place(const DspDesign& design, const dsp_node_s& m, QWidget* form, int dx)
{
    const int fx = form ? form->x() : 0;
    const int fy = form ? form->y() : 0;
    const DesignEditor* editor = design.editor();
    const int sx = editor ? editor->scroll_x : 0;
    const int sy = editor ? editor->scroll_y : 0;
    return QPoint(m.x + dx + fx - sx, m.y + fy - sy);
}

} // namespace

ModuleWindowTable::ModuleWindowTable(QObject* parent) : QObject(parent) {}

ModuleWindowTable::~ModuleWindowTable()
{
    // The maker lambda captures this, so it is cleared before the table goes away.
    if (objects_.controls)
        objects_.controls->set_graph_button_window_maker(nullptr);
    // Graph windows still waiting for their module window are owned here. A QPointer whose window
    // is already gone yields null, and deleting null does nothing.
    for (auto& [module, p] : pending_)
        for (const alone_window_s& a : p.graph_windows)
            delete a.window.data();
}

void ModuleWindowTable::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    // The registry asks this table for the windows of graph buttons whose module window waits.
    if (objects_.controls)
        objects_.controls->set_graph_button_window_maker([this](int row) { return graph_window_for_row(row); });
    // Any earlier connection is dropped so that repeated calls do not follow row moves twice.
    disconnect(rows_followed_);
    if (objects_.context)
        rows_followed_ = connect(objects_.context, &DesignContext::rows_moved, this,
                                 [this](const RowMap& map, dsp_node_s*) { rows_moved(map); });
}

void ModuleWindowTable::rows_moved(const RowMap& map)
{
    for (auto& [module, p] : pending_) {
        for (alone_window_s& a : p.graph_windows) {
            // A negative result or an unchanged row leaves the window alone. Example: row 40 moved
            // to 45 rebases by 40 - 45 = -5.
            const int to = map(a.row);
            if (to < 0 || to == a.row)
                continue;
            if (auto* graph = qobject_cast<TGrp_form*>(a.window.data()))
                module_graph::rebase_para_idx(graph, a.row - to);
            else if (auto* eq = qobject_cast<TEQGrp_Form*>(a.window.data()))
                module_graph::rebase_eq_rows(eq, a.row - to);
            // The row is updated even for a window that is neither graph kind.
            a.row = to;
        }
    }
}

TComponentForm* ModuleWindowTable::create(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded)
{
    if (!module)
        return nullptr;
    auto* w = new TComponentForm(nullptr);
    w->set_shell_objects(objects_);
    QWidget* form = design_form_of(objects_, design);
    w->set_module(module, &design, form, name);
    w->move(module_place(design, *module, form, 0));
    // The flag is cleared before ShowAllForm and set only for a loaded module, so only that window
    // is moved beside its module at its first show.
    w->replace_flag = 0;
    // One rule after a drop and after a load: the module's title and its instance number + 1.
    w->setWindowTitle(platform::from_8bit(module->title) + QStringLiteral("(%1)").arg(module->instance() + 1));
    windows_[module] = w;
    w->ShowAllForm(loaded ? 1 : 0);
    if (loaded)
        w->replace_flag = 1;
    return w;
}

void ModuleWindowTable::defer(DspDesign& design, dsp_node_s* module, const QByteArray& name)
{
    if (!module)
        return;
    // Without context, registry or module type nothing can be planned, so the window is made at
    // once.
    if (!objects_.context || !objects_.controls || !module->type) {
        create(design, module, name, true);
        return;
    }
    // The table's own problems are the module window's to report when it is made; the window's
    // problems are reported now (a window that cannot be made is not tried again).
    const QString table = QString::fromLatin1(module->type->element_table_name);
    LayoutProblems table_problems(table);
    const std::vector<layout_line_s> lines = read_layout_table(table, table_problems, &layout_files_);
    LayoutProblems problems(table);
    const auto dsp_number = static_cast<int32_t>(design.brix_unit);
    int32_t first = 0;
    int32_t last = -1;
    // When planning fails (the module has no rows), the window is made now, as create would make
    // it.
    if (!plan_module_rows(objects_, lines, module->id, dsp_number, name, &first, &last)) {
        create(design, module, name, true);
        return;
    }
    pending_s p;
    p.design = &design;
    p.design_form = design_form_of(objects_, design);
    p.name = name;
    // The place is computed with the current scroll offsets and stored, so a later build uses this
    // position.
    p.place = module_place(design, *module, p.design_form, 0);
    p.caption = platform::from_8bit(module->title) + QStringLiteral("(%1)").arg(module->instance() + 1);
    pending_[module] = p;
}

TComponentForm* ModuleWindowTable::build(dsp_node_s* module)
{
    auto it = pending_.find(module);
    if (it == pending_.end())
        return nullptr;
    // The entry is copied before erase, because erasing destroys it and its list of graph windows.
    const pending_s p = it->second;
    pending_.erase(it);
    auto* w = new TComponentForm(nullptr);
    w->set_shell_objects(objects_);
    w->set_module(module, p.design, p.design_form, p.name);
    w->move(p.place);
    w->setWindowTitle(p.caption);
    windows_[module] = w;
    for (const alone_window_s& a : p.graph_windows)
        w->hand_over_graph_window(a.line, a.window.data());
    w->build_planned_controls();
    // Set so that the first show moves the window beside its module.
    w->replace_flag = 1;
    return w;
}

const dsp_node_s* ModuleWindowTable::pending_module_of(int row) const
{
    // A row belongs to a pending module when its module id and dsp index match the module's id and
    // its design's BRIX unit. The search goes through every pending entry.
    const parameterlist* r = objects_.context ? objects_.context->row(row) : nullptr;
    if (!r)
        return nullptr;
    for (const auto& [module, p] : pending_)
        if (static_cast<int32_t>(module->id) == r->module_id && static_cast<int32_t>(p.design->brix_unit) == r->dsp_index)
            return module;
    return nullptr;
}

void ModuleWindowTable::build_for_row(int row)
{
    if (const dsp_node_s* module = pending_module_of(row))
        build(const_cast<dsp_node_s*>(module));
}

QWidget* ModuleWindowTable::graph_window_for_row(int row)
{
    const dsp_node_s* module = pending_module_of(row);
    if (!module || !module->type)
        return nullptr;
    pending_s& p = pending_[module];
    // A window already made for the row is returned, so each row gets at most one window made
    // alone.
    for (const alone_window_s& a : p.graph_windows)
        if (a.row == row)
            return a.window.data();
    const auto dsp_number = static_cast<int32_t>(p.design->brix_unit);
    int32_t first = 0;
    int32_t last = -1;
    // If the module's row range cannot be found, nothing is stored, so a later call tries again.
    if (!module_row_range(*objects_.context, module->id, dsp_number, &first, &last))
        return nullptr;
    // The table's own problems are the module window's to report when it is made; the window's
    // problems are reported now (a window that cannot be made is not tried again).
    const QString table = QString::fromLatin1(module->type->element_table_name);
    LayoutProblems table_problems(table);
    const std::vector<layout_line_s> lines = read_layout_table(table, table_problems, &layout_files_);
    LayoutProblems problems(table);
    // What the module window would caption its graph windows with.
    const QString caption = platform::from_8bit(p.name) + QStringLiteral("(%1)").arg((module->id & 0xFFFF) + 1);
    alone_window_s a;
    a.row = row;
    a.window = module_graph::make_graph_window_alone(objects_, lines, first, last, row, p.place, caption, problems,
                                                     &a.line);
    problems.report();
    // The entry is stored even when the window is null, so later calls for the row return that
    // null.
    p.graph_windows.push_back(a);
    return a.window.data();
}

TComponentForm* ModuleWindowTable::made_window_of(const dsp_node_s* module) const
{
    auto it = windows_.find(module);
    // The QPointer yields null when the window was destroyed elsewhere, even though its entry
    // remains.
    return it == windows_.end() ? nullptr : it->second.data();
}

TComponentForm* ModuleWindowTable::window_of(const dsp_node_s* module)
{
    if (pending_.count(module))
        return build(const_cast<dsp_node_s*>(module));
    return made_window_of(module);
}

void ModuleWindowTable::show(dsp_node_s* module)
{
    TComponentForm* w = window_of(module);
    if (!w)
        return;
    // The window is moved only once, placed to the right of the module by its width.
    if (w->replace_flag) {
        if (w->design)
            w->move(module_place(*w->design, *module, w->design_window, module->width));
        w->replace_flag = 0;
    }
    w->show();
    w->raise();
    if (objects_.menu)
        objects_.menu->add_window_menu(w);
}

void ModuleWindowTable::release(dsp_node_s* module, bool closing)
{
    if (auto p = pending_.find(module); p != pending_.end()) {
        // While closing, the windows made alone are neither removed from the menu nor deleted;
        // they are only forgotten with the entry.
        if (!closing)
            for (const alone_window_s& a : p->second.graph_windows) {
                if (objects_.menu && a.window)
                    objects_.menu->remove_window_menu(a.window);
                delete a.window.data();
            }
        pending_.erase(p);
    }
    auto it = windows_.find(module);
    if (it == windows_.end())
        return;
    TComponentForm* w = it->second.data();
    windows_.erase(it);
    // A window already destroyed, or any window while closing, is only dropped from the map.
    if (!w || closing)
        return;
    if (objects_.menu)
        objects_.menu->remove_window_menu(w);
    delete w;
}
