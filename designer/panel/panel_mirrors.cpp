#include "designer/panel/panel_mirrors.h"

#include <algorithm>

namespace {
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
        p.index = static_cast<int>(i);
        p.row = e.row;
        p.class_name = e.class_name;
        p.at = {insert.x() + kPasteStep * p.index, insert.y()};
        if (!window.isEmpty() && e.class_name == "TLedBar") {
            const int dy = meter_size.height() + insert.y() + 5 >= window.height()
                               ? meter_size.height() + insert.y() + 10 - window.height()
                               : 0;
            const int dx = std::max(0, meter_size.width() + insert.x() - window.width());
            p.at = {insert.x() - dx, insert.y() - dy};
        }
        out.push_back(p);
    }
    return out;
}

std::optional<bool> paste_operable(const QByteArray& class_name, bool control_mode, row_channel channel)
{
    if (class_name == "TLedBar" || class_name == "TBrix_imled" || !is_mirror_class(class_name))
        return std::nullopt;
    if (!control_mode)
        return false;
    if (class_name == "TBMPKnob" || class_name == "TDovirivBar")
        return channel != row_channel::analog;
    if (class_name == "TSCheckButton")
        return channel != row_channel::ttl_in && channel != row_channel::ttl_out;
    return true;
}

std::optional<mirror_orientation> orientation_of_item(const QByteArray& item_name)
{
    if (item_name == kVerticalItemName)
        return mirror_orientation::vertical;
    if (item_name == kHorizontalItemName)
        return mirror_orientation::horizontal;
    return std::nullopt;
}
