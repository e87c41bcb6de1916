#pragma once
// The shared design data of the open design, as one object the shell owns and hands by
// reference to every model and window that reads or writes it (tests build a fresh one): the
// parameter table of `parameterlist` rows, the document flags, the panel data of the
// control-panel designer (group-button levels, control clipboard, picture list, binding rings,
// channel counters, exclusive button groups) and the preset slots.
//
// The rows hold no widgets. The controls bound to them register elsewhere (the control
// registry of the controls layer) and follow the signals below: a row's new value with its
// origin, rows that moved when a module's rows were removed (with the map old row -> new row),
// a channel bound, a binding node dropped. Whoever holds a row number outside this object
// follows `rows_moved`.
//
// The object announces its own changes: a row's value, the document flags, the sample rate,
// the current preset slot and a slot's file name change only through its setters, each of
// which emits; the windows that show them follow the signals.
#include "core/control_kinds.h"
#include "core/globe.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

struct dsp_node_s;
// A module travels in the signals as a pointer the receivers only compare or pass on.
Q_DECLARE_OPAQUE_POINTER(dsp_node_s*)

// The kind of the open document.
enum class document_kind : uint8_t {
    brix_system = 0,   // a BRIX system
    single_design = 1, // a single-processor design
    no_design = 2,     // none open
};

// Where the rows of a removal went: old row number -> new row number, -1 for a removed row.
// Numbers outside the table are kept as they are.
class RowMap {
public:
    explicit RowMap(std::vector<int> new_rows) : new_rows_(std::move(new_rows)) {}
    int operator()(int old_row) const
    {
        return old_row >= 0 && old_row < static_cast<int>(new_rows_.size())
                   ? new_rows_[static_cast<std::size_t>(old_row)]
                   : old_row;
    }
    int size() const { return static_cast<int>(new_rows_.size()); }

private:
    std::vector<int> new_rows_;
};

// Where a row's new value came from. Only a user's change goes to the processor (the shell
// sends it); a value the processor reported or the program set never goes back to it.
enum class value_origin : uint8_t {
    user,          // a knob, fader, button, combo box or graph point: the 50 ms output queue
    user_selector, // a selector: sent to its MCU address at once, without the queue
    user_unsent,   // a check box: kept in the row only
    device,        // an MCU value the processor reported: shown at once
    device_tick,   // a DSP value the processor reported, shown by the design window's display
                   // tick (equaliser windows redraw once when the tick ends)
    document,      // set by the program (meters reset)
};

// Whether a change of this origin goes to the processor.
inline bool from_user(value_origin o)
{
    return o == value_origin::user || o == value_origin::user_selector || o == value_origin::user_unsent;
}

// What the model asks of the controls bound to its rows; the control registry answers.
class RowControls {
public:
    virtual ~RowControls() = default;
    // The class name text of the row's main control; empty when the row has none.
    virtual QByteArray main_control_class(int row) const = 0;
    // The module id the row's main control carries (0 when it has none).
    virtual int32_t main_control_module_id(int row) const = 0;
};

class DesignContext : public QObject {
    Q_OBJECT
public:
    explicit DesignContext(QObject* parent = nullptr);
    ~DesignContext() override;
    DesignContext(const DesignContext&) = delete;
    DesignContext& operator=(const DesignContext&) = delete;

    // ---- the parameter table ----------------------------------------------------------------
    std::vector<parameterlist> parameter_table;

    // The row, or null for a number out of range.
    parameterlist* row(int r);
    const parameterlist* row(int r) const;
    int row_count() const { return static_cast<int>(parameter_table.size()); }
    // Replaces the whole table (a document loaded, a design closed); rows_reset follows.
    void reset_rows(std::vector<parameterlist> rows = {});
    // Announces rows appended at the end (a module placed).
    void rows_appended(int first, int count) { emit rows_inserted(first, count); }

