#pragma once
// The model behind the EQ graph window: the fixed geometry of the 600 x 400 window, the
// frequency <-> column mapping of its logarithmic axis, up to 16 bands with their bell curves
// in dB per column and their sum, the numbered and bandwidth markers, the axis labels, the
// read-out texts, and the mouse side (selection, marker drags, the three drawn buttons). The
// window paints what the model holds and forwards mouse positions; every value change comes
// back as row edits for the window to store, show and queue. Plain code, no widgets.
#include "controls/graph/graph_rows.h"
#include "controls/hit_test.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace eq_geometry {
inline constexpr int window_width = 600;
inline constexpr int window_height = 400;
inline constexpr int plot_w = window_width - 8;                          // 592 columns
inline constexpr int plot_h = window_height - 23;                        // 377
inline constexpr int mid_y = plot_h / 2;                                 // 188
inline constexpr float db_scale = static_cast<float>(plot_h - 96) / 40.0f;   // 7.025 px per dB
inline constexpr int plot_bottom = static_cast<int>(db_scale * 40.0f + 48.0f);   // 329
inline constexpr int cols_per_octave = plot_w / 15;                      // 39
inline constexpr int zero_db_y = plot_h - mid_y;                         // 189: the 0 dB line
inline constexpr int text_line_y = plot_h - 30;                          // 347: read-outs, buttons
inline constexpr int max_bands = 16;
inline constexpr int button_width = 40;
inline constexpr int button_height = 17;
} // namespace eq_geometry

static_assert(eq_geometry::plot_bottom == 329);

// freq(col) = trunc(2.5 * 2^(col / 39)) Hz: column 0 is 2 Hz, column 585 is 81920 Hz.
int32_t eq_frequency_of_column(int32_t column);
// col(f) = trunc(39 * log2(0.4 * f)); a frequency not above 0 gives a column far left.
int32_t eq_column_of_frequency(float f);
// Axis and read-out frequency text: below 1000 the integer; up to 999999 f / 1000 with one
// decimal and "k"; from 1000000 f / 1000000 with one decimal and "M".
QString eq_frequency_text(float f);
// Row of a level of `db` dB on a curve or marker: 189 - trunc(db * 7.025).
int32_t eq_level_y(float db);
// Gain of a pointer row: (188 - y) / 7.025.
float eq_gain_of_y(int32_t y);
// The sixteen axis label texts, for columns 0, 39, ..., 585.
std::vector<QString> eq_axis_label_texts();
// The axis labels placed: column 0 at x 2, the interior ones centred on their column, the last
// ending 2 pixels inside the right edge; all at y 332, 3 pixels below the -20 dB line. A label
// that would reach within 3 pixels of the next one moves left (a font wider than the designed one).
std::vector<placed_text_s> eq_axis_labels(const TextMeasure& m);

// The dotted grid: a line across at every 5 dB from -20 to +20 but 0 dB, and vertical lines
// from the bottom of the graph area (y 329) to the top at x 1 and every 39 columns to 585.
std::vector<segment_s> eq_grid_lines();
// The scale texts: each dB value at x 2, 12 pixels above its line; "dB" at (2, 0); "Hz" at
// x plot_w - 15 and "Band:" at x plot_w - 185 on the line of the buttons (y 347).
std::vector<placed_text_s> eq_scale_texts();

// What a row of an equaliser module's panel drives, by its display text: a band's bandwidth
// ("Bandwidth@3"), centre frequency ("CenterFreq@1") or gain ("Level@2"), a band's bypass
// ("Bypass"), the whole equaliser's bypass ("Bypass_All") or the cut bands' symmetry ("Symm").
// The module window binds the rows by it; afterwards a row's value reaches the band by the
// row's number.
enum class eq_row_role { none, bandwidth, freq, gain, bypass, bypass_all, symm };
eq_row_role eq_row_role_of(const QByteArray& display_text);

