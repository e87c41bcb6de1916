/*
 * Models the graphic EQ display: a fixed run of plot columns, each with a frequency and a summed
 * gain, up to max_bands bell-shaped bands, and three drawn buttons. Bands take values from bound
 * rows through follow_row and the setters. compute_band keeps each band's response and the column
 * sums in step by subtracting the old response before adding the new one, and place_markers then
 * derives the marker rectangles from the response. The free functions map columns to frequencies
 * and dB to rows and lay out the axis labels, grid and scale texts. init_bands must run before any
 * band is computed, because it sizes each used band's response.
 */
#include "controls/graph/eq_model.h"

#include "core/value_text.h"

#include <algorithm>
#include <cmath>

using namespace eq_geometry;

namespace {

// Column 0 stands for 2.5 Hz, and every cols_per_octave columns double the frequency.
constexpr double kFirstColumnHz = 2.5;
constexpr float kCutNarrowing = 0.333333f;   // cuts are drawn this much narrower unless "Symm"
constexpr int kAxisOctaves = 15;
constexpr int kLabelEdge = 2;
constexpr int kAxisLabelGap = 6; // least room between two axis labels: enough to read them apart
constexpr int kTextDecimalsPrecision = 7;

// Height t above the bottom of the drawing as a text top.
constexpr int text_top(int t)
{
    return plot_h - t;
}

QString two_decimals(double v)
{
    return fixed_text(v, kTextDecimalsPrecision, 2);
}

} // namespace

int32_t eq_frequency_of_column(int32_t column)
{
    // Example: column 3 * cols_per_octave is 3 octaves up, so 2.5 * 8 = 20 Hz.
    const float octaves = static_cast<float>(column) / static_cast<float>(cols_per_octave);
    return trunc_px(kFirstColumnHz * std::exp2(double(octaves)));
}

int32_t eq_column_of_frequency(float f)
{
    // A zero, negative or NaN frequency gives trunc_px of minus infinity instead of taking a
    // logarithm.
    if (!(f > 0.0f))
        return trunc_px(-HUGE_VAL);
    // 0.4 is 1 / 2.5, so this is log2(f / 2.5) octaves times cols_per_octave. Example: 20 Hz gives
    // 3 octaves, column 3 * cols_per_octave.
    return trunc_px(cols_per_octave * std::log10(0.4 * double(f)) / std::log10(2.0));
}

QString eq_frequency_text(float f)
{
    // Below 1000 the text is whole hertz. Above that it is a decimal with a "k" or "M" suffix.
    if (f < 1000.0f)
        return QString::number(trunc_px(f));
    if (f < 1000000.0f)
        return fixed_text(double(f) * 0.001, 4, 1) + QLatin1Char('k');
    return fixed_text(double(f) * 0.000001, 4, 1) + QLatin1Char('M');
}

int32_t eq_level_y(float db)
{
    // Rows grow downwards: 0 dB lies at plot_h - mid_y, and positive gains lie above it.
    return plot_h - mid_y - trunc_px(db * db_scale);
}

float eq_gain_of_y(int32_t y)
{
    return static_cast<float>(mid_y - y) / db_scale;
}

std::vector<QString> eq_axis_label_texts()
{
    std::vector<QString> texts;
    // There is one label per octave line, octaves 0 to 15, giving 16 texts.
    for (int i = 0; i <= kAxisOctaves; ++i)
        texts.push_back(eq_frequency_text(float(eq_frequency_of_column(i * cols_per_octave))));
    return texts;
}

std::vector<placed_text_s> eq_axis_labels(const TextMeasure& m)
{
    // All labels share one text row, placed relative to the -20 dB line.
    const int y = text_top(trunc_px(-20.0f * db_scale) + mid_y - 3);
    std::vector<placed_text_s> labels;
    const std::vector<QString> texts = eq_axis_label_texts();
    for (int i = 0; i <= kAxisOctaves; ++i) {
        const QString& t = texts[static_cast<size_t>(i)];
        // The first label is left-aligned at the edge, the last is right-aligned at the other
        // edge, and the rest are centred on their octave lines.
        int x = kLabelEdge;
        if (i == kAxisOctaves)
            x = plot_w - m.width(t) - kLabelEdge;
        else if (i > 0)
            x = i * cols_per_octave - m.width(t) / 2;
        labels.push_back(placed_text_s{t, x, y});
    }
    // A font wider than the designed one would run neighbouring labels into each other
    // ("41.0k81.9k"): from the right-aligned last one leftwards, each label ends a gap before
    // the next one begins.
    for (int i = kAxisOctaves - 1; i >= 0; --i) {
        placed_text_s& l = labels[static_cast<size_t>(i)];
        // Example: the next label at x = 500 and this label 30 wide give a limit of 500 - 6 - 30 =
        // 464.
        const int limit = labels[static_cast<size_t>(i + 1)].x - kAxisLabelGap - m.width(l.text);
        if (l.x > limit)
            l.x = limit;
    }
    return labels;
}

