#pragma once
// The "3rd Party Control" table: every parameter of the compiled design with a DSP or MCU
// address as a row of 16 text cells, the selection of the addresses an outside controller may
// use, the address block stored at MCU byte address 0x2000, and the text export.
//
// Grid row 0 is the title row; the rows below it follow the parameter table's order. A
// selectable row carries a selection record (its parameter row and the selected flag); the
// parameter rows keep their grid row and order number in `third_party_row` and
// `third_party_order`. Rows bound to the same address (the same DSP word, or the same MCU
// address) count as one address; at most kMaxThirdPartyAddresses are selected.
//
// Plain model: the window shows it and sends the block through the link; what the table reads
// of the compiled design beyond the parameter rows comes through ThirdPartyDesignFacts.
#include "core/third_party_rows.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DesignContext;
class RowMap;

constexpr int kThirdPartyColumns = 16;
constexpr int kThirdPartySelectColumn = 14;
constexpr int kThirdPartyOrderColumn = 15;
constexpr uint16_t kThirdPartyBase = 0x2000;       // MCU byte address of word 0
constexpr uint16_t kThirdPartyFirstAddress = 0x2028; // byte address of word 20
constexpr int kThirdPartyHeaderWords = 20;         // words before the first address
constexpr int kThirdPartyNameWords = 15;           // words 2 to 16: the file name
constexpr int kThirdPartyBlockWords = kThirdPartyHeaderWords + kMaxThirdPartyAddresses + 1;
constexpr int kThirdPartyExportRowsPerBlock = 20;  // a title block before rows 20, 40, ...
constexpr int kThirdPartyExportWidth = 193;

// Column titles of the grid, the export and the print-out.
extern const std::array<const char*, kThirdPartyColumns> kThirdPartyTitles;
// Export field widths of columns 0 to 15 (193 bytes in all).
extern const std::array<int, kThirdPartyColumns> kThirdPartyFieldWidths;

// Texts of the table.
namespace third_party_text {
inline const QString stored_yes = QStringLiteral("Yes");
inline const QString stored_no = QStringLiteral("No");
inline const QString storing = QStringLiteral("storing table....");
inline const QString exceeded = QStringLiteral("Address quantity exceed.");
// Progress texts of the store results 1, 2 and 3: "can't connect to " and the edition's name,
QString no_connection();
inline const QString disconnected = QStringLiteral("disconnected when storing");
inline const QString internal_failure = QStringLiteral("Machine internal failure");
} // namespace third_party_text

// What the table reads of the compiled design besides the parameter rows (the design window's
// modules and address hash tables).
class ThirdPartyDesignFacts {
public:
    virtual ~ThirdPartyDesignFacts() = default;
    // The title of the row's module; empty when the design has no such module.
    virtual QByteArray module_title(const parameterlist& row) const = 0;
    // The scale of the first MCU entry at the address; none when there is no entry.
    virtual std::optional<float> mcu_scale(uint16_t address) const = 0;
    // Value bits and mask of the constant fields of a DSP word; none when it has none.
    struct constant_bits_s {
        uint16_t value_bits = 0;
        uint16_t mask = 0;
    };
    virtual std::optional<constant_bits_s> dsp_constant_bits(uint16_t address) const = 0;
};

// What a listed row's cells are made of, taken from the row and the design at the refill; the
// texts are made from it when they are first read (a hidden grid never makes them).
struct third_party_source_s {
    QByteArray title;        // the module's title, empty without one
    QByteArray display_text; // the row's display text, its markers still in
    int32_t module_id = 0;
    int32_t level_link = -1;
    int32_t level_channel = -1;
    int32_t eq_band = -1;
    int32_t dsp_address = 0;
    int32_t dsp_bit = -1;
    int32_t mcu_address = 0;
    int32_t mcu_bit = -1;
    int32_t output_target = -1;
    int32_t digits = 0;
    int32_t scale_mode = 0;
    int32_t conversion = -1;
    float min_value = 0.0f;
    float max_value = 0.0f;
    uint8_t ttl_in_channel = 0;
    uint8_t ttl_in_flags = 0;
    uint8_t ttl_out_channel = 0;
    uint8_t ttl_out_flags = 0;
    uint8_t analog_channel = 0;
    uint8_t analog_flags = 0;
    // The "Sensitivity" column: "-----", "Error", or the scale.
    enum class sensitivity_kind : uint8_t { none, error, scale };
    sensitivity_kind sensitivity = sensitivity_kind::none;
    float scale = 0.0f;
    // The "Fixed value" column: the constant fields of the DSP word, when it has any.
    bool has_fixed = false;
    uint16_t fixed_value_bits = 0;
    uint16_t fixed_mask = 0;
};

// The source of a listed row. `facts` null: the columns that need the design (component,
// sensitivity, fixed value) as for a BRIX system.
third_party_source_s third_party_row_source(const parameterlist& row, const ThirdPartyDesignFacts* facts,
                                            bool single_design);
// The 16 cell texts of a source (column 14 empty, column 15 "-----").
std::array<QByteArray, kThirdPartyColumns> third_party_cells(const third_party_source_s& source);
// Both at once: the cells of a listed row.
std::array<QByteArray, kThirdPartyColumns> third_party_row_cells(const parameterlist& row,
                                                                 const ThirdPartyDesignFacts* facts,
                                                                 bool single_design);

