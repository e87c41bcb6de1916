#pragma once
// The DSP design model: placed modules with their pins, the wires between them, the end
// modules, the loop check and active paths, the load estimate and partition onto DSP0 and
// DSP1, and the edit mode kept with the document. Two objects stand beside it: the canvas
// editor (dsp/design_editor.h: selection, pending wires, rubber band, drag, scroll), which
// attaches itself to the design, and the compiled tables (dsp/compiled_tables.h), which a
// compile builds apart and swaps in whole. Plain code (QtCore, QtGui images): the compiler
// and the document codec use it without a window; TDSPDForm draws it.
//
// Coordinates: module positions, pin places and wire points are canvas coordinates.
#include "dsp/compiled_tables.h"
#include "dsp/fn_library.h"
#include "dsp/memory_pools.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class DesignContext;
class DesignEditor;
class DspDesign;
class ModuleLibrary;
class DspDesignHost;
struct dsp_wire_s;
struct dsp_node_s;
struct group_edge_s;

inline constexpr int kMaxPins = 64;
inline constexpr int kCanvasWidth = 2500;
inline constexpr int kCanvasHeight = 2000;
inline constexpr int kPinStrip = 8;   // width of the pin strips at both sides of a module
inline constexpr int kPinPitch = 10;  // rows are 10 pixels apart
inline constexpr double kInfiniteSlope = 1099511627775.0;
inline constexpr uint32_t kMaxLines = 512;

// One pin of a module.
struct node_pin_s {
    uint8_t row = 0;                   // position in the catalogue's pin string
    dsp_wire_s* wire = nullptr;        // input: its wire; output: its first wire in the ring
    int32_t pin_type = 0;              // wires join only pins of equal type
    std::vector<int32_t> dependencies; // input: the outputs it feeds, ascending
    uint8_t visit_state = 0;           // scratch of the loop check and active paths
    uint8_t scratch = 0;
    uint8_t used = 0;                  // lies on an active path (the "connected" flag)
    uint16_t line_address = kNoAddress;
};

// Canvas rectangle of a pin row (64 input rows then 64 output rows).
struct pin_place_s {
    uint8_t present = 0;
    uint8_t marked = 0; // start of a pending wire
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    node_pin_s* pin = nullptr;
    int32_t pin_index = 0;
};

// A cost block of a placed module: its partition group and edges.
struct node_block_s {
    uint8_t group = 2; // 0 DSP0, 1 DSP1, 2 unassigned
    const fn_block_s* cost_block = nullptr;
    dsp_node_s* module = nullptr;
    // The edges of the last estimate (those on active wiring), in the order it placed them.
    std::vector<group_edge_s*> incoming;
    std::vector<group_edge_s*> outgoing;
    // The edges the design keeps as it is edited: from the block before it in its module, and
    // one per pair of blocks joined by committed wires, at both ends.
    group_edge_s* chain_edge = nullptr;
    std::vector<group_edge_s*> wire_edges_in;
    std::vector<group_edge_s*> wire_edges_out;
    uint32_t rt_entry = kNoAddress;
    uint32_t nrt_entry = kNoAddress;
    // Scratch of the estimate: its place in the design's block order, the load it adds to its
    // group (counted_group, -1 while it adds none), and the lines its output pins drive.
    uint32_t index = 0;
    float cost = 0.0f;
    int8_t counted_group = -1;
    uint32_t line_count = 0;
};

// Edge lists of the partition, in this order; grp_idle holds the kept edges the last estimate
// left out (wiring not on an active path).
enum edge_list_id : uint8_t { grp_dsp0 = 0, grp_dsp1 = 1, grp_none = 2, grp_done = 3, grp_idle = 4 };

// A weighted connection between two blocks.
struct group_edge_s {
    node_block_s* downstream = nullptr;
    node_block_s* upstream = nullptr;
    uint32_t count = 0;
    float weight = 0.0f;
    edge_list_id list = grp_none;
    std::list<group_edge_s*>::iterator pos; // place in its list
    uint64_t stamp = 0; // when it came to the end of its list (orders the list)
    uint32_t wires = 0;    // committed wires it stands for; 0 for the edge inside a module
    uint64_t placed = 0;   // the estimate that last placed it
    uint32_t weighed_count = 0; // the count and sample rate its weight was worked out for
    int weighed_rate = -1;
};

struct dsp_usage_s {
    float load = 0.0f;  // percent of one DSP
    uint32_t lines = 0; // driven output pins
};

// Element group of a module's parameter rows (a multi-row element). Its second-level window
// belongs to the module's control window.
struct element_group_s {
    int32_t first_row = 0;
    QByteArray name;
};