    // Stores a row's value and announces it (row_value_changed) with its origin: the
    // controls bound to the row show it by the rules of their classes (`sender`, the control
    // whose change it is, null none, is skipped where those rules say so), equaliser and graph
    // windows follow, and a user's change goes to the processor. False, changing nothing, for
    // a row number out of range.
    bool set_row_value(int row, float value, value_origin origin, const QObject* sender = nullptr);
    // A DSP value the processor reported for a row whose controls wait for the design window's
    // display tick: stored now and announced by announce_row_value when the tick comes.
    bool store_reported_value(int row, float value);
    // Announces a row's value as it stands (the display tick). Out of range: nothing.
    void announce_row_value(int row, value_origin origin, const QObject* sender = nullptr);

    // A button group loses one member; the node is unlinked and freed with its last member.
    void release_button_group(button_group_s* node);

    // Removes every row of the module (`dsp_index`, `module_id`) and returns how many were
    // removed. Removed rows release their button group, curve binding and binding nodes;
    // every later row moves down. The holders of row numbers in this object (binding nodes,
    // control clipboard, percent references, button groups' pressed rows) are renumbered here;
    // rows_moved tells everyone else, then module_released.
    int remove_module_params(dsp_node_s* module, int32_t module_id, int32_t dsp_index);

    // ---- channel bindings (the rows' channel bytes and the binding rings) ----------------------
    // Bind a row to channel n (1..32): the row's channel byte and its bound bit are set. A row
    // whose main control is of the kind's class gets channel_bound (the controls layer marks
    // the control) and its node (the row's waiting node completed, else a new one); a row
    // without main control gets a waiting node. False, changing nothing, for a row number out
    // of range or a channel outside 1..32.
    bool set_ttl_in_channel(int row, int channel);
    bool set_ttl_out_channel(int row, int channel);
    bool set_ttl_analog_channel(int row, int channel);
    // Frees every node of the three binding rings.
    void clear_ttl_lists();
    // The binding ring of a kind (1 TTL In, 2 TTL Out, 3 analog).
    IntrusiveRing<ttl_binding_s>& binding_ring(int kind);

    // ---- what the controls layer answers ------------------------------------------------------
    void set_row_controls(const RowControls* controls) { controls_ = controls; }
    const RowControls* row_controls_source() const { return controls_; }
    QByteArray main_control_class(int row) const;
    bool has_main_control(int row) const { return !main_control_class(row).isEmpty(); }

    // ---- program start, document reset ----------------------------------------------------------
    // Every shared list empty (the 20 box levels included), the channel counters 8 zeros.
    void init_globals();
    // Once when the main window is first shown: app_closing := 0, editor_kind := no design,
    // current_file_name := "", button_groups emptied (rows lose their group),
    // dsp_test_running := 0.
    void reset_document_globals();

    bool single_design() const { return editor_kind == document_kind::single_design; }

    // ---- document flags -----------------------------------------------------------------------
    // Each setter stores and announces its flag, also when it is unchanged (the panes and
    // commands that show it are set again).
    uint8_t design_compiled() const { return design_compiled_; }
    void set_design_compiled(int flag);
    uint8_t design_modified() const { return design_modified_; }
    void set_design_modified(int flag);
    uint8_t pm_file_modified() const { return pm_file_modified_; }
    void set_pm_file_modified(int flag);
    // 0 48 kHz, 1 96 kHz.
    uint8_t sample_rate_code() const { return sample_rate_code_; }
    void set_sample_rate_code(uint8_t code);

    QString current_file_name;
    uint8_t app_closing = 0;       // 1 while the program ends: controls are not destroyed one by one
    QString exe_dir;               // program folder with a trailing separator
    uint8_t dsp_test_running = 0;  // the DSP test window's write test runs
    document_kind editor_kind = document_kind::no_design;