class ThirdPartyTable : public QObject {
    Q_OBJECT
public:
    // The context outlives the table.
    explicit ThirdPartyTable(DesignContext& context, QObject* parent = nullptr);
    ~ThirdPartyTable() override;

    // ---- the grid -------------------------------------------------------------------------------
    // Rows including the title row 0.
    int row_count() const { return static_cast<int>(rows_.size()); }
    // A cell's text; empty outside the grid. Column 14 holds no text (the check box is drawn).
    QByteArray cell(int row, int column) const;
    // The row has a selection record (a selectable row).
    bool has_selection(int row) const;
    bool selected(int row) const;
    // The parameter row of a grid row's record; -1 when it has none or its row was removed.
    int param_row(int row) const;

    // ---- state ----------------------------------------------------------------------------------
    int32_t address_count() const { return address_count_; }
    bool table_stored() const { return table_stored_ != 0; }
    uint16_t check_code() const { return check_code_; }
    // From "Store" until the store's result.
    bool storing() const { return storing_; }
    QString progress_text() const { return progress_; }
    bool progress_blinking() const { return blinking_; }
    // The words of the block being built (257 words; the first n + 21 are the last store's).
    const std::vector<uint16_t>& store_block() const { return store_block_; }

    // fill_table: drops the selection and the address count, then lists every row with an
    // address when the design is compiled (`facts` is its design; null counts as not
    // compiled): cells, order -1, a new unselected record and `third_party_row` for each
    // selectable row. The progress text is cleared; the stored state stays.
    void fill_table(const ThirdPartyDesignFacts* facts);
    // Every record's parameter row (when it still exists) loses its grid row and order; the
    // records go.
    void clear_selection();
    // Every selectable row's order := -1 and its "Order" cell "-----".
    void clear_orders();
    // True when no other selected row of the grid is bound to the parameter's address.
    bool address_is_new(int param_row) const;

    // A click in the "Select" cell of a grid row.
    enum class click_result { ignored, selected, unselected, exceeded };
    click_result click_select(int row);

    // "Store": builds the block with a new check code and the orders, logs its words to the
    // second debug log and returns it (little-endian words, n + 21 of them) for the link; the
    // table is then storing. Empty, changing nothing, while no address is selected or a store
    // runs.
    QByteArray begin_store();
    // The store's result: 0 stored, 1 no connection, 2 disconnected, 3 internal failure, 4 the
    // port in use by another operation (`refusal`: the window's wording of what holds it,
    // shown as the progress text).
    void store_result(int code, const QString& refusal = QString());

    // The export file's bytes (line ends CR LF, fields padded with zero bytes).
    QByteArray export_bytes() const;

    // ---- document section -----------------------------------------------------------------------
    // The state the document section keeps: the flags of the records in grid order.
    third_party_state_s section_state() const;
    // After a document was read: refills from the loaded design and applies the section's
    // selection (flags in grid order) and the orders the reader left in the rows. The address
    // count is counted again from the selection; a selection that does not fit the grid (or
    // more addresses than allowed) is dropped.
    void load_section(const ThirdPartyDesignFacts* facts, const third_party_state_s& state);

    // The pseudo-random check code of a store, 0 to 65534 (replaced by tests).
    std::function<uint16_t()> draw_check_code;

signals:
    // The grid was refilled.
    void grid_changed();
    // A row's cells or selection changed.
    void row_changed(int row);
    // Count, stored state, progress text or storing changed.
    void state_changed();

private:
    // A row of the grid: its cells' source is packed into `sources_` at the refill (a few
    // dozen bytes; see pack_source), its texts are made when first read.
    struct grid_row_s {
        uint32_t source = 0;    // offset of the packed source in sources_
        int32_t param_row = -1; // the record's parameter row
        int32_t order = -1;     // the "Order" cell: the number, -1 "-----"
        uint8_t has_record = 0;
        uint8_t selected = 0;
    };

    parameterlist* param_of(const grid_row_s& g) const;
    // The address a selectable row is bound to: its DSP word or its MCU address.
    struct address_key_s {
        bool dsp = false;
        uint16_t address = 0;
        bool operator==(const address_key_s&) const = default;
    };
    static address_key_s key_of(const parameterlist& row);
    // Every selected row bound to that address gets the order; the address goes to the block.
    void assign_order(const address_key_s& key, int& counter);
    void show_order(int row);
    int count_addresses() const;
    void follow_rows_moved(const RowMap& map);
    void set_progress(const QString& text, bool blinking);

    DesignContext& context_;
    std::vector<grid_row_s> rows_;
    std::vector<uint8_t> sources_;   // the packed sources of the rows, in grid order
    std::vector<QByteArray> titles_; // module titles the sources name by number
    // The texts of columns 0 to 13 of the rows read so far, by grid row.
    mutable std::vector<std::unique_ptr<std::array<QByteArray, kThirdPartyColumns>>> cells_;
    int32_t address_count_ = 0;
    uint8_t table_stored_ = 0;
    uint16_t check_code_ = 0xFFFF;
    bool storing_ = false;
    // The grid was refilled while a store ran: its result no longer describes the selection.
    bool store_stale_ = false;
    QString progress_;
    bool blinking_ = false;
    std::vector<uint16_t> store_block_;
};
