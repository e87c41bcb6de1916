// The mouse side of the EQ model: selection, marker drags and the three drawn buttons.
#include "controls/graph/eq_model.h"

#include <algorithm>

using namespace eq_geometry;

namespace {

// below the minimum -> minimum; else above the maximum -> maximum; else v.
float limit(float v, float min, float max)
{
    // Example with min 0.1 and max 2: 0.05 becomes 0.1, 3 becomes 2, and 1 stays 1.
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

} // namespace

int EqModel::hit_marker(int32_t x, int32_t y, uint8_t* kind) const
{
    // Bands are tested in index order and the first hit wins. Within a band the gain marker is
    // tested before the two bandwidth markers. On a miss the result is -1 and *kind is left
    // untouched.
    for (int b = 0; b < band_count_; ++b) {
        const band_s& band = this->band(b);
        uint8_t k = 0;
        if (pt_in_rect(band.gain_rect, x, y))
            k = kEqGainMarker;
        else if (pt_in_rect(band.left_bw_rect, x, y))
            k = kEqLeftBandwidthMarker;
        else if (pt_in_rect(band.right_bw_rect, x, y))
            k = kEqRightBandwidthMarker;
        if (k != 0) {
            *kind = k;
            return b;
        }
    }
    return -1;
}

void EqModel::send_row(std::vector<row_edit_s>& edits, int32_t row, float value)
{
    // A field that no row is bound to changes only the graph.
    if (row >= 0)
        edits.push_back(row_edit_s{row, value});
}

void EqModel::update_buttons()
{
    // With a band selected, the show and bypass buttons mirror that band. With none selected, show
    // is off and bypass mirrors bypass_all_.
    if (selected_band_ >= 0) {
        buttons_[kEqShowButton].pressed = band(selected_band_).show;
        buttons_[kEqBypassButton].pressed = band(selected_band_).bypass;
    } else {
        buttons_[kEqShowButton].pressed = false;
        buttons_[kEqBypassButton].pressed = bypass_all_;
    }
}

void EqModel::take_drag_offset(int32_t y)
{
    drag_offset_ = 0;
    // Only a gain-marker hit gets an offset; any other hit leaves it at 0.
    if (hit_kind_ != kEqGainMarker || hit_band_ < 0)
        return;
    // The offset is the row of the band's response at its centre minus the click row, and
    // drag_gain adds it back so the curve does not jump to the cursor. Example: a peak at row 80
    // clicked at row 85 gives -5.
    const float r = band(hit_band_).response[static_cast<size_t>(centre_column(hit_band_))];
    const int32_t ym = trunc_px(static_cast<float>(plot_h - mid_y) - r * db_scale);
    drag_offset_ = ym - y;
}

std::vector<row_edit_s> EqModel::mouse_down(int32_t x, int32_t y, eq_mouse_button button)
{
    std::vector<row_edit_s> edits;
    reclick_ = false;
    // A click below plot_bottom hits no marker and leaves hit_kind_ as it was.
    hit_band_ = y > plot_bottom ? -1 : hit_marker(x, y, &hit_kind_);

    if (button == eq_mouse_button::left) {
        // A click above plot_bottom starts a press; a click on or below it is tested against the
        // three button rectangles.
        if (y < plot_bottom) {
            pressing_ = true;
        } else {
            for (int i = 0; i < 3; ++i) {
                if (pt_in_rect(buttons_[static_cast<size_t>(i)].rect, x, y)) {
                    click_button(i, edits);
                    break;
                }
            }
        }
        if (hit_band_ >= 0) {
            band_s& hit = bands_[static_cast<size_t>(hit_band_)];
            buttons_[kEqBandButton].caption = QString::number(hit.index + 1);
            // Clicking the band that is already selected sets reclick_, so a release without
            // movement deselects it in mouse_up.
            if (hit_band_ == selected_band_) {
                reclick_ = true;
                take_drag_offset(y);
            } else if (hit.show || hit_kind_ == kEqGainMarker) {
                selected_band_ = hit_band_;
                take_drag_offset(y);
                update_buttons();
            } else {
                // Otherwise the hit is dropped and a click inside the plot shows the readout
                // instead.
                hit_band_ = -1;
                if (y <= plot_bottom)
                    readout_ = true;
            }
        } else if (y <= plot_bottom) {
            readout_ = true;
        }
    } else if (button == eq_mouse_button::right && hit_band_ >= 0) {
        band_s& hit = bands_[static_cast<size_t>(hit_band_)];
        // A right click only flips the band's visibility and produces no row edit.
        hit.show = !hit.show;
        if (hit_band_ == selected_band_)
            buttons_[kEqShowButton].pressed = hit.show;
    }

    last_x_ = x;
    last_y_ = y;
    // moved_ starts false on every press; mouse_move sets it, and mouse_up reads it to tell a
    // click from a drag.
    moved_ = false;
    return edits;
}

std::vector<row_edit_s> EqModel::mouse_move(int32_t x, int32_t y)
{
    std::vector<row_edit_s> edits;
    // Once any move changes the position, moved_ stays true until the next press.
    if (x != last_x_ || y != last_y_)
        moved_ = true;
    last_x_ = x;
    last_y_ = y;
    // A drag acts on the selected band, and only while the left press is held.
    if (hit_band_ >= 0 && pressing_ && selected_band_ >= 0) {
        if (hit_kind_ == kEqGainMarker)
            drag_gain(x, y, edits);
        else if (hit_kind_ == kEqLeftBandwidthMarker || hit_kind_ == kEqRightBandwidthMarker)
            drag_bandwidth(x, edits);
    }
    return edits;
}

void EqModel::mouse_up(int32_t, int32_t)
{
    readout_ = false;
    pressing_ = false;
    // A second click on the selected band without movement deselects it, so the band button shows
    // "All" again.
    if (reclick_ && !moved_) {
        selected_band_ = -1;
        reclick_ = false;
    }
    if (selected_band_ < 0)
        buttons_[kEqBandButton].caption = QStringLiteral("All");
}

void EqModel::drag_gain(int32_t x, int32_t y, std::vector<row_edit_s>& edits)
{
    band_s& b = bands_[static_cast<size_t>(selected_band_)];
    // The cursor column is limited first to the band's frequency columns, then to the plot.
    int32_t c = x;
    if (c < b.min_freq_col)
        c = b.min_freq_col;
    else if (c > b.max_freq_col)
        c = b.max_freq_col;
    // A limit outside the axis holds the centre at the axis's end.
    c = std::clamp(c, 0, plot_w - 1);
    b.freq = static_cast<float>(columns_[static_cast<size_t>(c)].freq);
    b.freq_col = c;
    // The offset taken at the press is added back before the row is turned into dB.
    const float g = static_cast<float>(mid_y - (y + drag_offset_)) / db_scale;
    b.gain = limit(g, b.min_gain, b.max_gain);
    recalc_band(selected_band_);
    // The frequency edit is appended before the gain edit.
    send_row(edits, b.freq_row, b.freq);
    send_row(edits, b.gain_row, b.gain);
}

void EqModel::drag_bandwidth(int32_t x, std::vector<row_edit_s>& edits)
{
    band_s& b = bands_[static_cast<size_t>(selected_band_)];
    const int32_t c = centre_column(selected_band_);
    // The span counts columns from the centre to the cursor, both included. Example: centre 200
    // with the left marker at 180 gives 21 columns, which is divided by cols_per_octave to give
    // octaves.
    const int32_t span = hit_kind_ == kEqLeftBandwidthMarker ? c - x + 1 : x - c + 1;
    const float w = static_cast<float>(span) / static_cast<float>(cols_per_octave);
    b.bandwidth = limit(w, b.min_bandwidth, b.max_bandwidth);
    recalc_band(selected_band_);
    send_row(edits, b.bandwidth_row, b.bandwidth);
}

void EqModel::click_button(int i, std::vector<row_edit_s>& edits)
{
    eq_button_s& button = buttons_[static_cast<size_t>(i)];
    // The pressed state flips before the action, so toggle_show and toggle_bypass read the new
    // state. The band button does not toggle.
    if (button.toggles)
        button.pressed = !button.pressed;
    switch (i) {
    case kEqBandButton:
        next_band();
        break;
    case kEqShowButton:
        toggle_show();
        break;
    case kEqBypassButton:
        toggle_bypass(edits);
        break;
    default:
        break;
    }
}

void EqModel::next_band()
{
    // Selection moves to the band after the selected one's index, or to band 0 when none is
    // selected. Example with 3 bands: from band 2, n = 3 wraps to "All" (-1).
    const int n = selected_band_ >= 0 ? band(selected_band_).index + 1 : 0;
    if (n >= band_count_) {
        selected_band_ = -1;
        buttons_[kEqBandButton].caption = QStringLiteral("All");
    } else {
        selected_band_ = n;
        buttons_[kEqBandButton].caption = QString::number(n + 1);
    }
    update_buttons();
}

void EqModel::toggle_show()
{
    // A selected band flips its own flag. Otherwise every band takes the show button's new state.
    if (selected_band_ >= 0) {
        band_s& b = bands_[static_cast<size_t>(selected_band_)];
        b.show = !b.show;
        return;
    }
    for (int b = 0; b < band_count_; ++b)
        bands_[static_cast<size_t>(b)].show = buttons_[kEqShowButton].pressed;
}

void EqModel::toggle_bypass(std::vector<row_edit_s>& edits)
{
    // click_button has already flipped the pressed state, so this is the new state.
    const bool on = buttons_[kEqBypassButton].pressed;
    if (selected_band_ >= 0) {
        band_s& b = bands_[static_cast<size_t>(selected_band_)];
        b.bypass = on;
        recalc_band(selected_band_);
        send_row(edits, b.bypass_row, on ? 1.0f : 0.0f);
        return;
    }
    bypass_all_ = on;
    // Bypassing all calls recalc_all with skip set, which leaves every response and every column
    // sum at zero.
    recalc_all(bypass_all_);
    send_row(edits, bypass_all_row_, on ? 1.0f : 0.0f);
}
