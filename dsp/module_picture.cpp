/*
 * Lays out a placed module's picture: the title is split into lines and an instance line is added,
 * then the size comes from the widest line and the pin rows, and last the pin rectangles are
 * placed along both sides from x, y and width.
 */
#include "dsp/module_picture.h"

#include "dsp/dsp_design.h"

#include <algorithm>

namespace {

// Row of the last listed pin on each side (the count is clamped to kMaxPins); 0 when the module
// has no pins.
int last_pin_row(const dsp_node_s& m)
{
    int last = 0;
    if (m.input_count > 0)
        last = std::max<int>(last, m.inputs[static_cast<size_t>(std::min<int>(m.input_count, kMaxPins) - 1)].row);
    if (m.output_count > 0)
        last = std::max<int>(last, m.outputs[static_cast<size_t>(std::min<int>(m.output_count, kMaxPins) - 1)].row);
    return last;
}

} // namespace

void place_module_pins(dsp_node_s& m)
{
    // Every one of the kMaxPins places is set, used or not: inputs on a kPinStrip-wide strip at
    // the left edge, outputs at the right edge, each row kPinPitch tall.
    for (int r = 0; r < kMaxPins; ++r) {
        auto& in = m.input_place(r);
        in.left = m.x;
        in.top = m.y + r * kPinPitch;
        in.right = m.x + kPinStrip;
        in.bottom = m.y + r * kPinPitch + kPinPitch;
        auto& out = m.output_place(r);
        out.left = m.x + m.width - kPinStrip;
        out.top = m.y + r * kPinPitch;
        out.right = m.x + m.width;
        out.bottom = m.y + r * kPinPitch + kPinPitch;
    }
}

void layout_module_picture(dsp_node_s& m, const QByteArray& title, int32_t min_height, const title_measure& measure)
{
    m.title_lines = title.split('*');
    m.title_lines.append("(" + QByteArray::number(m.instance() + 1) + ")");
    int widest = 0;
    for (const auto& l : m.title_lines)
        widest = std::max(widest, measure ? measure(l) : 0);
    const int line_count = static_cast<int>(m.title_lines.size());
    // For example, three title lines need 3 * 13 + 10 = 49 pixels.
    m.height = std::max({last_pin_row(m) * kPinPitch + kPinPitch, static_cast<int>(min_height),
                         line_count * kTitleLinePitch + 10});
    m.width = widest + kTitleMargin;
    place_module_pins(m);
}
