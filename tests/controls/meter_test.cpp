// The level meter as a real widget: lit and unlit parts, labels and zero mark of the module
// meter, the mirror meter's frame, signs and orientation.
#include "control_test_support.h"

#include "controls/ledbar.h"

#include <QMenu>

using namespace ctltest;

namespace {

class meter_test : public control_test {
protected:
    // Rows [top, bottom) of column x of the grabbed meter equal the same rows of `bitmap`.
    static bool column_matches(const QImage& img, const QImage& bitmap, int x, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            if (img.pixel(x, y) != (bitmap.pixel(x, y) | 0xFF000000u)) return false;
        return true;
    }
    static bool row_matches(const QImage& img, const QImage& bitmap, int y, int left, int right,
                            int dx = 0)
    {
        for (int x = left; x < right; ++x)
            if (img.pixel(x, y) != (bitmap.pixel(x - dx, y) | 0xFF000000u)) return false;
        return true;
    }
};

} // namespace

TEST_F(meter_test, class_name_size_and_popup)
{
    TLedBar m;
    EXPECT_STREQ(m.metaObject()->className(), "TLedBar");
    EXPECT_EQ(m.size(), QSize(40, 100));
    EXPECT_FLOAT_EQ(m.MaxValue(), 100.0f);
    QStringList captions;
    for (QAction* a : m.popup_menu()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Copy", "Delete", "Vertical", "Horizontal"}));
    m.SetOrientation(TLedBar::Horizontal);   // not a mirror: nothing
    EXPECT_EQ(m.size(), QSize(40, 100));
    EXPECT_EQ(m.Orientation(), TLedBar::Vertical);
}

TEST_F(meter_test, lit_part_follows_the_reading)
{
    const QImage& lit = control_bitmap(bmp_meter_lit_v);
    const QImage& back = control_bitmap(bmp_meter_back_v);
    TLedBar m;
    m.SetMinValue(-40.0f);
    m.SetMaxValue(0.0f);
    EXPECT_FLOAT_EQ(m.scale(), 2.5f);
    struct row_s {
        float value;
        int lit_from;   // first lit row
    };
    const row_s rows[] = {{-20.0f, 50}, {10.0f, 0}, {-60.0f, 100}, {-40.0f, 100}, {0.0f, 0},
                          {-30.0f, 75}};
    for (const row_s& r : rows) {
        m.SetPosition(r.value);
        const QImage img = grab(&m);
        EXPECT_TRUE(column_matches(img, lit, 5, r.lit_from, 100)) << r.value;
        EXPECT_TRUE(column_matches(img, back, 5, 0, r.lit_from)) << r.value;
    }
    EXPECT_FLOAT_EQ(m.Position(), -30.0f);
    m.SetPosition(99.0f);
    EXPECT_FLOAT_EQ(m.Position(), 0.0f);
    m.SetPosition(-99.0f);
    EXPECT_FLOAT_EQ(m.Position(), -40.0f);

    // Limits left at their initial values still light the bar (100 pixels for 0..100).
    TLedBar plain;
    plain.SetPosition(50.0f);
    const QImage img = grab(&plain);
    EXPECT_TRUE(column_matches(img, lit, 5, 50, 100));
    EXPECT_TRUE(column_matches(img, back, 5, 0, 50));
    // ... but draw no labels: the label area stays button face.
    EXPECT_EQ(count_dark(img, QRect(12, 0, 28, 100)), 0);
}

TEST_F(meter_test, module_meter_labels_and_zero_mark)
{
    const QColor red(255, 0, 0);
    struct row_s {
        float min, max;
        bool zero_mark;
        int mark_y;   // -1: no mark
    };
    const row_s rows[] = {{-40.0f, 0.0f, false, -1},
                          {-20.0f, 20.0f, true, 50},
                          {-20.0f, 20.0f, false, -1},
                          {-60.0f, 40.0f, true, 40},
                          {5.0f, 5000.0f, true, -1}};
    for (const row_s& r : rows) {
        TLedBar m;
        m.unit_text = "dB";
        m.zero_mark = r.zero_mark ? "1" : "0";
        m.SetMinValue(r.min);
        m.SetMaxValue(r.max);
        m.SetPosition(r.min);
        const QImage img = grab(&m);
        EXPECT_GT(count_dark(img, QRect(12, 0, 20, 11)), 3) << "max label " << r.max;
        EXPECT_GT(count_dark(img, QRect(12, 88, 24, 12)), 3) << "min label " << r.min;
        EXPECT_GT(count_dark(img, QRect(20, 40, 20, 14)), 3) << "unit";
        if (r.mark_y >= 0) {
            EXPECT_EQ(px(img, 13, r.mark_y), red);
            EXPECT_EQ(px(img, 15, r.mark_y - 2), red);
            EXPECT_EQ(px(img, 15, r.mark_y + 2), red);
        } else {
            EXPECT_EQ(count_colour(img, QRect(11, 0, 6, 100), red), 0);
        }
    }
}

TEST_F(meter_test, mirror_meter_frame_orientation_and_signs)
{
    const QColor red(255, 0, 0);
    TLedBar m;
    m.mirror = true;
    m.zero_mark = "1";
    m.SetOrientation(TLedBar::Vertical);
    EXPECT_EQ(m.size(), QSize(24, 102));
    m.SetMaxValue(20.0f);
    m.SetMinValue(-20.0f);
    m.SetPosition(-20.0f);
    QImage img = grab(&m);
    EXPECT_EQ(px(img, 23, 101), QColor(0, 0, 0));   // raised frame: black bottom-right
    EXPECT_EQ(px(img, 23, 50), QColor(0, 0, 0));
    EXPECT_EQ(px(img, 15, 51 - 2), red);          // zero mark at y 51 (102 long)
    EXPECT_GT(count_dark(img, QRect(12, 0, 12, 12)), 1);    // "+"
    EXPECT_GT(count_dark(img, QRect(12, 88, 12, 12)), 0);   // "-"

    m.SetOrientation(TLedBar::Horizontal);
    EXPECT_EQ(m.size(), QSize(102, 24));
    EXPECT_EQ(m.Orientation(), TLedBar::Horizontal);
    m.SetPosition(0.0f);   // half: 51 pixels lit from the left
    img = grab(&m);
    const QImage& lit = control_bitmap(bmp_meter_lit_h);
    const QImage& back = control_bitmap(bmp_meter_back_h);
    EXPECT_TRUE(row_matches(img, lit, 5, 0, 51));
    EXPECT_TRUE(row_matches(img, back, 5, 52, 101, 1));   // unlit bar drawn at x 1
    EXPECT_EQ(px(img, 51, 15 - 2), red);                  // zero mark pointing up at x 51
    EXPECT_EQ(px(img, 101, 23), QColor(0, 0, 0));
    m.SetPosition(50.0f);
    EXPECT_TRUE(row_matches(grab(&m), lit, 5, 0, 102));
    m.SetPosition(-50.0f);
    EXPECT_TRUE(row_matches(grab(&m), back, 5, 1, 102, 1));
}

// Meters are reported many times a second: a reading that lights as much as the picture shows
// makes no new picture; another length, or new limits, do.
TEST_F(meter_test, same_lit_length_keeps_the_picture)
{
    TLedBar m;
    m.SetMinValue(-40.0f);
    m.SetMaxValue(0.0f);
    m.SetPosition(5.0f);
    const qint64 full = m.current_bitmap().cacheKey();
    m.SetPosition(20.0f); // above the top as well
    EXPECT_EQ(m.current_bitmap().cacheKey(), full);
    EXPECT_FLOAT_EQ(m.Position(), 0.0f) << "the reading is kept";
    m.SetPosition(-20.0f);
    EXPECT_NE(m.current_bitmap().cacheKey(), full);
    const qint64 half = m.current_bitmap().cacheKey();
    m.SetMaxValue(40.0f); // new limits: the same reading is drawn again
    m.SetPosition(-20.0f);
    EXPECT_NE(m.current_bitmap().cacheKey(), half);
}