// One band.
struct band_s {
    float bandwidth = 0.0f;   // octaves
    float freq = 0.0f;        // centre, Hz
    float gain = 0.0f;        // dB
    float max_bandwidth = 0.0f;
    float max_freq = 0.0f;
    float max_gain = 0.0f;
    float min_bandwidth = 0.0f;
    float min_freq = 0.0f;
    float min_gain = 0.0f;
    int32_t freq_col = 0;      // col(freq); may lie outside the plot
    int32_t max_freq_col = 0;
    int32_t min_freq_col = 0;
    bool bypass = false;
    bool show = false;
    int32_t marker_x = 0;      // top-left of the 21 x 21 numbered marker
    int32_t marker_y = 0;
    int32_t index = 0;
    rect_s gain_rect;          // hit box of the numbered marker
    rect_s left_bw_rect;       // hit boxes of the bandwidth markers; their top-left is where
    rect_s right_bw_rect;      // the bandwidth triangles are drawn
    std::vector<float> response;   // the band's own curve, dB per column
    int32_t bandwidth_row = kUnboundRow;
    int32_t freq_row = kUnboundRow;
    int32_t gain_row = kUnboundRow;
    int32_t bypass_row = kUnboundRow;
};

// One column of the sum curve.
struct pointx_s {
    int32_t freq = 0;    // freq(col)
    float gain = 0.0f;   // sum of every band's response at the column, dB
};

// One of the three buttons drawn in the bottom line.
struct eq_button_s {
    rect_s rect;           // right = left + 40, bottom = top + 17
    uint32_t colour = 0;
    QString caption;
    bool toggles = false;
    bool pressed = false;
};

enum class eq_mouse_button { left, right, other };

// Which marker a press hit (`hit_kind`).
inline constexpr uint8_t kEqGainMarker = 1;
inline constexpr uint8_t kEqLeftBandwidthMarker = 2;
inline constexpr uint8_t kEqRightBandwidthMarker = 3;

// Button indices in ring order.
inline constexpr int kEqBandButton = 0;
inline constexpr int kEqShowButton = 1;
inline constexpr int kEqBypassButton = 2;

class EqModel {
public:
    EqModel();

    // Sets up `count` bands (layout field 14). More than 16 or fewer than 0 are refused with an
    // error naming the module, and the model keeps no bands.
    QString init_bands(int count, const QString& module);
    int band_count() const { return band_count_; }
    const band_s& band(int b) const { return bands_[static_cast<size_t>(b)]; }
    const std::vector<pointx_s>& columns() const { return columns_; }
    bool bypass_all() const { return bypass_all_; }
    int32_t symm() const { return symm_; }

    // Row binding of a band's fields and of "Bypass_All". False for a band out of range.
    bool set_band_rows(int b, int32_t bandwidth_row, int32_t freq_row, int32_t gain_row,
                       int32_t bypass_row);
    void set_bypass_all_row(int32_t row) { bypass_all_row_ = row < 0 ? kUnboundRow : row; }
    int32_t bypass_all_row() const { return bypass_all_row_; }
    void set_symm_row(int32_t row) { symm_row_ = row < 0 ? kUnboundRow : row; }
    int32_t symm_row() const { return symm_row_; }
    // A bound row took `value`: every band field, bypass and the symmetry bound to it follow
    // (with redraw as the setters). False when the row is bound to none of them.
    bool follow_row(int32_t row, float value, bool redraw);

    // Setters; a band number out of range is ignored (false). With redraw the band (or for
    // set_symm and bypass-all every band) is recomputed.
    bool set_band_bandwidth(int b, float value, bool redraw);
    bool set_band_freq(int b, float value, bool redraw);
    bool set_band_gain(int b, float value, bool redraw);
    // Band -2 is the whole equaliser (bypass_all).
    bool set_band_bypass(int b, bool flag, bool redraw);
    void set_symm(int32_t value, bool redraw);
    bool set_band_max_bandwidth(int b, float value);
    bool set_band_max_gain(int b, float value);
    bool set_band_min_bandwidth(int b, float value);
    bool set_band_min_gain(int b, float value);
    bool set_band_max_freq(int b, float value);
    bool set_band_min_freq(int b, float value);

