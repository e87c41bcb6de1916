#include "designer/module_window_services.h"

#include "core/globe.h"
#include "app/main_form.h"
#include "designer/component_form.h"
#include "dsp/design_services.h"
#include "dsp/dsp_design.h"

#include <QWidget>

namespace {

// The window that shows `design`: the BRIX unit's edit window or the single-processor one.
QWidget* design_form_of(const DspDesign& design)
{
    if (editor_kind == 0 && design.brix_unit < 4)
        return design_windows[design.brix_unit];
    return design_windows[kSingleDesignSlot];
}

QPoint module_place(const DspDesign& design, const dsp_node_s& m, QWidget* form, int dx)
{
    const int fx = form ? form->x() : 0;
    const int fy = form ? form->y() : 0;
    return QPoint(m.x + dx + fx - design.scroll_x, m.y + fy - design.scroll_y);
}

} // namespace

TComponentForm* create_module_control_window(DspDesign& design, dsp_node_s* module,
                                             const QByteArray& name, bool loaded)
{
    if (!module)
        return nullptr;
    auto* w = new TComponentForm(nullptr);
    QWidget* form = design_form_of(design);
    w->set_module(module, &design, form, name);
    w->move(module_place(design, *module, form, 0));
    w->replace_flag = 0;
    w->setWindowTitle(QString::fromLatin1(name) + QStringLiteral("(%1)").arg(module->instance() + 1));
    module->module_window = w;
    w->ShowAllForm(loaded ? 1 : 0);
    if (loaded)
        w->replace_flag = 1;
    return w;
}

void show_module_control_window(dsp_node_s* module)
{
    if (!module)
        return;
    auto* w = qobject_cast<TComponentForm*>(module->module_window);
    if (!w)
        return;
    if (w->replace_flag) {
        if (w->design)
            w->move(module_place(*w->design, *module, w->design_window, module->width));
        w->replace_flag = 0;
    }
    w->show();
    w->raise();
    if (MainForm)
        MainForm->add_window_menu(w);
}

void install_module_window_services()
{
    auto& s = design_services();
    s.create_module_window = [](DspDesign& design, dsp_node_s* module, const QByteArray& name,
                                bool loaded) -> QWidget* {
        return create_module_control_window(design, module, name, loaded);
    };
    s.show_module_window = [](dsp_node_s* module) { show_module_control_window(module); };
}
