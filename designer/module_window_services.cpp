#include "designer/module_window_services.h"

#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "designer/component_form.h"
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

TComponentForm* ModuleWindowTable::window_of(const dsp_node_s* module) const
{
    auto it = windows_.find(module);
    return it == windows_.end() ? nullptr : it->second.data();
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
