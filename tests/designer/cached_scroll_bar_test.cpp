// The panel windows' scroll bar draws what a plain scroll bar draws, in every state it is
// shown in, and asks the style again only when something it shows changed.
#include "designer/cached_scroll_bar.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// One state in which a scroll bar is drawn: its orientation, widget size, range, page step, value
// and enabled flag.
struct bar_case_s {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int minimum, maximum, page, value;
    bool enabled;
};

// The cases cover the top, middle and end of a vertical range, a horizontal bar both enabled and
// disabled, and a short bar whose range is 0..3 with a page of 1.
const bar_case_s kBarCases[] = {
    {"vertical, top", Qt::Vertical, {16, 680}, 0, 1320, 680, 0, true},
    {"vertical, middle", Qt::Vertical, {16, 680}, 0, 1320, 680, 700, true},
    {"vertical, end", Qt::Vertical, {16, 680}, 0, 1320, 680, 1320, true},
    {"horizontal, middle", Qt::Horizontal, {792, 16}, 0, 1708, 792, 400, true},
    {"horizontal, disabled", Qt::Horizontal, {792, 16}, 0, 1708, 792, 400, false},
    {"short range", Qt::Vertical, {16, 120}, 0, 3, 1, 2, true},
};

// Applies a case to a plain QScrollBar and to the CachedScrollBar in the same order, so both show
// the same state.
template <class Bar>
void set_up(Bar& bar, const bar_case_s& c)
{
    bar.resize(c.size);
    bar.setRange(c.minimum, c.maximum);
    bar.setPageStep(c.page);
    bar.setValue(c.value);
    bar.setEnabled(c.enabled);
}

// Both grabs are converted to ARGB32, so the images compare pixel by pixel in one format.
QImage painted(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

} // namespace

TEST(CachedScrollBar, PaintsWhatAPlainScrollBarPaints)
{
    for (const bar_case_s& c : kBarCases) {
        QScrollBar plain(c.orientation);
        CachedScrollBar cached(c.orientation);
        set_up(plain, c);
        set_up(cached, c);
        // The first painting fills the cached bar's pixmap; the next line paints from it.
        EXPECT_EQ(painted(cached), painted(plain)) << c.name;
        // Drawn again from its pixmap: the same picture.
        EXPECT_EQ(painted(cached), painted(plain)) << c.name << ", second painting";
    }
}

TEST(CachedScrollBar, AsksTheStyleOnlyWhenWhatItShowsChanged)
{
    CachedScrollBar bar(Qt::Vertical);
    set_up(bar, kBarCases[1]);
    const QImage first = painted(bar);
    // Later counts are measured from this baseline, taken after the first painting.
    const int paintings = bar.style_paintings();
    EXPECT_EQ(painted(bar), first);
    EXPECT_EQ(bar.style_paintings(), paintings) << "nothing changed";

    // Changing the value costs exactly one more style painting.
    bar.setValue(100);
    const QImage moved = painted(bar);
    EXPECT_NE(moved, first) << "the new value is shown";
    EXPECT_EQ(bar.style_paintings(), paintings + 1);

    // A resize is one more change, and the new picture has the new size.
    bar.resize(16, 400);
    EXPECT_EQ(painted(bar).size(), QSize(16, 400));
    EXPECT_EQ(bar.style_paintings(), paintings + 2);

    // After disabling, the cached bar is compared with a plain bar brought to the same value, size
    // and state.
    bar.setEnabled(false);
    QScrollBar plain(Qt::Vertical);
    set_up(plain, kBarCases[1]);
    plain.setValue(100);
    plain.resize(16, 400);
    plain.setEnabled(false);
    EXPECT_EQ(painted(bar), painted(plain)) << "disabled";
}