std::vector<segment_s> eq_grid_lines()
{
    std::vector<segment_s> lines;
    // Horizontal grid lines run every 5 dB from -20 to 20, without a line at 0 dB.
    for (int r = -20; r <= 20; r += 5) {
        if (r == 0)
            continue;
        const int32_t y = eq_level_y(float(r));
        lines.push_back(segment_s{0, y, plot_w, y});
    }
    // The first vertical line is at x = 1, with one more at each octave column.
    lines.push_back(segment_s{1, plot_bottom, 1, 0});
    for (int i = 1; i <= kAxisOctaves; ++i)
        lines.push_back(segment_s{i * cols_per_octave, plot_bottom, i * cols_per_octave, 0});
    return lines;
}

std::vector<placed_text_s> eq_scale_texts()
{
    std::vector<placed_text_s> texts;
    for (int r = -20; r <= 20; r += 5)
        texts.push_back(placed_text_s{QString::number(r), kLabelEdge, eq_level_y(float(r)) - 12});
    texts.push_back(placed_text_s{QStringLiteral("dB"), kLabelEdge, 0});
    texts.push_back(placed_text_s{QStringLiteral("Hz"), plot_w - 15, text_line_y});
    texts.push_back(placed_text_s{QStringLiteral("Band:"), plot_w - 185, text_line_y});
    return texts;
}

EqModel::EqModel()
{
    // Every plot column's frequency is computed once here, and drag_gain and the readout read it
    // from this table.
    columns_.resize(static_cast<size_t>(plot_w));
    for (int c = 0; c < plot_w; ++c)
        columns_[static_cast<size_t>(c)].freq = eq_frequency_of_column(c);
    const int lefts[3] = {plot_w - 150, plot_w - 105, plot_w - 60};
    const uint32_t colours[3] = {rgb(255, 207, 185), rgb(203, 203, 255), rgb(171, 255, 147)};
    const char* captions[3] = {"All", "show", "bypass"};
    for (int i = 0; i < 3; ++i) {
        eq_button_s& b = buttons_[static_cast<size_t>(i)];
        b.rect = rect_s{lefts[i], text_line_y, lefts[i] + button_width, text_line_y + button_height};
        b.colour = colours[i];
        b.caption = QLatin1String(captions[i]);
        // The band button cycles through bands and does not toggle; show and bypass toggle.
        b.toggles = i != kEqBandButton;
    }
    for (int b = 0; b < max_bands; ++b)
        bands_[static_cast<size_t>(b)].index = b;
}

QString EqModel::init_bands(int count, const QString& module)
{
    // A bad count leaves no bands and returns an error text. Success returns an empty QString.
    if (count < 0 || count > max_bands) {
        band_count_ = 0;
        return QStringLiteral("EQ graph of module %1: %2 bands are asked for; at most %3 are "
                              "allowed.")
            .arg(module)
            .arg(count)
            .arg(max_bands);
    }
    band_count_ = count;
    for (int b = 0; b < max_bands; ++b) {
        band_s& band = bands_[static_cast<size_t>(b)];
        // The row bindings survive the reset, while every other band field goes back to its
        // default.
        const int32_t rows[4] = {band.bandwidth_row, band.freq_row, band.gain_row, band.bypass_row};
        band = band_s();
        band.index = b;
        band.bandwidth_row = rows[0];
        band.freq_row = rows[1];
        band.gain_row = rows[2];
        band.bypass_row = rows[3];
        // Only the bands in use get a zeroed response of plot_w values.
        if (b < count)
            band.response.assign(static_cast<size_t>(plot_w), 0.0f);
    }
    for (pointx_s& p : columns_)
        p.gain = 0.0f;
    bypass_all_ = false;
    // The reset also clears the selection and the current hit.
    selected_band_ = hit_band_ = -1;
    for (int b = 0; b < count; ++b)
        place_markers(b);
    return QString();
}

