#pragma once
// Records of the shared design data: the `parameterlist` row, the binding-ring nodes, the
// group-button levels and the preset slots (DesignContext, core/design_context.h, holds them).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct dsp_node_s;

// Link of an intrusive ring node; a node type derives from it.
struct ring_link {
    ring_link* next = nullptr;
    ring_link* prev = nullptr;
};

// Intrusive ring of heap nodes of type Node (derived from ring_link). The ring owns its nodes:
// erase() and clear() free them. Iteration runs from the first (head side) to the last node.
template <class Node>
class intrusive_ring {
public:
    intrusive_ring() { head_.next = head_.prev = &head_; }
    ~intrusive_ring() { clear(); }
    intrusive_ring(const intrusive_ring&) = delete;
    intrusive_ring& operator=(const intrusive_ring&) = delete;

    bool empty() const { return head_.next == &head_; }
    std::size_t size() const
    {
        std::size_t n = 0;
        for (const ring_link* l = head_.next; l != &head_; l = l->next)
            ++n;
        return n;
    }
    Node* first() const { return empty() ? nullptr : static_cast<Node*>(head_.next); }
    Node* last() const { return empty() ? nullptr : static_cast<Node*>(head_.prev); }
    // The node after / before `n`, null at the end.
    Node* next(const Node* n) const { return n->next == &head_ ? nullptr : static_cast<Node*>(n->next); }
    Node* prev(const Node* n) const { return n->prev == &head_ ? nullptr : static_cast<Node*>(n->prev); }

    Node* push_back(Node* n) { link_before(&head_, n); return n; }
    Node* push_front(Node* n) { link_before(head_.next, n); return n; }
    bool contains(const Node* n) const
    {
        for (const ring_link* l = head_.next; l != &head_; l = l->next)
            if (l == n)
                return true;
        return false;
    }
    // Unlinks `n` (which must be in this ring) without freeing it.
    static void unlink(Node* n)
    {
        n->prev->next = n->next;
        n->next->prev = n->prev;
        n->next = n->prev = nullptr;
    }
    // Unlinks and frees `n`; returns the node that followed it (null at the end).
    Node* erase(Node* n)
    {
        Node* after = next(n);
        unlink(n);
        delete n;
        return after;
    }
    void clear()
    {
        while (!empty())
            erase(first());
    }

    class iterator {
    public:
        explicit iterator(ring_link* l) : l_(l) {}
        Node& operator*() const { return *static_cast<Node*>(l_); }
        Node* operator->() const { return static_cast<Node*>(l_); }
        iterator& operator++() { l_ = l_->next; return *this; }
        bool operator==(const iterator& o) const { return l_ == o.l_; }
        bool operator!=(const iterator& o) const { return l_ != o.l_; }
    private:
        ring_link* l_;
    };
    iterator begin() const { return iterator(head_.next); }
    iterator end() const { return iterator(const_cast<ring_link*>(&head_)); }

private:
    static void link_before(ring_link* at, Node* n)
    {
        n->next = at;
        n->prev = at->prev;
        at->prev->next = n;
        at->prev = n;
    }
    ring_link head_;
};

// Exclusive group of check buttons; a node of `button_groups`. The group belongs to the
// module window of one module (its module id and DSP index).
struct button_group_s : ring_link {
    int32_t module_id = 0;
    int32_t dsp_index = 0;
    int32_t group = 0;                // element table field 8
    int32_t pressed_row = -1;         // -1 none
    int32_t extra_members = 0;        // 0 for a group with one member
};

// One channel binding of a row's control (or of a row whose control does not exist yet).
struct ttl_binding_s : ring_link {
    int32_t module_id = 0;            // 0 until a control exists
    int32_t row = 0;
    uint16_t spare_word = 0;
    uint8_t has_control = 0;          // 1 once the row's main control is bound (the controls
                                      // layer knows which control that is)
    int32_t channel = 0;              // 1..32
};

// Data-bus channel reservation; a node of `bus_channels` (nothing adds one).
struct bus_channel_s : ring_link {
    int32_t channel = 0;
    int32_t parameter = 0;
    int32_t module_id = 0;
    uint8_t used = 0;
};

