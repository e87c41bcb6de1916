/*
 * Decides what a Paste into a panel window makes of clipboard entries. Only the listed class names
 * become mirrors, and plan_paste gives each one a position stepped from the insert point.
 * keep_paste_inside then corrects those positions once the window knows each control's size.
 * paste_operable and orientation_of_item answer per-control questions after the paste, from the
 * class name, the mode, the row channel or a menu item's name.
 */
#include "designer/panel/panel_mirrors.h"

#include <algorithm>

namespace {
// These names are compared exactly, case included; is_mirror_class and paste_operable both depend
// on this list.
const char* const kMirrorClasses[] = {"TEQGrp_Btn", "TGrp_Btn",   "TORVComboBox",  "TOrv_radio", "TBMPKnob",
                                      "TLedBar",    "TBrix_imled", "TSCheckButton", "TDovirivBar"};
} // namespace

bool is_mirror_class(const QByteArray& class_name)
{
    return std::any_of(std::begin(kMirrorClasses), std::end(kMirrorClasses),
                       [&](const char* c) { return class_name == c; });
}

std::vector<paste_placement_s> plan_paste(QPoint insert, const std::vector<panel_clip_entry_s>& clipboard,
                                          QSize window, QSize meter_size)
{
    std::vector<paste_placement_s> out;
    for (size_t i = 0; i < clipboard.size(); ++i) {
        const panel_clip_entry_s& e = clipboard[i];
        if (!is_mirror_class(e.class_name))
            continue;
        paste_placement_s p;
        // The index counts skipped entries too, so the steps leave gaps where non-mirror entries
        // sat: entries 0 and 2 land at insert x + 0 and x + 40.
        p.index = static_cast<int>(i);
        p.row = e.row;
        p.class_name = e.class_name;
        p.at = {insert.x() + kPasteStep * p.index, insert.y()};
        if (!window.isEmpty() && e.class_name == "TLedBar") {
            // Example: meter height 100, insert y 450 and window height 500 give 100 + 450 + 5 >=
            // 500, so dy = 60; the meter's top goes to 390 and its bottom ends 10 short of the
            // window's edge.
            const int dy = meter_size.height() + insert.y() + 5 >= window.height()
                               ? meter_size.height() + insert.y() + 10 - window.height()
                               : 0;
            // Horizontally the meter is pulled back only as far as needed to end at the window's
            // right side.
            const int dx = std::max(0, meter_size.width() + insert.x() - window.width());
            p.at = {insert.x() - dx, insert.y() - dy};
            p.stepped = false;
        }
        out.push_back(p);
    }
    return out;
}

void keep_paste_inside(std::vector<pasted_control_s>& pasted, QPoint insert, QSize window)
{
    // Pulled back so that [at, at + size] ends inside [0, side], never before the window's start.
    const auto inside = [](int at, int size, int side) { return std::max(std::min(at, side - size), std::min(at, 0)); };
    int shift = 0;      // how far the stepped controls of this row are moved left
    int row_top = insert.y();
    int row_height = 0; // of the row's tallest control so far
    bool row_started = false;
    // Only stepped controls wrap to a new row. An unstepped meter keeps its place and adds nothing
    // to the row height, but it still goes through the final pull-back.
    for (pasted_control_s& p : pasted) {
        if (p.stepped) {
            // The first stepped control never wraps, so a control wider than the window still
            // starts a row. Example: insert x 0, window width 100 and controls 30 wide at x 0, 20,
            // …, 80: the one at 80 ends at 110, so shift becomes 80 and it moves to x 0 on the
            // next row.
            if (row_started && p.at.x() - shift + p.size.width() > window.width()) {
                shift = p.at.x() - insert.x();
                row_top += row_height;
                row_height = 0;
            }
            // Every stepped control's top is replaced by the row top, so the y it was pasted at is
            // not kept.
            p.at = {p.at.x() - shift, row_top};
            row_height = std::max(row_height, p.size.height());
            row_started = true;
        }
        // Example: at 90 with size 30 in side 100 gives max(70, 0) = 70; at 90 with size 120 gives
        // max(-20, 0) = 0; at -5 stays -5, so nothing is pushed further left or up.
        p.at = {inside(p.at.x(), p.size.width(), window.width()), inside(p.at.y(), p.size.height(), window.height())};
    }
}

std::optional<bool> paste_operable(const QByteArray& class_name, bool control_mode, row_channel channel)
{
    // Meters and lamps are checked first, so they get nothing even though they are mirror classes.
    if (class_name == "TLedBar" || class_name == "TBrix_imled" || !is_mirror_class(class_name))
        return std::nullopt;
    if (!control_mode)
        return false;
    if (class_name == "TBMPKnob" || class_name == "TDovirivBar")
        return channel != row_channel::analog;
    if (class_name == "TSCheckButton")
        return channel != row_channel::ttl_in && channel != row_channel::ttl_out;
    // The remaining mirror classes are operable in control mode whatever the channel.
    return true;
}

std::optional<mirror_orientation> orientation_of_item(const QByteArray& item_name)
{
    // The item name must match exactly, case included; any other text gives nothing.
    if (item_name == kVerticalItemName)
        return mirror_orientation::vertical;
    if (item_name == kHorizontalItemName)
        return mirror_orientation::horizontal;
    return std::nullopt;
}