eq_row_role eq_row_role_of(const QByteArray& display_text)
{
    struct name_s {
        const char* text;
        eq_row_role role;
    };
    static const name_s names[] = {
        {"Bandwidth@3", eq_row_role::bandwidth}, {"CenterFreq@1", eq_row_role::freq},
        {"Level@2", eq_row_role::gain},          {"Bypass", eq_row_role::bypass},
        {"Bypass_All", eq_row_role::bypass_all}, {"Symm", eq_row_role::symm},
    };
    // A text must match a name exactly; any other text is eq_row_role::none.
    for (const name_s& n : names)
        if (display_text == n.text)
            return n.role;
    return eq_row_role::none;
}

bool EqModel::follow_row(int32_t row, float value, bool redraw)
{
    // A negative row is never bound.
    if (row < 0)
        return false;
    bool bound = false;
    // One row may be bound to several roles; each match is applied and the checks go on.
    if (row == bypass_all_row_) {
        // -2 is set_band_bypass's code for all bands.
        set_band_bypass(-2, value != 0.0f, redraw);
        bound = true;
    }
    if (row == symm_row_) {
        set_symm(static_cast<int32_t>(value), redraw);
        bound = true;
    }
    for (int b = 0; b < band_count_; ++b) {
        const band_s& band = bands_[static_cast<size_t>(b)];
        if (band.bandwidth_row == row) {
            set_band_bandwidth(b, value, redraw);
            bound = true;
        }
        if (band.freq_row == row) {
            set_band_freq(b, value, redraw);
            bound = true;
        }
        if (band.gain_row == row) {
            set_band_gain(b, value, redraw);
            bound = true;
        }
        if (band.bypass_row == row) {
            set_band_bypass(b, value != 0.0f, redraw);
            bound = true;
        }
    }
    return bound;
}

bool EqModel::set_band_rows(int b, int32_t bandwidth_row, int32_t freq_row, int32_t gain_row,
                             int32_t bypass_row)
{
    if (!valid_band(b))
        return false;
    band_s& band = bands_[static_cast<size_t>(b)];
    // Any negative row becomes kUnboundRow, which send_row skips.
    band.bandwidth_row = bandwidth_row < 0 ? kUnboundRow : bandwidth_row;
    band.freq_row = freq_row < 0 ? kUnboundRow : freq_row;
    band.gain_row = gain_row < 0 ? kUnboundRow : gain_row;
    band.bypass_row = bypass_row < 0 ? kUnboundRow : bypass_row;
    return true;
}

bool EqModel::set_band_bandwidth(int b, float value, bool redraw)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].bandwidth = value;
    // With redraw false, the curve and markers keep their old values until a later recalc.
    if (redraw)
        recalc_band(b);
    return true;
}

bool EqModel::set_band_freq(int b, float value, bool redraw)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].freq = value;
    // The centre column is kept in step with the frequency.
    bands_[static_cast<size_t>(b)].freq_col = eq_column_of_frequency(value);
    if (redraw)
        recalc_band(b);
    return true;
}

bool EqModel::set_band_gain(int b, float value, bool redraw)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].gain = value;
    if (redraw)
        recalc_band(b);
    return true;
}

bool EqModel::set_band_bypass(int b, bool flag, bool redraw)
{
    // Bypass-all updates the bypass button only when no band is selected, matching update_buttons.
    if (b == -2) {
        bypass_all_ = flag;
        if (selected_band_ < 0)
            buttons_[kEqBypassButton].pressed = flag;
        if (redraw)
            recalc_all(flag);
        return true;
    }
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].bypass = flag;
    if (selected_band_ == b)
        buttons_[kEqBypassButton].pressed = flag;
    if (redraw)
        recalc_band(b);
    return true;
}

void EqModel::set_symm(int32_t value, bool redraw)
{
    symm_ = value;
    // Any change of "Symm" recomputes every band, since it sets the width of cuts.
    if (redraw)
        recalc_all(false);
}

