#pragma once
// The module control windows of the placed modules, kept by module: the shell's design
// services make a window when a module is placed and show it on a double click; a loaded
// module's rows are bound at once and its window is made when it is first needed (shown, or a
// control of it asked for); when a module's rows are removed its window goes (with its
// second-level windows), unless the program is closing. The shell owns one table.
#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <unordered_map>
#include <vector>

#include "core/ui/shell_objects.h"
#include "designer/module_window_layout.h"

class DspDesign;
class RowMap;
class QWidget;
class TComponentForm;
struct dsp_node_s;

class ModuleWindowTable : public QObject {
    Q_OBJECT
public:
    explicit ModuleWindowTable(QObject* parent = nullptr);
    ~ModuleWindowTable() override;

    // The shell's objects the windows are made with (this table among them); the registry's
    // graph button windows are made here (graph_window_for_row).
    void set_shell_objects(const shell_objects_s& objects);
    const shell_objects_s& objects() const { return objects_; }

    // Creates the module's hidden control window: module and design stored, placed at the
    // module's canvas position plus the design window's position minus the scroll offsets,
    // captioned name + "(" + (instance + 1) + ")", built by ShowAllForm (mode 1 when `loaded`,
    // which also marks the window to be placed beside its module at its first showing).
    TComponentForm* create(DspDesign& design, dsp_node_s* module, const QByteArray& name, bool loaded);
    // A loaded module's window, made when first needed: its rows are bound now as ShowAllForm
    // (mode 1) binds them, in the same order, and the registry plans their controls; the window
    // (placed and captioned as `create` would place it now) is built by show, window_of or the
    // registry's main_control. A module without rows gets its window at once, as `create`.
    void defer(DspDesign& design, dsp_node_s* module, const QByteArray& name);
    // Shows the module's control window (placed beside the module first when so marked) and
    // lists it in the Window menu. Nothing for a module without window.
    void show(dsp_node_s* module);
    // The module's control window (made now when it was deferred), or null.
    TComponentForm* window_of(const dsp_node_s* module);
    // The module's control window when it has been made, null otherwise (windows not yet made
    // are hidden).
    TComponentForm* made_window_of(const dsp_node_s* module) const;
    // Makes the deferred window whose module owns `row` (the registry's builder).
    void build_for_row(int row);
    // The window that the graph or EQ button of `row` opens while the row's module window is
    // deferred (the registry's window maker): made alone at the first call, as the module
    // window's builder would make it, and kept; the module window takes it over when it is made.
    // Null when the row is no graph or EQ button of a deferred module.
    QWidget* graph_window_for_row(int row);
    // Whether the module's window is deferred and not yet made.
    bool deferred(const dsp_node_s* module) const { return pending_.count(module) != 0; }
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
    // A graph or EQ window made before its module window: the row of its button, its layout line.
    struct alone_window_s {
        int32_t row = -1;
        int line = 0;
        QPointer<QWidget> window;
    };
    // A deferred window: where and how `create` would have made it, and the windows of its
    // graph buttons made so far.
    struct pending_s {
        DspDesign* design = nullptr;
        QWidget* design_form = nullptr;
        QByteArray name;
        QString caption;
        QPoint place;
        std::vector<alone_window_s> graph_windows;
    };
    TComponentForm* build(dsp_node_s* module);
    // The deferred module whose rows hold `row`, or null.
    const dsp_node_s* pending_module_of(int row) const;
    // Rows moved down: the windows made alone follow their buttons' rows.
    void rows_moved(const RowMap& map);

    shell_objects_s objects_;
    QMetaObject::Connection rows_followed_;
    std::unordered_map<const dsp_node_s*, pending_s> pending_;
    std::unordered_map<const dsp_node_s*, QPointer<TComponentForm>> windows_;
    LayoutTableFiles layout_files_;
};
