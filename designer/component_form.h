#pragma once
// TComponentForm: the module control window. Every placed module has one, created hidden by
// the DSP design window; `ShowAllForm` builds its knobs, faders, meters, lamps, buttons,
// selectors, combo boxes, graph buttons and labels from the module type's panel-layout table
// and binds each row-binding control to the module's next parameter row (positional binding).
// The change handlers carry a control's value to its row, the row's other controls and the
// processor. A level button opens a second-level window, itself a TComponentForm.
//
// The shell's `ComponentForm` is the instance created at start; it is never shown and serves as
// the receiver of the change handlers of mirror controls.
//
// A window works on the shell's objects it is given (set_shell_objects): the design context
// and control registry its controls bind to, the output queue and send path its changes go to,
// the display list's link, the Window menu.
#include "core/ui/shell_objects.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QAction;
class QMouseEvent;
class DspDesign;
class TEQGrp_Form;
class TGrp_form;
struct dsp_node_s;

class TComponentForm : public QWidget {
    Q_OBJECT
public:
    explicit TComponentForm(QWidget* parent = nullptr);
    ~TComponentForm() override;

    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }
    const shell_objects_s& objects() const { return objects_; }

    // Builds and binds every control from the layout table. Mode 0: a module just placed
    // (controls take the table's defaults); mode 1: a module of a loaded design (the rows'
    // stored values and channels). Problems of the table (a malformed number, a line that binds
    // no row of the module) are reported once, naming the table and line; a module without rows
    // gives "ShowAllForm index out of range" and no control.
    void ShowAllForm(int mode);
    // Builds the controls of a loaded module whose rows plan_module_rows has bound already:
    // ShowAllForm's mode 1 without registering again what the plan registered.
    void build_planned_controls();

    // Change handlers (5 kinds of value, and the check box that only stores). They use only the
    // control that raised the event, its row and the shell's objects, so they serve every copy
    // of a control.
    void KnobChange(QWidget* sender);
    void BarChange(QWidget* sender);
    void ComboChange(QWidget* sender);
    void RadioChange(QWidget* sender);
    void BtnChange(QWidget* sender);
    void CheckBoxChang(QWidget* sender);

    // A level button's click: shows (creating it the first time) the second-level window.
    void LevelClick(QWidget* sender);
    // A data-bus button's click: shows its "Data Bus Stream" dialog.
    void ShowBUS(QWidget* sender);
    // "Copy" of a control's popup: toggles the control in the control clipboard (the only
    // entry stays).
    void control_copy_click(QWidget* control);
    // Mouse press of every generated control: nothing.
    static void control_mouse_down(QWidget* sender, QMouseEvent* event);

    // Channel submenu items (the assignment itself belongs to the channel assignment code,
    // which follows ModuleWindowTable::channel_item_clicked).
    void TTL_InClick(QWidget* control, int item);
    void TTL_OutClick(QWidget* control, int item);
    void Analog_Click(QWidget* control, int item);
    void Bar_Analog_Click(QWidget* control, int item);
    void combo_Analog_Click(QWidget* control, int item);

    // Registers the window's lamps and meters of DSP rows in the display list and sends the
    // new addresses (the design window's resend after going on line).
    void add_meters_to_show_list();

    // Shown: the lamps and meters enter the display list. Closed: out of the Window menu, the
    // lamps and meters leave the display list, the window is hidden.
    void FormShow();
    void FormClose();

    // Fields (the window's state).
    std::vector<QWidget*> second_level_controls;  // "_2" controls of the last level click
    // Second-level windows opened from this window, by element-group name (they go with it).
    std::vector<std::pair<QByteArray, QPointer<TComponentForm>>> level_windows;
    uint8_t last_mode = 0;
    uint8_t replace_flag = 0;        // 1: place beside the module at the next showing
    dsp_node_s* module = nullptr;
    QWidget* design_window = nullptr; // the DSP design window (TDSPDForm), may be null
    DspDesign* design = nullptr;      // its model
    TEQGrp_Form* eq_window = nullptr;
    TGrp_form* graph_window = nullptr;

    // Module data the window reads (taken from the module when it is set; tests may set them).
    QByteArray module_name;
    uint32_t module_id = 0;
    int32_t dsp_number = 0;          // the design window's unit number
    QString layout_table;            // element table name

    // Sets module, design and the module data above from the module record.
    void set_module(dsp_node_s* m, DspDesign* d, QWidget* design_form, const QByteArray& name);

    // A graph or EQ window made alone before this window (a mirror of its button opened it), for
    // the button of layout line `line`: its builder takes the window instead of making one. A
    // window no builder takes goes with this window.
    void hand_over_graph_window(int line, QWidget* window);
    // The window handed over for layout line `line` (taken once), now a window of this one as
    // if made here, shown again when it was showing; null when none.
    QWidget* take_graph_window(int line);

    // Row range bound by the last ShowAllForm (first > last: none).
    int32_t first_row = 0;
    int32_t last_row = -1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build_controls(int mode, bool rows_planned);
    void forward_channel_click(QWidget* control, int kind, int item);

    shell_objects_s objects_;
    std::vector<std::pair<int, QPointer<QWidget>>> handed_over_;
};
