#pragma once
// Mirror controls of the panel windows: a control on a panel bound to the same parameter row as
// a control of a module control window. Paste makes one from the row's main control; the
// document reader rebuilds one from a control record, taking what the record does not hold from
// the row and its main control in the same way, so a mirror reads back as it was pasted. The
// writer turns a placed mirror back into its record, and `delete_mirror` unbinds and frees it.
//
// Every mirror is listed in its row's mirrors (the control registry), changes its row through
// the same change handlers as the module window's controls, hides the "Copy" and channel items
// of its popup and shows "Delete". A value combo box sits at (1, 1) inside a `TPanel` one pixel
// wider and higher than itself: the panel is what the window places and records.
#include "core/doc/doc_panel_sections.h"
#include "core/ui/shell_objects.h"
#include "designer/panel/panel_mirrors.h"
#include "designer/panel/panel_model.h"

#include <QFrame>
#include <QPoint>

#include <functional>

class QWidget;

// The panel that carries a mirror value combo box (class name "TPanel").
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
};

struct mirror_env_s {
    shell_objects_s objects;   // the registry and context the mirror binds to, the send path
    QWidget* parent = nullptr; // the panel the mirror goes on
    bool control_mode = false; // the panel's "ControlMode" item: the mirror is operable
    bool group_window = false; // the panel is a group window (else the Monitor window): the look
                               // of check buttons and EQ graph buttons read from a document
    // The "Delete" item of the mirror's popup.
    std::function<void()> delete_click;
    // A "Vertical" / "Horizontal" item of a fader or level meter: the mirror and the item.
    std::function<void(QWidget* control, QAction* item)> orientation_click;
};

struct mirror_s {
    QWidget* control = nullptr; // bound to the row (for a value combo box the combo box)
    QWidget* placed = nullptr;  // what the panel places and records
    panel_control_role role = panel_control_role::mirror;
    explicit operator bool() const { return placed != nullptr; }
};

// Paste: a mirror of row `row` of class `class_name` at `at` (client point of the parent),
// made from the row's main control. Nothing for a class name Paste does not make, a row out of
// the table, or a row without a main control of that class.
mirror_s paste_mirror(const mirror_env_s& env, const QByteArray& class_name, int32_t row, QPoint at);

// The document: the mirror a control record stands for at its place. Nothing for a record of
// no mirror kind (a label edit) or a row out of the table; what the record does not hold comes
// from the row and, when there is one, its main control.
mirror_s read_mirror(const mirror_env_s& env, const control_record_s& record);

// The class name of a mirror as the panel knows it ("TPanel" for a combo box's panel).
QByteArray mirror_class(const QWidget* placed);
// The record of a placed mirror, whose top left is `at` (panel coordinates). False for a
// widget that is no mirror.
bool mirror_record(const QWidget* placed, QPoint at, control_record_s& out);

// Unbinds a placed mirror from its row and frees it (a combo box's panel with its combo box).
// A mirror the row does not list is freed all the same.
void delete_mirror(const shell_objects_s& objects, QWidget* placed);

// Turns a fader or a mirror level meter by one of its orientation items (told by the item's
// name): the item is checked and the other unchecked. False for another item or control.
bool orient_mirror(QWidget* control, QAction* item);

// The channel a row is bound to, as the operable rule sees it.
row_channel bound_channel(const shell_objects_s& objects, int32_t row);