    // ---- panel data ---------------------------------------------------------------------------
    QStringList picture_list;      // entry 0: the default knob face
    uint8_t monitor_window_shown = 0;
    std::vector<exter_ch_s> analog_channel_use;   // channels 1..8
    std::vector<exter_ch_s> ttl_in_channel_use;
    std::vector<CopyObject> control_clipboard;
    std::vector<channel_table_s> channel_view_tables;
    QStringList lock_password;     // element 0: the design-lock password (memory only)
    uint8_t locked = 0;            // the design lock
    // Group buttons by nesting level: level 0 on the Monitor window, level n+1 in a group
    // window opened by a level-n button.
    std::array<std::vector<Box::Boxobj>, kBoxLevels> box_levels;
    int32_t group_count = 0;
    int32_t box_window_count = 0;
    // Channel bindings: new nodes go to the tail, except TTL Out nodes made by the channel
    // menus, which go to the head.
    IntrusiveRing<ttl_binding_s> ttl_in_bindings;
    IntrusiveRing<ttl_binding_s> ttl_out_bindings;
    IntrusiveRing<ttl_binding_s> analog_bindings;
    IntrusiveRing<button_group_s> button_groups;
    IntrusiveRing<bus_channel_s> bus_channels;
    uint8_t label_editing = 0;     // 1 while a label's edit box is open for re-editing

    // ---- preset slots -------------------------------------------------------------------------
    // The slot of the open design (0 to 2).
    int32_t current_preset_slot() const { return current_preset_slot_; }
    void set_current_preset_slot(int32_t slot);
    // A slot's document file (empty: none) and state; announced with preset_slot_changed.
    // Nothing for a slot outside 0 to 2.
    void set_preset_slot_file(int slot, const QString& file_name, uint8_t state);
    // The slot's file name; empty for a slot outside 0 to 2.
    QString preset_slot_file(int slot) const;

    std::array<preset_slot_s, kPresetSlots> preset_slots;
    QString pm_file_path;          // path of the open .opm file; empty when none

signals:
    // A row's value was set (or is to be shown again): its controls show it (`sender` skipped
    // where the rules say), its equaliser band and graph curve follow, a user's change goes out.
    void row_value_changed(int row, value_origin origin, const QObject* sender);
    // The document flags, the sample rate and the preset slots.
    void design_compiled_changed(int flag);
    void design_modified_changed(int flag);
    void pm_file_modified_changed(int flag);
    void sample_rate_changed(int code);
    void current_preset_slot_changed(int slot);
    void preset_slot_changed(int slot);
    // Rows were appended at the end of the table.
    void rows_inserted(int first, int count);
    // The whole table was replaced.
    void rows_reset();
    // Rows of a module are about to go (`closing`: the program ends; the controls are then
    // left to their windows). The rows still have their old numbers.
    void rows_removing(const std::vector<int>& rows, bool closing);
    // A binding node of a removed row that held its main control was dropped (not while the
    // program ends): the channel view of that kind is refreshed for that control.
    void binding_node_dropped(int row, int kind);
    // Rows moved down after the removal of `module`'s rows (null: rows of no module of a
    // design): old row -> new row (-1 removed). A design follows only the removal of its own
    // modules' rows: a design being built beside the open one keeps its row numbers.
    void rows_moved(const RowMap& map, dsp_node_s* module);
    // The module's rows are gone; its element groups and control window go next.
    void module_released(dsp_node_s* module, bool closing);
    // The row's main control (of the kind's class) was bound to a channel: tick its channel
    // item, redraw its badge, set its hint and operable state.
    void channel_bound(int kind, int row, int channel);
    // The channel assignment window's view of a kind, for the row's main control.
    void channel_view_changed(int kind, int row);

private:
    void add_waiting_node(IntrusiveRing<ttl_binding_s>& ring, int row, int channel);
    void bind_control_node(IntrusiveRing<ttl_binding_s>& ring, int row, int channel);

    const RowControls* controls_ = nullptr;
    uint8_t design_compiled_ = 0;
    uint8_t design_modified_ = 0;
    uint8_t pm_file_modified_ = 0;
    uint8_t sample_rate_code_ = 0;
    int32_t current_preset_slot_ = 0;
};