bool EqModel::set_band_max_bandwidth(int b, float value)
{
    if (!valid_band(b))
        return false;
    // The limit setters do not clamp the current values; the limits apply only to drags.
    bands_[static_cast<size_t>(b)].max_bandwidth = value;
    return true;
}

bool EqModel::set_band_max_gain(int b, float value)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].max_gain = value;
    return true;
}

bool EqModel::set_band_min_bandwidth(int b, float value)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].min_bandwidth = value;
    return true;
}

bool EqModel::set_band_min_gain(int b, float value)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].min_gain = value;
    return true;
}

bool EqModel::set_band_max_freq(int b, float value)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].max_freq = value;
    // The column form is what drag_gain limits the centre column against.
    bands_[static_cast<size_t>(b)].max_freq_col = eq_column_of_frequency(value);
    return true;
}

bool EqModel::set_band_min_freq(int b, float value)
{
    if (!valid_band(b))
        return false;
    bands_[static_cast<size_t>(b)].min_freq = value;
    bands_[static_cast<size_t>(b)].min_freq_col = eq_column_of_frequency(value);
    return true;
}

void EqModel::recalc_all(bool skip)
{
    // All responses and column sums are cleared before rebuilding, so skip = true leaves a flat
    // sum.
    for (int b = 0; b < band_count_; ++b)
        std::fill(bands_[static_cast<size_t>(b)].response.begin(),
                  bands_[static_cast<size_t>(b)].response.end(), 0.0f);
    for (pointx_s& p : columns_)
        p.gain = 0.0f;
    if (!skip)
        for (int b = 0; b < band_count_; ++b)
            compute_band(b);
    // Markers are placed even when skipped, so they follow the zeroed responses.
    for (int b = 0; b < band_count_; ++b)
        place_markers(b);
}

void EqModel::recalc_band(int b)
{
    if (!valid_band(b))
        return;
    compute_band(b);
    place_markers(b);
}

void EqModel::compute_band(int b)
{
    band_s& band = bands_[static_cast<size_t>(b)];
    // s is the bell's half-width in columns. A cut, or a NaN gain, is narrowed to a third unless
    // symm_ is non-zero.
    float s = static_cast<float>(cols_per_octave) * band.bandwidth;
    if (!(band.gain >= 0.0f) && symm_ == 0)
        s = static_cast<float>(cols_per_octave) * band.bandwidth * kCutNarrowing;
    // A width of 0 (or no width at all) is a bell of one column: the gain at the centre only.
    const bool zero_width = !(std::fabs(s) > 0.0f) || !std::isfinite(s);
    std::vector<float>& r = band.response;
    // The band's old response is removed from the column sums before it is overwritten.
    for (int i = 0; i < plot_w; ++i)
        columns_[static_cast<size_t>(i)].gain -= r[static_cast<size_t>(i)];
    for (int i = 0; i < plot_w; ++i) {
        float v = 0.0f;
        if (band.bypass) {
            v = 0.0f;
        } else if (zero_width) {
            v = band.freq_col == i ? band.gain : 0.0f;
        } else {
            const float d = static_cast<float>(band.freq_col - i) / s;
            // At the centre the value is the full gain, and s columns away it is half. Example:
            // gain 6 and s = 20 give 3 at 20 columns from the centre.
            v = band.gain / (d * d + 1.0f);
        }
        r[static_cast<size_t>(i)] = v;
    }
    // The new response is added back, so each column sum stays the total of all band responses.
    for (int i = 0; i < plot_w; ++i)
        columns_[static_cast<size_t>(i)].gain += r[static_cast<size_t>(i)];
}

int32_t EqModel::centre_column(int b) const
{
    // A centre column outside the plot is held at the nearest end, so it can index the response.
    return std::clamp(band(b).freq_col, 0, plot_w - 1);
}