// Graph curve slot bound to a row (owned by the row); the graph window is its module
// window's, which the controls layer knows.
struct curve_binding_s {
    int32_t curve = 0;
    int32_t slot = 0;
};

// One control parameter of a placed DSP module.
struct parameterlist {
    int32_t module_id = 0;
    int32_t dsp_index = 0;
    dsp_node_s* module = nullptr;      // not saved; found again through find_module
    uint8_t ttl_in_channel = 0;
    uint8_t ttl_in_flags = 0;          // bit 0 offers a menu, bit 1 bound
    uint8_t ttl_out_channel = 0;
    uint8_t ttl_out_flags = 0;
    uint8_t analog_channel = 0;
    uint8_t analog_flags = 0;
    uint16_t spare_word = 0;
    int32_t control_kind = 0;          // 0 none, 1 knob, 2 check button, 3 fader, 4 lamp
    float value = 0.0f;
    float max_value = 0.0f;
    float min_value = 0.0f;
    int32_t mcu_address = 0;
    int32_t dsp_address = 0;
    int32_t dsp_bit = 0;               // -1 whole word
    int32_t output_target = -1;        // -1 nowhere, 0 DSP, 1 MCU
    int32_t mcu_bit = 0;               // -1 whole word
    int32_t reserved_a = 0;
    int32_t digits = 0;
    int32_t scale_mode = 0;
    int32_t conversion_copy = 0;
    int32_t conversion = -1;
    QByteArray name;
    QByteArray spare_text;
    int32_t colour = 0;
    int32_t reserved_b = 0;
    QByteArray display_text;
    int32_t level_link = 0;
    int32_t level_channel = 0;
    int32_t eq_band = -1;
    int32_t reference_row = 0;
    button_group_s* button_group = nullptr; // not saved
    std::optional<curve_binding_s> curve_binding; // not saved
    int32_t third_party_row = -1;
    int32_t third_party_order = -1;
    // The row's main control, its mirrors and its EQ window are widgets: the control
    // registry of the controls layer keeps them by row number.
};

// Set by the link when the processor acknowledges; 0 off line. The link's own flags, read

// Channel use counter (channels 1..8; entry n-1 for channel n).
struct exter_ch_s {
    int32_t use_count = 0;
};
constexpr int kChannelCounters = 8;

// A control copied for paste: the row's control of that class (the main control of the
// row; the controls layer finds it by row and class).
struct CopyObject {
    int32_t row = -1;           // parameter row number
    QByteArray class_name;      // class name text of the control
};

// Grids of the channel assignment window: one table per page (kind 1 TTL In, 2 TTL Out,
// 3 analog), each with one grid per channel.
struct channel_grid_s {
    int32_t channel = 0;       // the grid widget itself belongs to the window
};
struct channel_table_s {
    int32_t kind = 0;
    std::vector<channel_grid_s> grids;
};

namespace Box {
// One group button of a level and its group window; the button and the member controls
// of its window are widgets, kept by the control registry at the same level and index.
struct Boxobj {
    int32_t group = 0;                 // the button's group number
    QByteArray caption;
    int32_t left = 0;                  // group window rectangle
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
} // namespace Box

// Group buttons by nesting level: level 0 on the Monitor window, level n+1 in a group
// window opened by a level-n button.
constexpr int kBoxLevels = 20;
// Group buttons of a design at most (each brings a group window).
constexpr int32_t kMaxGroupButtons = 4096;

// The three preset slots. Only the current slot's design is open; the others wait in working
// files in the program folder.
constexpr int kPresetSlots = 3;

enum preset_slot_state : uint8_t {
    slot_empty = 0,     // no design yet (only while the preset window is being created)
    slot_new = 1,       // a new design, never saved
    slot_from_file = 2, // a design from a file
};

struct preset_slot_s {
    QString file_name;    // path of the slot's document; empty when it has none
    QString working_file; // path of the slot's working file
    uint8_t state = slot_empty;
    uint8_t stored_modified = 0; // modified flag of the design held in the working file
};
