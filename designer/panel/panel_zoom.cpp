/*
 * Computes one zoom step for the picture that has the resize handles, and converts between width
 * ratios and the size combo's percentage texts. zoom_step first checks that the target's width
 * sits on a step of the loaded width, and otherwise falls back to the loaded size. Magnify and
 * reduce move the right and bottom sides by the whole loaded size or by a quarter of it.
 * finish_ratio_step then takes the new size and combo text from the width ratio.
 */
#include "designer/panel/panel_zoom.h"

namespace {

bool at_zoom_step(int w, int w0)
{
    // q truncates: a loaded width of 100 gives steps 25, 50, 75, 100, 200, 300 and 400, and a
    // width of 10 gives 4, 6, 8, 10, 20, 30 and 40.
    const int q = w0 / 4;
    return w == w0 || w == w0 - 3 * q || w == w0 - 2 * q || w == w0 - q || w == 2 * w0 || w == 3 * w0 ||
           w == 4 * w0;
}

QSize size_of(const rect_s& r) { return {r.right - r.left, r.bottom - r.top}; }

// After a magnify or reduce step: the ratio to the loaded width decides the combo; a ratio out
// of 0.05 .. 4 ends the zoom without stretching.
void finish_ratio_step(zoom_step_s& s, int w0)
{
    s.size = size_of(s.target);
    const float r = static_cast<float>(s.size.width()) / static_cast<float>(w0);
    // A width of 75 against 100 gives 0.75, so the combo shows "75%".
    if (r < 0.05f || r > 4.0f) {
        s.ended = true;
        return;
    }
    s.combo = percent(r);
    s.stretch = true;
}

} // namespace

std::optional<QString> percent(float r)
{
    const char* text = nullptr;
    // Compared as the 32-bit ratio it is, so that a ratio of exactly 0.6 is "50%".
    if (r > 0 && r <= 0.26f)
        text = "25%";
    else if (r > 0.26f && r <= 0.6f)
        text = "50%";
    else if (r > 0.6f && r < 1)
        text = "75%";
    else if (r == 1)
        text = "100%";
    else if (r > 1 && r <= 2)
        text = "200%";
    else if (r > 2 && r <= 3)
        text = "300%";
    else if (r > 3 && r <= 4)
        text = "400%";
    if (!text)
        return std::nullopt;
    return QString::fromLatin1(text);
}

std::optional<float> zoom_factor_of(const QString& item)
{
    if (!item.endsWith(QLatin1Char('%')))
        return std::nullopt;
    bool ok = false;
    // "200%" parses as 200 and yields 2.0, while "0%", "-5%" and "x%" give nothing.
    const int n = item.left(item.size() - 1).toInt(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return static_cast<float>(n) * 0.01f;
}

zoom_step_s zoom_step(zoom_action action, float factor, QSize loaded, const rect_s& target, const rect_s& visible)
{
    zoom_step_s s;
    s.target = target;
    s.action = action;
    const int w0 = loaded.width(), h0 = loaded.height();
    if (w0 <= 0 || h0 <= 0)
        return s;
    const int q = w0 / 4, qh = h0 / 4;
    const int w = target.right - target.left, h = target.bottom - target.top;
    // A width left between steps, for example by a handle drag, resets the picture to its loaded
    // size.
    if (!at_zoom_step(w, w0))
        s.action = zoom_action::loaded_size;

    switch (s.action) {
    case zoom_action::percentage: {
        const int nw = static_cast<int>(static_cast<float>(w0) * factor);
        const int nh = static_cast<int>(static_cast<float>(h0) * factor);
        s.target.right = s.target.left + nw;
        s.target.bottom = s.target.top + nh;
        s.size = {nw, nh};
        s.stretch = true;
        break;
    }
    case zoom_action::reduce:
        // With a loaded width of 100 (q = 25), a width of 25 is the smallest step, so reducing
        // ends there.
        if (q + 1 >= w) {
            s.ended = true;
            return s;
        }
        // Above the loaded size a whole loaded size comes off, and at or below it a quarter: with
        // a loaded width of 100, 200 goes to 100 and 100 goes to 75.
        if (w > w0 || h > h0) {
            s.target.right -= w0;
            s.target.bottom -= h0;
        }
        if (w <= w0 || h <= h0) {
            s.target.right -= q;
            s.target.bottom -= qh;
        }
        finish_ratio_step(s, w0);
        break;
    case zoom_action::magnify:
        if (4 * w0 <= w) {
            s.ended = true;
            return s;
        }
        // This mirrors reduce: 75 goes to 100, 100 goes to 200, and 400 ends the zoom.
        if (w >= w0 || h >= h0) {
            s.target.right += w0;
            s.target.bottom += h0;
        }
        if (w < w0 || h < h0) {
            s.target.right += q;
            s.target.bottom += qh;
        }
        finish_ratio_step(s, w0);
        break;
    case zoom_action::full_window:
        // The combo text is left as it was here.
        s.target = visible;
        s.size = size_of(visible);
        s.stretch = true;
        break;
    case zoom_action::loaded_size:
        s.target = {target.left, target.top, target.left + w0, target.top + h0};
        s.size = loaded;
        s.combo = QStringLiteral("100%");
        s.stretch = true;
        break;
    }
    return s;
}
