#pragma once
// The module control windows of the placed modules, kept by module: the shell's design
// services make a window when a module is placed or loaded and show it on a double click;
// when a module's rows are removed its window goes (with its second-level windows), unless
// the program is closing. The shell owns one table.
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <unordered_map>

#include "core/ui/shell_objects.h"
#include "designer/module_window_layout.h"

class DspDesign;
class QWidget;
class TComponentForm;
struct dsp_node_s;

class ModuleWindowTable : public QObject {
    Q_OBJECT
public:
    explicit ModuleWindowTable(QObject* parent = nullptr);
    ~ModuleWindowTable() override;

    // The shell's objects the windows are made with (this table among them).
    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }
    const shell_objects_s& objects() const { return objects_; }

    // Creates the module's hidden control window: module and design stored, placed at the
    // module's canvas position plus the design window's position minus the scroll offsets,
    // captioned name + "(" + (instance + 1) + ")", built by ShowAllForm (mode 1 when `loaded`,
    // which also marks the window to be placed beside its module at its first showing).
    TComponentForm* create(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded);
    // Shows the module's control window (placed beside the module first when so marked) and
    // lists it in the Window menu. Nothing for a module without window.
    void show(dsp_node_s* module);
    // The module's control window, or null.
    TComponentForm* window_of(const dsp_node_s* module) const;
    // The module's rows are gone: its window leaves the Window menu and is destroyed (its
    // second-level windows with it); while the program closes the window is only forgotten.
    void release(dsp_node_s* module, bool closing);

    // A channel submenu item of a module-window control was clicked: kind 1 TTL In, 2 TTL
    // Out, 3 analog, the item's index (0 "None"). The channel assignment takes it.
    void channel_item(QWidget* control, int kind, int item_index) { emit channel_item_clicked(control, kind, item_index); }

    // The layout tables the module windows are built from, read once for all windows of a type.
    LayoutTableFiles& layout_files() { return layout_files_; }

signals:
    void channel_item_clicked(QWidget* control, int kind, int item_index);

private:
    shell_objects_s objects_;
    std::unordered_map<const dsp_node_s*, QPointer<TComponentForm>> windows_;
    LayoutTableFiles layout_files_;
};