// One placed module.
struct dsp_node_s {
    uint32_t id = 0; // registration index << 16 | instance
    int32_t width = 0, height = 0;
    const fn_descriptor_s* type = nullptr;
    std::vector<std::unique_ptr<node_block_s>> blocks;
    node_block_s* input_block = nullptr;
    node_block_s* output_block = nullptr;
    QByteArray title; // stars replaced by blanks after creation
    int32_t x = 0, y = 0;
    std::array<node_pin_s, kMaxPins> inputs{};
    std::array<node_pin_s, kMaxPins> outputs{};
    uint8_t input_count = 0, output_count = 0;
    uint16_t used_input_mask = 0, used_output_mask = 0;
    uint8_t used_input_count = 0, used_output_count = 0;
    QList<QByteArray> title_lines; // the picture's title lines and its instance line "(n)"
    std::array<pin_place_s, 2 * kMaxPins> places{}; // input rows 0..63, output rows 64..127
    uint8_t selected = 0;
    std::vector<element_group_s> elements;
    DspDesign* owner = nullptr;       // its control window is the windows layer's (by module)
    QByteArray catalogue_name; // catalogue column 1 of its row

    uint16_t instance() const { return static_cast<uint16_t>(id & 0xFFFF); }
    uint16_t registration_index() const { return static_cast<uint16_t>(id >> 16); }
    pin_place_s& input_place(int row) { return places[static_cast<size_t>(row)]; }
    pin_place_s& output_place(int row) { return places[static_cast<size_t>(kMaxPins + row)]; }
    // Whether a canvas point lies in [x, x + width] x [y, y + height].
    bool contains(int32_t cx, int32_t cy) const
    {
        return cx >= x && cx <= x + width && cy >= y && cy <= y + height;
    }
};

// One wire (committed or pending).
struct dsp_wire_s {
    dsp_node_s* destination = nullptr;
    uint32_t destination_input = 0;
    dsp_node_s* source = nullptr;
    uint32_t source_output = 0;
    int32_t start_x = 0, start_y = 0; // output pin point
    int32_t end_x = 0, end_y = 0;     // input pin point
    double slope = 0.0, inverse_slope = 0.0;
    uint8_t state = 0; // 1 selected
    uint8_t pin_type = 0;
    uint8_t in_loop = 0;
    uint8_t active = 0;
    uint32_t line_address = kNoAddress;
    std::list<dsp_wire_s*>::iterator pos; // place in the wire ring (committed wires)
};

// Slopes of a wire from its end points.
void update_wire_slopes(dsp_wire_s& w);
// Whether the wire's segment meets the box of the given size centred on a canvas point.
bool wire_crosses_box(const dsp_wire_s& w, double cx, double cy, double box_w, double box_h);

// End-module slots.
enum end_module_slot : int { end_input = 0, end_external_input = 1, end_output = 2, end_external_output = 3 };

enum class edit_mode : int32_t { edit = 1, wire = 2 };

// Flag bit of design_changed: an edit by the user.
inline constexpr int kResetCompiled = 1;

// Results of check_resource.
enum resource_result : int { resource_placed = 0, resource_no_path = 1, resource_insufficient = 2 };

// Usage limit flags of compute_usage.
inline constexpr int kLoadExceeded = 1;
inline constexpr int kLinesExceeded = 4;
inline constexpr float kLoadLimit = 100000.0f;

// What a design needs of the program: the shared design data (its modules' parameter rows),
// the module library, and the services of the windows around it.
struct design_env_s {
    DesignContext& context;
    ModuleLibrary& library;
    DspDesignHost& services;
};

class DspDesign {
public:
    explicit DspDesign(const design_env_s& env);
    DspDesign(DesignContext& context, ModuleLibrary& library, DspDesignHost& services)
        : DspDesign(design_env_s{context, library, services})
    {
    }
    ~DspDesign();
    DspDesign(const DspDesign&) = delete;
    DspDesign& operator=(const DspDesign&) = delete;

    DesignContext& context() const { return *context_; }
    ModuleLibrary& library() const { return library_; }
    DspDesignHost& services() const { return *services_; }
    design_env_s env() const { return design_env_s{*context_, library_, *services_}; }
    // The design moves, with its rows, to another context and its services (a design built
    // apart is installed as the open one); the caller moves the rows.
    void move_to(DesignContext& context, DspDesignHost& services);

