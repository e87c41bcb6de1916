#pragma once
// Values the processor reports while on line, turned into parameter-row values through a
// design's compiled hash tables: MCU values (TTL inputs, analogue inputs, selectors) by MCU
// byte address, DSP words by DSP word address (meters of the display list and words read
// back). Also the display queue of DSP addresses waiting for the display tick, the list of
// addresses to read back after a synchronisation, and the queries on the hash tables.
//
// Plain code: the rows are read through `OnlineRows`, and the results are "row r gets value
// v" records (`ValueUpdates`) that the caller applies to the parameter rows and then to their
// controls, equaliser bands and graph windows. Nothing here holds a widget or reads a global.
#include "core/unconfirmed_writes.h"
#include "dsp/memory_pools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct dsp_node_s;

// ---- frequency table ------------------------------------------------------------------------

inline constexpr int kFrequencySteps = 231;
// 231 frequencies from 20 Hz to 20000 Hz: 23 steps per octave band between the edges 20, 40,
// 80, 160, 315, 630, 1250, 2500, 5000, 10000 and 20000 Hz, rounded to 6 significant digits.
const std::array<float, kFrequencySteps>& frequency_table();
// Entry `index` of the frequency table; an index past either end gives the end's entry.
float dsp_table_float(int32_t index);

// Halves to the even integer (-7.5 gives -8, 2.5 gives 2).
float round_half_even(float x);

// ---- the rows ----------------------------------------------------------------------------------

// What decoding needs of one parameter row.
struct online_row_facts_s {
    int32_t dsp_bit = 0;          // -1 whole word
    int32_t mcu_bit = -1;         // -1 whole value
    int32_t digits = 0;
    int32_t scale_mode = 0;       // 1: MCU value is a step of the frequency table
    int32_t conversion_copy = -1; // from-device conversion slot, -1 none
    float min_value = 0.0f;
    int32_t exclusive_group = -1; // key of the row's exclusive button group, -1 none
};

// The parameter rows as decoding reads them; the design side implements it over its table.
class OnlineRows {
public:
    virtual ~OnlineRows() = default;
    virtual int32_t row_count() const = 0;
    virtual online_row_facts_s facts(int32_t row) const = 0;
    virtual float value(int32_t row) const = 0;
    virtual QByteArray display_text(int32_t row) const = 0;
    virtual int32_t mcu_address(int32_t row) const = 0;
    // The row currently selected in an exclusive group (-1 none).
    virtual int32_t group_selection(int32_t group) const = 0;
    // The from-device conversion `slot` applied to a raw value (an empty slot: the raw value).
    virtual float from_device(int32_t slot, float raw) const = 0;
    // The value a whole word of the row was encoded from (what the compiler or the output
    // wrote for it), within the row's limits: a word read back from the processor.
    virtual float value_held(int32_t row, uint16_t word) const = 0;
};

// ---- results ------------------------------------------------------------------------------------

struct row_value_update_s {
    int32_t row = -1;
    float value = 0.0f;
    uint16_t address = 0;     // the MCU or DSP address the value came from
    bool refresh_now = false; // MCU values: set and shown now (the row's controls, equaliser
                              // band with redraw, graph window); DSP values wait for the
                              // display tick
};

// An exclusive group's selection moves to `row` (the previously selected row got 0).
struct group_selection_update_s {
    int32_t group = -1;
    int32_t row = -1;
};

// What a batch of values does, in order. A batch sees its own earlier effects (values and
// group selections) before the caller has applied them.
class ValueUpdates {
public:
    std::vector<row_value_update_s> values;
    std::vector<group_selection_update_s> selections;

    void set_value(int32_t row, float value, uint16_t address, bool refresh_now);
    void select(int32_t group, int32_t row);
    float value_of(const OnlineRows& rows, int32_t row) const;
    int32_t selection_of(const OnlineRows& rows, int32_t group) const;
    bool empty() const { return values.empty() && selections.empty(); }
};

// ---- the design's side -------------------------------------------------------------------------

inline constexpr int kExternalInputs = 8;

// What the MCU table builder left with the design for the TTL-input lamps.
struct mcu_blocks_s {
    uint16_t ttl_input_block_address = 0; // 0: the design has no TTL-input block
    std::array<uint32_t, kExternalInputs> external_input_items{}; // "!Extenal" rows
    std::array<uint32_t, kExternalInputs> led_items{};            // "!Led" rows
};

// Check boxes of the developer test window that switch the value debug lines on.
struct value_debug_flags_s {
    bool mcu_address_in = false; // "mcu in : address=..."
    bool address_in = false;     // "display : address=..."
};

// A design as decoding sees it; non-owning.
struct online_design_s {
    address_hash_tables_s& hash;
    const OnlineRows& rows;
    mcu_blocks_s blocks{};
    value_debug_flags_s debug{};
    // The rows the user set that the processor has not confirmed yet: a DSP word reported or
    // read back leaves them alone (null: none).
    UnconfirmedWrites* unconfirmed = nullptr;
};

// ---- display queue --------------------------------------------------------------------------------

// One DSP address whose rows got new values, waiting for the display tick.
struct display_queue_node_s {
    int32_t bucket = 0;
    uint16_t address = 0;
};

// A row the display tick refreshes (controls, equaliser band without redraw, graph window).
struct display_refresh_s {
    uint16_t address = 0;
    int32_t row = -1;
};

struct display_tick_result_s {
    bool timer_stopped = false; // the queue was empty: the display timer is disabled
    std::vector<display_refresh_s> refreshes;
};

