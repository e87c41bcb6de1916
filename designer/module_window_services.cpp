#include "designer/module_window_services.h"

#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/component_form.h"
#include "designer/module_window_build.h"
#include "dsp/design_editor.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "platform/text8.h"

#include <QWidget>

namespace {

// The window that shows `design`: the BRIX unit's edit window or the single-processor one.
QWidget* design_form_of(const shell_objects_s& o, const DspDesign& design)
{
    if (!o.design_windows)
        return nullptr;
    if (o.context && o.context->editor_kind == document_kind::brix_system && design.brix_unit < 4)
        return o.design_windows->slot(static_cast<int>(design.brix_unit));
    return o.design_windows->slot(kSingleDesignSlot);
}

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

ModuleWindowTable::~ModuleWindowTable() = default;

TComponentForm* ModuleWindowTable::create(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded)
{
    if (!module)
        return nullptr;
    auto* w = new TComponentForm(nullptr);
    w->set_shell_objects(objects_);
    QWidget* form = design_form_of(objects_, design);
    w->set_module(module, &design, form, name);
    w->move(module_place(design, *module, form, 0));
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
    if (!objects_.context || !objects_.controls || !module->type) {
        create(design, module, name, true);
        return;
    }
    const QString table = QString::fromLatin1(module->type->element_table_name);
    LayoutProblems problems(table);
    const std::vector<layout_line_s> lines = read_layout_table(table, problems, &layout_files_);
    const auto dsp_number = static_cast<int32_t>(design.brix_unit);
    int32_t first = 0;
    int32_t last = -1;
    if (!plan_module_rows(objects_, lines, module->id, dsp_number, name, &first, &last)) {
        create(design, module, name, true);
        return;
    }
    pending_s p;
    p.design = &design;
    p.design_form = design_form_of(objects_, design);
    p.name = name;
    p.place = module_place(design, *module, p.design_form, 0);
    p.caption = platform::from_8bit(module->title) + QStringLiteral("(%1)").arg(module->instance() + 1);
    pending_[module] = p;
}

TComponentForm* ModuleWindowTable::build(dsp_node_s* module)
{
    auto it = pending_.find(module);
    if (it == pending_.end())
        return nullptr;
    const pending_s p = it->second;
    pending_.erase(it);
    auto* w = new TComponentForm(nullptr);
    w->set_shell_objects(objects_);
    w->set_module(module, p.design, p.design_form, p.name);
    w->move(p.place);
    w->setWindowTitle(p.caption);
    windows_[module] = w;
    w->build_planned_controls();
    w->replace_flag = 1;
    return w;
}

void ModuleWindowTable::build_for_row(int row)
{
    const parameterlist* r = objects_.context ? objects_.context->row(row) : nullptr;
    if (!r)
        return;
    for (const auto& [module, p] : pending_) {
        if (static_cast<int32_t>(module->id) == r->module_id && static_cast<int32_t>(p.design->brix_unit) == r->dsp_index) {
            build(const_cast<dsp_node_s*>(module));
            return;
        }
    }
}

TComponentForm* ModuleWindowTable::made_window_of(const dsp_node_s* module) const
{
    auto it = windows_.find(module);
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
    pending_.erase(module);
    auto it = windows_.find(module);
    if (it == windows_.end())
        return;
    TComponentForm* w = it->second.data();
    windows_.erase(it);
    if (!w || closing)
        return;
    if (objects_.menu)
        objects_.menu->remove_window_menu(w);
    delete w;
}