    // ---- modules and wires --------------------------------------------------------------
    // Builds a module from the catalogue row of `type_id`; keep_id true uses `id` unchanged.
    // Null for a type without catalogue row, a type the module library has not registered, or
    // a refused second end module: the refusal goes to `refusal` when given, else it is shown
    // through the design services ("Error").
    dsp_node_s* add_module(int32_t type_id, const QByteArray& table_name, bool keep_id, uint32_t id,
                           int32_t x, int32_t y, QString* refusal = nullptr);
    // Lowest instance number not used by a module of that registration index.
    uint16_t new_node_id(uint16_t registration_index) const;
    // Builds the module's parameter rows (after the table's last row) and asks for its module
    // window.
    void create_component_form(dsp_node_s* module, const QByteArray& name);
    // After a document load: the module windows of every module (rows come from the document).
    void create_component_forms();
    dsp_node_s* find_module(uint32_t id) const;
    int module_count() const { return static_cast<int>(modules_.size()); }
    int wire_count() const { return static_cast<int>(wires_.size()); }
    const std::vector<dsp_node_s*>& modules() const { return modules_; } // front-most first
    const std::list<dsp_wire_s*>& wires() const { return wires_; }
    dsp_node_s* end_module(end_module_slot s) const { return end_modules_[s]; }

    // Makes a wire from an output to an input and commits it; null when the pins do not
    // exist, the types differ, the input has a wire or both ends are one module.
    dsp_wire_s* connect(dsp_node_s* source, int output, dsp_node_s* destination, int input);
    // Commits a pending (or new) wire into the wire ring, grouped by source output.
    void commit_wire(dsp_wire_s* w);
    void delete_wire(dsp_wire_s* w);
    void delete_output_wires(dsp_node_s* m, int output);
    void delete_module_wires(dsp_node_s* m);
    void delete_module(dsp_node_s* m);
    void delete_all_modules();
    // The wires of one output, in ring order.
    std::vector<dsp_wire_s*> output_wires(const dsp_node_s* m, int output) const;

    // ---- graph checks (loop, active paths, estimate) ----------------------------------------
    // The loop check with its "System contain loop" box when a loop is found.
    bool check_system_loop();
    // The loop check alone (loop marks on the wires of the loop found), without a box.
    bool find_system_loop();
    // Whether the last loop check found a loop.
    bool has_loop() const { return has_loop_; }
    bool mark_active_paths();
    // Loop check, active paths (flags bit 0: an edit makes the design "Not Compiled" when the
    // paths changed or a module or wire was added or removed since the last check, as the
    // compiler's tables then no longer describe it; a loop always does), module redraw and the
    // load estimate shown in the status window. A loop is reported but stops none of it.
    // Returns false when the design contains a loop.
    bool design_changed(int flags);
    void update_resource_status();
    // The estimate and partition; mode is the document kind: a single design (1) and a BRIX
    // unit (0) are grown onto DSP0 and DSP1, any other kind stops after the seeds. 0, 1 or 2.
    int check_resource(int mode);
    int compute_usage();
    const std::array<dsp_usage_s, 2>& usage() const { return usage_; }
    void set_usage(int dsp, const dsp_usage_s& u) { usage_[static_cast<size_t>(dsp & 1)] = u; }
    const std::list<group_edge_s*>& edge_list(edge_list_id id) const { return edge_lists_[id]; }
    // Frees every kept edge (the design's adjacency is gone until modules are added again).
    void free_edges();
    void free_block_links(dsp_node_s* m);
    // Every kept edge back out of the partition (grp_idle), no block linked or assigned.
    void init_partition_lists();

    // ---- compiled tables ----------------------------------------------------------------------
    // The tables of the last successful compile (or of the document); a compile swaps a new
    // set in whole.
    CompiledTables tables;
    // The set the next compile builds into: made with the design, then the set each commit
    // replaced. Empty while a compile holds it (the compile then makes a new one).
    std::optional<CompiledTables> spare_tables{std::in_place};
    uint32_t brix_unit = 0; // DSP unit number in a BRIX system, 0 otherwise
    // Designs that share the parameter table (the units of one BRIX system) give the same key
    // and follow each other's row removals; by default a design follows only its own.
    void set_row_partner_key(const void* key) { row_key_ = key ? key : this; }

    // ---- drawing order --------------------------------------------------------------------------
    // Puts a module at the front of the module ring (it is drawn last and hit first).
    void bring_to_front(dsp_node_s* m);
    // Undoes the reversal of a document load: the module ring is reversed and so is the order
    // of the outputs' wire groups (the wires of one output keep theirs), so that the design
    // saves again as it was saved.
    void restore_saved_order();