// The display queue and the state of its timer (16 ms). Each variable hash entry is queued
// once until a tick has processed it (its queued flag).
class DisplayQueue {
public:
    void push(int32_t bucket, uint16_t address) { nodes_.push_back({bucket, address}); }
    const std::vector<display_queue_node_s>& nodes() const { return nodes_; }
    bool empty() const { return nodes_.empty(); }
    bool timer_enabled() const { return timer_enabled_; }
    void enable_timer() { timer_enabled_ = true; }

    // The display timer's tick: with an empty queue the timer is disabled; otherwise every
    // variable entry of every queued address is unqueued and its row listed for refresh, in
    // queue order, and the queue is emptied (the timer runs on until a tick finds it empty).
    // The caller refreshes each listed row (controls, equaliser band without redraw, graph
    // window); when it updated a band and the design's EQ refresh flag is set, it recomputes
    // every equaliser window and clears the flag. Logs "display : ..." per entry while
    // `d.debug.address_in` is set.
    display_tick_result_s tick(const online_design_s& d);
    // Empties the queue and clears the queued flags of its entries (design closed or
    // recompiled while values waited).
    void clear(address_hash_tables_s& hash);

private:
    std::vector<display_queue_node_s> nodes_;
    bool timer_enabled_ = false;
};

// ---- values -----------------------------------------------------------------------------------------

// One MCU value: the TTL-input lamps (when the address is the TTL-input block's), then every
// row bound to the address: its bit, the raw value, a frequency-table step (scale mode 1), or
// v x scale + minimum (rounded half to even when the row has no digits). True when an entry
// matched. Rows outside the table are skipped.
bool mcu_in(const online_design_s& d, uint16_t address, uint16_t v, ValueUpdates& out);

// Where a DSP word comes from: a meter report, or a read-back of the word the processor holds.
enum class dsp_word_kind : uint8_t { report, read_back };

// One DSP value: `w` as it arrived (two bytes high first, taken as a little-endian word); v is
// w with its bytes exchanged. Every variable entry of the address is queued once and its row
// gets the decoded word or its field ((v & mask) >> shift; a non-zero field of an exclusive
// group clears the group's selected row and selects this one). A whole word reported is
// decoded (scaled value word with digits, raw, or through the from-device conversion); a whole
// word read back gives the value it was encoded from (`OnlineRows::value_held`). A row the user
// set that the processor has not confirmed (`d.unconfirmed`) keeps its value. True when a
// variable entry matched.
bool display_value(const online_design_s& d, DisplayQueue& queue, uint16_t address, uint16_t w,
                   ValueUpdates& out, dsp_word_kind kind = dsp_word_kind::report);

// Values for the display-list positions start .. start + count - 1 (positions at or past the
// end of `display_addresses` are ignored; count is cut to the values given); enables the timer.
void set_display_values(const online_design_s& d, DisplayQueue& queue, int count, int start,
                        std::span<const uint16_t> values,
                        std::span<const uint16_t> display_addresses, ValueUpdates& out);
// The words of a display-value reply (two bytes each, high first) as `set_display_values`
// takes them.
std::vector<uint16_t> display_reply_words(const QByteArray& bytes);

// Words read back from DSP addresses (as decoded, high byte first): each goes through
// display_value as a read-back, so a row takes the value its word was encoded from; logs
// "set_variable : AAAA WWWW"; enables the timer.
void set_variable(const online_design_s& d, DisplayQueue& queue, std::span<const uint16_t> addresses,
                  std::span<const uint16_t> values, ValueUpdates& out);

// What to read back after a synchronisation.
struct read_variable_request_s {
    std::vector<uint16_t> dsp_addresses; // every variable DSP address once, bucket by bucket
    std::vector<uint16_t> mcu_addresses; // of the first eight "!Extenal" rows
};
// Collects the request and logs "read_variable : AAAA" per DSP address.
read_variable_request_s read_variable(const address_hash_tables_s& hash, const OnlineRows& rows);

// ---- queries ------------------------------------------------------------------------------------------

inline constexpr int kMaxEntriesPerAddress = 64;

// Row of the first variable entry of the address's bucket with this address and mask; -1.
int32_t find_parameter_by_bit(const address_hash_tables_s& hash, uint16_t address, uint16_t mask);
// Rows of the variable entries of a DSP address, in bucket order (at most 64).
std::vector<int32_t> parameters_at_dsp_address(const address_hash_tables_s& hash, uint16_t address);
// Rows of the MCU entries of an address, in bucket order (at most 64); then both hash tables
// go to the second debug log.
std::vector<int32_t> mcu_entries_at_address(const address_hash_tables_s& hash, uint16_t address);
// Scale of the first MCU entry of the address; -1.0 when none.
float mcu_scale(const address_hash_tables_s& hash, uint16_t address);

struct constant_bits_s {
    bool found = false;
    uint16_t value_bits = 0; // OR of the constant entries' value bits
    uint16_t mask = 0;       // OR of their masks
};
constant_bits_s dsp_constant_bits(const address_hash_tables_s& hash, uint16_t address);

// The whole word at a DSP address as the processor is to hold it: the fields of its entries in
// bucket order, a variable field the low 16 bits of its row's value (truncated toward zero)
// shifted into its mask, a constant field its compiled bits. A one-bit row is sent as this
// word, so every other field of the word keeps its value.
uint16_t dsp_word_value(const address_hash_tables_s& hash, const OnlineRows& rows, uint16_t address);

// Debug lines of the modules: "name=<title> id=<8 hex digits>".
QStringList show_node_ids(const std::vector<dsp_node_s*>& modules);

// Debug lines of the value paths (written while the test window's check box is ticked).
QString mcu_in_debug_line(uint16_t address, float value);
QString display_debug_line(uint16_t address, float value);
