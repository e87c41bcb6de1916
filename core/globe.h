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
struct ring_link_s {
    ring_link_s* next = nullptr;
    ring_link_s* prev = nullptr;
};

// Intrusive ring of heap nodes of type Node (derived from ring_link_s). The ring owns its nodes:
// erase() and clear() free them. Iteration runs from the first (head side) to the last node.
template <class Node>
class IntrusiveRing {
public:
    IntrusiveRing() { head_.next = head_.prev = &head_; }
    ~IntrusiveRing() { clear(); }
    IntrusiveRing(const IntrusiveRing&) = delete;
    IntrusiveRing& operator=(const IntrusiveRing&) = delete;

    bool empty() const { return head_.next == &head_; }
    std::size_t size() const
    {
        std::size_t n = 0;
        for (const ring_link_s* l = head_.next; l != &head_; l = l->next)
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
        for (const ring_link_s* l = head_.next; l != &head_; l = l->next)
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
        explicit iterator(ring_link_s* l) : l_(l) {}
        Node& operator*() const { return *static_cast<Node*>(l_); }
        Node* operator->() const { return static_cast<Node*>(l_); }
        iterator& operator++() { l_ = l_->next; return *this; }
        bool operator==(const iterator& o) const { return l_ == o.l_; }
        bool operator!=(const iterator& o) const { return l_ != o.l_; }
    private:
        ring_link_s* l_;
    };
    iterator begin() const { return iterator(head_.next); }
    iterator end() const { return iterator(const_cast<ring_link_s*>(&head_)); }

private:
    static void link_before(ring_link_s* at, Node* n)
    {
        n->next = at;
        n->prev = at->prev;
        at->prev->next = n;
        at->prev = n;
    }
    ring_link_s head_;
};

// Exclusive group of check buttons; a node of `button_groups`. The group belongs to the
// module window of one module (its module id and DSP index).
struct button_group_s : ring_link_s {
    int32_t module_id = 0;
    int32_t dsp_index = 0;
    int32_t group = 0;                // element table field 8
    int32_t pressed_row = -1;         // -1 none
    int32_t extra_members = 0;        // 0 for a group with one member
};

// One channel binding of a row's control (or of a row whose control does not exist yet).
struct ttl_binding_s : ring_link_s {
    int32_t module_id = 0;            // 0 until a control exists
    int32_t row = 0;
    uint16_t spare_word = 0;
    uint8_t has_control = 0;          // 1 once the row's main control is bound (the controls
                                      // layer knows which control that is)
    int32_t channel = 0;              // 1..32
};

// Data-bus channel reservation; a node of `bus_channels` (nothing adds one).
struct bus_channel_s : ring_link_s {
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

// Ranges of a row's saved fields, as the document format and the rows the program makes give
// them (the document reader refuses a row beyond them):
// - a channel flag byte: bit 0 offers the channel menu, bit 1 a channel is bound;
// - a channel: 1 to 32, 0 none;
// - `control_kind`: 0 none, 1 knob, 2 check button, 3 fader, 4 lamp;
// - `dsp_address`, `mcu_address`: 16-bit addresses; `dsp_bit`, `mcu_bit`: a bit of a 16-bit
//   word, -1 the whole word; `output_target`: -1 nowhere, 0 DSP, 1 MCU;
// - `scale_mode` and `conversion` (`conversion_copy`): the digit after "@" and "#" of the
//   display text, -1 no conversion;
// - `level_link`, `level_channel`: a pin of the module (dsp/dsp_design.h kMaxPins), -1 none;
// - `eq_band`: a band of an equaliser of up to 16, -1 none, -2 the equaliser's "Bypass all";
// - `reference_row`: a row of the table, -1 none found (0 for rows without a reference);
// - `reserved_a`, `reserved_b`: 0; `colour`: a colour number (kMaxColourNumber);
// - `value`, `max_value`, `min_value`: finite numbers; `module_id` not negative; `digits`
//   kMinValueDigits to kMaxRowDigits (core/document_reader.h).
constexpr int32_t kMaxRowFlags = 3;
constexpr int32_t kMaxRowChannel = 32;
constexpr int32_t kMaxControlKind = 4;
constexpr int32_t kMaxRowAddress = 0xFFFF;
constexpr int32_t kMaxRowBit = 15;
constexpr int32_t kMaxMarkerDigit = 9;
constexpr int32_t kMinEqBand = -2;
constexpr int32_t kMaxEqBand = 15;
// Colours are colour numbers: blue x 65536 + green x 256 + red.
constexpr int32_t kMaxColourNumber = 0xFFFFFF;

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
// Group buttons as the program makes them: 30 high, as wide as their caption and 15 more, at
// most 4096 (a caption of 256 bytes fits whole, 16 pixels a character; a longer one is clipped);
// rows of 1 to 10 buttons. Their windows are 50 to 8192 pixels a side (larger than any screen).
// Rows and windows are numbered from 1 over a design's life (deleting a group frees no number);
// at most a million of each. The document reader refuses other numbers and takes other sizes
// as the program makes them.
constexpr int kGroupButtonHeight = 30;
constexpr int kGroupButtonTextMargin = 15;
constexpr int kMaxGroupButtonWidth = 4096;
constexpr int kMaxRowButtons = 10;
constexpr int kGroupWindowMin = 50;
constexpr int kMaxGroupWindowSide = 8192;
constexpr int32_t kMaxGroupNumber = 1000000;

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