    // Every band's curve and the sum from zero; unless skip, every band computed; markers placed.
    void recalc_all(bool skip);
    // One band: its old curve out of the sum, the new one computed and added, markers placed.
    void recalc_band(int b);

    // Drawing.
    // The band's column that its markers and drags use: freq_col held within the plot.
    int32_t centre_column(int b) const;
    // Row of the tip of a band's numbered marker triangle (4 pixels above the curve).
    int32_t marker_tip_y(int b) const { return band(b).marker_y + 20; }
    // Rows of a band's curve and of the sum per column; the sum is the flat 0 dB line while
    // bypass_all is set.
    std::vector<int32_t> band_line(int b) const;
    std::vector<int32_t> sum_line() const;
    // The selected band's values shown while the left button holds it (empty otherwise).
    std::vector<placed_text_s> value_texts() const;
    // The cursor read-out texts (empty unless `readout`).
    std::vector<placed_text_s> readout_texts() const;
    // The read-out lines: the selected band's level across, the cursor column, the sum's level.
    std::vector<segment_s> readout_lines() const;
    // The column the read-out shows: last_x held within 0 .. plot_w - 2.
    int32_t readout_column() const;

    // Interaction. Each returns the rows to store (in order); the window then redraws.
    std::vector<row_edit_s> mouse_down(int32_t x, int32_t y, eq_mouse_button button);
    std::vector<row_edit_s> mouse_move(int32_t x, int32_t y);
    void mouse_up(int32_t x, int32_t y);
    // The first band (in band order) whose gain, left or right bandwidth marker holds (x, y);
    // -1 for none. `kind` gets 1, 2 or 3.
    int hit_marker(int32_t x, int32_t y, uint8_t* kind) const;

    const std::array<eq_button_s, 3>& buttons() const { return buttons_; }
    int selected_band() const { return selected_band_; }
    int hit_band() const { return hit_band_; }
    uint8_t hit_kind() const { return hit_kind_; }
    int32_t drag_offset() const { return drag_offset_; }
    bool pressing() const { return pressing_; }
    bool readout() const { return readout_; }
    bool moved() const { return moved_; }
    bool reclick() const { return reclick_; }

private:
    bool valid_band(int b) const { return b >= 0 && b < band_count_; }
    void compute_band(int b);
    void place_markers(int b);
    void update_buttons();
    void take_drag_offset(int32_t y);
    void click_button(int i, std::vector<row_edit_s>& edits);
    void next_band();
    void toggle_show();
    void toggle_bypass(std::vector<row_edit_s>& edits);
    void drag_gain(int32_t x, int32_t y, std::vector<row_edit_s>& edits);
    void drag_bandwidth(int32_t x, std::vector<row_edit_s>& edits);
    static void send_row(std::vector<row_edit_s>& edits, int32_t row, float value);

    std::array<band_s, eq_geometry::max_bands> bands_;
    std::vector<pointx_s> columns_;
    int band_count_ = 0;
    int32_t symm_ = 0;
    bool bypass_all_ = false;
    int32_t bypass_all_row_ = kUnboundRow;
    int32_t symm_row_ = kUnboundRow;

    std::array<eq_button_s, 3> buttons_;
    int selected_band_ = -1;
    int hit_band_ = -1;
    uint8_t hit_kind_ = 0;
    int32_t drag_offset_ = 0;
    int32_t last_x_ = 0;
    int32_t last_y_ = 0;
    bool pressing_ = false;
    bool readout_ = false;
    bool moved_ = false;
    bool reclick_ = false;
};
