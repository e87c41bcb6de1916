#pragma once
// The frame of a parameter graph window: its layout texts, checked when they are read; the two
// axes with their value <-> pixel mappings and per-pixel value tables; the grid values, grid
// lines and label places; and the clipping of lines to the plot. Plain code, no widgets.
//
// Layout texts (fields 7 to 9 of a "GrpBtn" layout row). A value group begins after its marker
// and runs to the next "/" or the end; only the first occurrence of a marker counts:
//   text 1: "w" client width, "h" client height, "@" graph type;
//   text 2: "@" plot_left:plot_right:plot_top:plot_bottom,
//           "#" x_min:x_count:x_step:y_min:y_count:y_step;
//   text 3: "@" one colour number per curve, ":"-separated.
#include "controls/graph/graph_rows.h"
#include "controls/hit_test.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Graph types of text 1.
enum class graph_type : int32_t {
    compressor = 0,
    band_pass = 1,
    band_stop = 2,
    notch = 3,
    pass_filter = 4,
    crossover_2 = 5,
    crossover_3 = 6,
    crossover_4 = 7,
    comp_limiter = 8,
};
inline constexpr int32_t kGraphTypeCount = 9;

// X axis kinds (`x_axis_type`); the Y axis is always linear.
inline constexpr int32_t kLinearAxis = 0;
inline constexpr int32_t kLogAxis = 1;

// Largest client size and grid count a layout may ask for.
inline constexpr int32_t kMaxGraphClientSize = 4096;
inline constexpr int32_t kMaxGridCount = 1000;

// The numbers of the three layout texts.
struct graph_layout_s {
    int32_t client_width = 0;
    int32_t client_height = 0;
    int32_t plot_left = 0;
    int32_t plot_right = 0;
    int32_t plot_top = 0;
    int32_t plot_bottom = 0;
    int32_t x_min = 0;
    int32_t x_count = 0;
    int32_t x_step = 0;
    int32_t y_min = 0;
    int32_t y_count = 0;
    int32_t y_step = 0;
    std::vector<uint32_t> colours;   // one per curve
};

// Reads the graph type of text 1 into `type`. Returns an empty text, or an error that names
// the module when the "@" group is missing, not a number or not a known type.
QString parse_graph_type(const QByteArray& text1, const QString& module, int32_t* type);

// Reads and checks the three layout texts for a graph of `curve_count` curves on an X axis of
// kind `x_axis_type`. Returns an empty text, or an error naming the module and the bad group:
// a missing marker or number, a size outside 1..4096, a plot rectangle that is empty or not
// inside the window, a linear axis whose count or step is not above 0 (or whose count is above
// 1000), a logarithmic axis whose minimum is not above 0, or a colour outside 0..0xFFFFFF.
QString parse_graph_layout(const QByteArray& text1, const QByteArray& text2,
                           const QByteArray& text3, int curve_count, int32_t x_axis_type,
                           const QString& module, graph_layout_s* out);

// The axes of one graph window.
class GraphAxes {
public:
    // Builds the mappings, tables and grid values from a checked layout.
    void init(const graph_layout_s& layout, int32_t x_axis_type);

    int32_t plot_left() const { return plot_left_; }
    int32_t plot_right() const { return plot_right_; }
    int32_t plot_top() const { return plot_top_; }
    int32_t plot_bottom() const { return plot_bottom_; }
    int32_t plot_width() const { return plot_right_ - plot_left_; }
    int32_t plot_height() const { return plot_bottom_ - plot_top_; }
    int32_t x_axis_type() const { return x_axis_type_; }
    float x_min() const { return x_min_; }
    float x_max() const { return x_max_; }
    float y_min() const { return y_min_; }
    float y_max() const { return y_max_; }
    float x_scale() const { return x_scale_; }
    float y_scale() const { return y_scale_; }
    float x_px_per_octave() const { return x_px_per_octave_; }
    const std::vector<float>& x_values() const { return x_values_; }
    const std::vector<float>& y_values() const { return y_values_; }

    // Column of an X value (truncated toward zero). On the logarithmic axis a value whose ratio
    // to x_min is not above 0 maps with the ratio 0.000001, far left of the plot.
    int32_t value_to_x(float x) const;
    // X value of a column by table look-up; a column outside the plot takes the nearest edge.
    float x_to_value(int32_t column) const;
    // Row of a Y value (truncated toward zero).
    int32_t value_to_y(float y) const;
    // Y value of a row by table look-up; a row outside the plot takes the nearest edge.
    float y_to_value(int32_t row) const;

    // Grid values: linear axes count + 1 values from trunc(min) in whole steps; the logarithmic
    // X axis the twelve values 10, 20, 50, ... 50000.
    const std::vector<int32_t>& x_grid_values() const { return x_grid_; }
    const std::vector<int32_t>& y_grid_values() const { return y_grid_; }
    // Grid lines at every grid value but the first and the last.
    std::vector<segment_s> x_grid_lines() const;
    std::vector<segment_s> y_grid_lines() const;
    // Grid labels (`freq_value_text` of each value) with their places: X labels under the plot,
    // the last one ending at its column; Y labels left of the plot, placed by the width and
    // height of the value's integer text, the top one with its top on its line.
    std::vector<placed_text_s> x_grid_labels(const TextMeasure& m) const;
    std::vector<placed_text_s> y_grid_labels(const TextMeasure& m) const;
    // Axis titles: the Y title inside the top-left corner, the X title inside the bottom-right.
    std::vector<placed_text_s> axis_titles(const QString& x_title, const QString& y_title,
                                           const TextMeasure& m) const;

    // Clips a segment to the plot, one bound per axis (a segment leaving the plot on both
    // sides of one axis keeps its second end outside); the corners keep their order.
    void clip_to_plot(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
    // One curve segment as it is drawn: clipped, and left out (false) when it lies flat on a
    // column <= 0 or >= plot_right, or on a row <= 0 or >= plot_bottom.
    bool curve_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, segment_s* out) const;
    // A rectangle clipped to the plot.
    rect_s clip_rect(const rect_s& r) const;

private:
    int32_t plot_left_ = 0;
    int32_t plot_right_ = 1;
    int32_t plot_top_ = 0;
    int32_t plot_bottom_ = 1;
    int32_t x_axis_type_ = kLinearAxis;
    float x_min_ = 0.0f;
    float x_max_ = 1.0f;
    float y_min_ = 0.0f;
    float y_max_ = 1.0f;
    float x_scale_ = 1.0f;
    float y_scale_ = 1.0f;
    float x_px_per_octave_ = 1.0f;
    std::vector<float> x_values_{0.0f, 1.0f};
    std::vector<float> y_values_{1.0f, 0.0f};
    std::vector<int32_t> x_grid_;
    std::vector<int32_t> y_grid_;
};