    // ---- edit mode and editor -----------------------------------------------------------------
    // The edit mode the design is edited in; kept with the document (1 EDIT after creation).
    edit_mode mode() const { return mode_; }
    void set_mode(edit_mode mode) { mode_ = mode; }
    // The canvas editor working on the design, null when none. An editor attaches itself
    // when it is made and detaches when it goes; the design tells it of every module and
    // wire that goes, so it holds no stale pointer.
    DesignEditor* editor() const { return editor_; }
    void attach_editor(DesignEditor* editor) { editor_ = editor; }
    void detach_editor(const DesignEditor* editor)
    {
        if (editor_ == editor)
            editor_ = nullptr;
    }

private:
    void set_modified_pane() const;
    // Modules and wires added or removed: counted, and compared by design_changed with the
    // count it saw last.
    uint64_t structure_changes_ = 0;
    uint64_t structure_checked_ = 0;

    // graph checks
    bool loop_search(dsp_node_s* m, int input);
    bool reach_output_module(dsp_node_s* m, int input);
    bool apply_active_marks();
    void clear_visit_states();

    // partition: the kept adjacency, made and dropped with modules and wires
    void keep_module_edges(dsp_node_s* m);
    void keep_wire_edge(const dsp_wire_s* w);
    void drop_wire_edge(const dsp_wire_s* w);
    void drop_edge(group_edge_s* e);
    group_edge_s* new_edge(node_block_s* upstream, node_block_s* downstream);
    // and placed by each estimate, in module order, as the wiring is active
    void place_module_edges(dsp_node_s* m);
    void place_edge(group_edge_s* e, uint32_t count);
    uint64_t placing_ = 0;
    void weigh_edges();
    void retire_isolated_edges();
    void seed_partition();
    void assign_block(node_block_s* b, uint8_t group);
    void unassign_block(node_block_s* b, uint8_t group);
    void move_edge(group_edge_s* e, edge_list_id to, bool front = false);
    group_edge_s* pick_edge(uint8_t& group);
    bool partition_step(group_edge_s* e, uint8_t group);
    void count_block_signals(const dsp_node_s* m, const node_block_s* b, int32_t counts[4]) const;
    void count_lines();
    void remove_module_edges(dsp_node_s* m);
    // The running usage of the growth: each block's load kept and renewed with its neighbours
    // when a block changes group; the exact usage is summed in block order where it counts.
    void index_blocks();
    void start_running_usage();
    void block_group_changed(node_block_s* b);
    void renew_block_cost(node_block_s* b);
    int running_usage_flags();
    void sum_usage();

    // A frontier edge as the growth may pick it: the best is the heaviest, of DSP0 before
    // DSP1, earliest in its list. An entry whose edge has left that place is passed over.
    struct frontier_entry_s {
        float weight;
        uint8_t group;
        uint64_t stamp;
        group_edge_s* edge;
    };
    // Heap order: the entry the growth picks first is the greatest.
    static bool picked_later(const frontier_entry_s& a, const frontier_entry_s& b);
    std::vector<frontier_entry_s> frontier_heap_;
    uint64_t edge_stamp_ = 0;
    std::vector<node_block_s*> blocks_;          // every block, in module ring order
    std::vector<uint32_t> dependent_begin_;      // per block: where its dependents start
    std::vector<node_block_s*> dependents_;      // blocks whose signal counts read a block's group
    std::vector<std::pair<uint32_t, node_block_s*>> dependent_pairs_; // scratch of index_blocks
    std::vector<uint32_t> dependent_fill_;
    std::vector<group_edge_s*> edge_scratch_;    // scratch of assign_block and unassign_block
    std::array<double, 2> running_load_{};       // per DSP: the loads of its blocks, summed as they change
    std::array<double, 2> running_magnitude_{};  // per DSP: the sum of the loads' magnitudes
    std::array<uint32_t, 2> running_lines_{};

    std::vector<dsp_node_s*> modules_;
    std::list<dsp_wire_s*> wires_;
    std::array<dsp_node_s*, 4> end_modules_{};
    std::array<dsp_usage_s, 2> usage_{};
    std::array<std::list<group_edge_s*>, 5> edge_lists_;

    // loop check scratch
    node_pin_s* loop_input_ = nullptr;
    node_pin_s* loop_output_ = nullptr;
    bool loop_closed_ = false;
    bool has_loop_ = false;

    edit_mode mode_ = edit_mode::edit;
    DesignEditor* editor_ = nullptr;

    DesignContext* context_;
    ModuleLibrary& library_;
    DspDesignHost* services_;
    QMetaObject::Connection renumber_;
    void follow_rows();
    const void* row_key_ = this;
};
