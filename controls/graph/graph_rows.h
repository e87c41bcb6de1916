#pragma once
// What the graph models read of the parameter table and what they ask to change in it. A graph
// model never writes a row itself: a drag returns row edits, and the window stores each edit in
// its row, shows it on the bound controls and queues it for the processor. Plain code, no
// widgets.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Row index of a slot or a band field that no row is bound to.
inline constexpr int32_t kUnboundRow = -1;

// What a graph reads of one parameter row.
struct graph_row_s {
    float value = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    bool free = true;   // false while the row follows a TTL input or an analogue channel
};

// One change that a drag or a button asks for: store `value` as the current value of `row`.
struct row_edit_s {
    int32_t row = kUnboundRow;
    float value = 0.0f;
};

inline bool operator==(const row_edit_s& a, const row_edit_s& b)
{
    return a.row == b.row && a.value == b.value;
}

// Read access to parameter rows by index.
class GraphRows {
public:
    virtual ~GraphRows() = default;
    // The row with this index, or nothing when there is none (unbound or out of the table).
    virtual std::optional<graph_row_s> row(int32_t index) const = 0;
};

// Rows of the program's parameter table; a row bound to a TTL input or an analogue channel
// (bit 1 of its flag byte) is not free.
struct parameterlist;

class ParameterTableRows final : public GraphRows {
public:
    explicit ParameterTableRows(const std::vector<parameterlist>& table) : table_(table) {}
    std::optional<graph_row_s> row(int32_t index) const override;

private:
    const std::vector<parameterlist>& table_;
};

// A table of rows kept in memory (tests, benchmarks, previews). `apply` stores edits in order.
class GraphRowTable final : public GraphRows {
public:
    std::vector<graph_row_s> rows;

    std::optional<graph_row_s> row(int32_t index) const override;
    // Appends a row and returns its index.
    int32_t add(float value, float min, float max, bool free = true);
    void apply(const std::vector<row_edit_s>& edits);
};

// The clamp of a committed value: above the maximum -> maximum; otherwise not at least the
// minimum (a value that is not a number included) -> minimum.
float commit_clamp(float value, const graph_row_s& row);

// Truncation toward zero that never overflows: NaN gives 0 and values are held within
// +-1,000,000, so pixel arithmetic on the result stays in range.
int32_t trunc_px(double value);

// Colour number (blue * 65536 + green * 256 + red) of red, green, blue components.
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return blue * 65536u + green * 256u + red;
}

// A text and the top-left corner of its cell.
struct placed_text_s {
    QString text;
    int x = 0;
    int y = 0;
};

// Sizes of texts in the painter's font; the window supplies them, tests use fixed metrics.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int width(const QString& text) const = 0;
    virtual int height(const QString& text) const = 0;
};

// A line from (x1, y1) to (x2, y2).
struct segment_s {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

inline bool operator==(const segment_s& a, const segment_s& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