void EqModel::place_markers(int b)
{
    band_s& band = bands_[static_cast<size_t>(b)];
    const int32_t c = centre_column(b);
    // a is the response at the centre in pixels, which sets the gain marker's height.
    const int32_t a = trunc_px(band.response[static_cast<size_t>(c)] * db_scale);
    const int32_t y = plot_h - mid_y - a;
    band.marker_x = c - 10;
    band.marker_y = y - 24;
    band.gain_rect = rect_s{band.marker_x + 5, band.marker_y + 15, band.marker_x + 16,
                            band.marker_y + 21};
    // k is the plain bandwidth in columns without the cut narrowing. The bandwidth markers sit k
    // columns either side of the centre, at half the centre height.
    const int32_t k = trunc_px(static_cast<float>(cols_per_octave) * band.bandwidth);
    const int32_t yh = plot_h - mid_y - a / 2;
    band.left_bw_rect = rect_s{c - k - 4, yh - 7, c - k + 5, yh - 3};
    band.right_bw_rect = rect_s{c + k - 4, yh - 7, c + k + 5, yh - 3};
}

std::vector<int32_t> EqModel::band_line(int b) const
{
    // An invalid band yields a flat 0 dB line.
    std::vector<int32_t> line(static_cast<size_t>(plot_w), zero_db_y);
    if (!valid_band(b))
        return line;
    const std::vector<float>& r = band(b).response;
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = eq_level_y(r[i]);
    return line;
}

std::vector<int32_t> EqModel::sum_line() const
{
    std::vector<int32_t> line(static_cast<size_t>(plot_w), zero_db_y);
    // With all bands bypassed the sum is drawn flat at 0 dB.
    if (bypass_all_)
        return line;
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = eq_level_y(columns_[i].gain);
    return line;
}

std::vector<placed_text_s> EqModel::value_texts() const
{
    // Value texts show only while a selected band is being pressed, and never together with the
    // readout.
    if (bypass_all_ || selected_band_ < 0 || !pressing_ || readout_)
        return {};
    const band_s& b = band(selected_band_);
    const int y = text_top(30);
    return {
        {QStringLiteral("Frequence = "), 2, y},
        {QString::number(trunc_px(b.freq)) + QStringLiteral(" Hz"), 65, y},
        {QStringLiteral("Gain = "), 120, y},
        {two_decimals(b.gain) + QStringLiteral(" dB"), 155, y},
        {QStringLiteral("Bandwidth = "), 210, y},
        {two_decimals(b.bandwidth), 270, y},
    };
}

int32_t EqModel::readout_column() const
{
    // The cursor is held inside the columns; past the right end it is placed at plot_w - 2.
    if (last_x_ > plot_w - 1)
        return plot_w - 2;
    if (last_x_ < 0)
        return 0;
    return last_x_;
}

std::vector<placed_text_s> EqModel::readout_texts() const
{
    if (!readout_)
        return {};
    const int32_t p = readout_column();
    const int y = text_top(30);
    std::vector<placed_text_s> texts;
    if (selected_band_ >= 0) {
        const band_s& b = band(selected_band_);
        // With a band selected, that band's own response at the cursor column is added to the
        // readout.
        texts.push_back({QStringLiteral("Gain(band %1) = ").arg(b.index + 1) +
                             two_decimals(b.response[static_cast<size_t>(p)]),
                         210, y});
    }
    const pointx_s& col = columns_[static_cast<size_t>(p)];
    texts.push_back({QStringLiteral("Frequence = "), 2, y});
    texts.push_back({QString::number(col.freq) + QStringLiteral(" Hz"), 65, y});
    texts.push_back({QStringLiteral("Gain = "), 120, y});
    texts.push_back({two_decimals(col.gain) + QStringLiteral(" dB"), 155, y});
    return texts;
}

std::vector<segment_s> EqModel::readout_lines() const
{
    if (!readout_)
        return {};
    const int32_t p = readout_column();
    std::vector<segment_s> lines;
    if (selected_band_ >= 0) {
        const float r = band(selected_band_).response[static_cast<size_t>(p)];
        // The horizontal line marks the selected band's response at the cursor column.
        const int32_t y = trunc_px(static_cast<float>(plot_h - mid_y) - r * db_scale);
        lines.push_back(segment_s{0, y, plot_w, y});
    }
    // The vertical line marks the cursor column from row 1 to plot_bottom.
    lines.push_back(segment_s{p, 1, p, plot_bottom});
    // The last line marks the summed gain at the cursor column.
    const int32_t ys = eq_level_y(columns_[static_cast<size_t>(p)].gain);
    lines.push_back(segment_s{0, ys, plot_w, ys});
    return lines;
}
