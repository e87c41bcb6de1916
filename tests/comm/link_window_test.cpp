// The link window as a view of the link object: its frame log bitmap and its lamps.
#include "comm/link_session.h"
#include "comm/ui/com_form.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {
// Fixture holding a link and a window built on it, with helpers that read the window's frame log
// bitmap pixel by pixel.
class LinkWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.clock().set_manual(true);
        // The bitmap takes its width from this size, so the later checks expect 720.
        window.resize(720, 700);
        // Frame logging must be on, or log_line draws nothing, as the end of the first test shows.
        link.diagnostics().set_frame_log_on(true);
    }
    // The marker column beside a row is black.
    bool marker(int row) const
    {
        // Samples the middle of the marker column 7 pixels into the row; with 15-pixel rows, row 2
        // is read at y = 2*15+7 = 37.
        return QColor(window.frame_log_bitmap().pixel(kFrameLogMarkerWidth / 2, row * kFrameLogRowHeight + 7)) == Qt::black;
    }
    // Something other than white right of the marker column in a row.
    bool text_in(int row) const
    {
        const QImage& b = window.frame_log_bitmap();
        // Walks the row's whole pixel band from the marker column's right edge to the bitmap's
        // edge, and returns at the first pixel that is not white.
        for (int y = row * kFrameLogRowHeight; y < (row + 1) * kFrameLogRowHeight; ++y)
            for (int x = kFrameLogMarkerWidth; x < b.width(); ++x)
                if (QColor(b.pixel(x, y)) != Qt::white)
                    return true;
        return false;
    }
    bool all_white() const
    {
        const QImage& b = window.frame_log_bitmap();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (QColor(b.pixel(x, y)) != Qt::white)
                    return false;
        return true;
    }
    LinkSession link;
    TCOM_Form window{link};
};
} // namespace

TEST_F(LinkWindow, FrameLogRowsFifteenPixelsApartMarkerBesideTheNewestWrapAfterSixteen)
{
    for (int i = 0; i < 3; ++i)
        link.diagnostics().log_line(QStringLiteral("MCU=>05 00 @C0 00 00 85  CHS OK %1").arg(i));
    EXPECT_EQ(window.frame_log_bitmap().height(), kFrameLogHeight);
    EXPECT_EQ(window.frame_log_bitmap().width(), 720) << "as wide as the window";
    // frame_log_row is the row the next line will go to, so it reads 3 after three lines.
    EXPECT_EQ(window.frame_log_row, 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(text_in(row)) << row;
    EXPECT_FALSE(text_in(3));
    EXPECT_TRUE(marker(2));
    EXPECT_FALSE(marker(1)) << "only the newest row is marked";

    for (int i = 3; i < kFrameLogRows; ++i)
        link.diagnostics().log_line(QStringLiteral("line %1").arg(i));
    // Sixteen lines fill rows 0 to 15, so the index wraps to 0 while the marker stays on row 15.
    EXPECT_EQ(window.frame_log_row, 0) << "back to 0 after 15";
    EXPECT_TRUE(marker(15));
    link.diagnostics().log_line(QStringLiteral("seventeenth"));
    EXPECT_EQ(window.frame_log_row, 1);
    EXPECT_TRUE(marker(0));
    EXPECT_FALSE(marker(15));
    // The stored lines keep all 17, although the bitmap only has room for 16 rows.
    EXPECT_EQ(link.diagnostics().frame_log_lines().size(), 17) << "every line stays for SAVE CMD";

    // Logging off: nothing is drawn.
    link.diagnostics().set_frame_log_on(false);
    link.diagnostics().log_line(QStringLiteral("not logged"));
    // With logging off, neither the row index nor the stored lines change.
    EXPECT_EQ(window.frame_log_row, 1);
    EXPECT_EQ(link.diagnostics().frame_log_lines().size(), 17);

    // The return to off line starts again at row 0 on a white bitmap.
    link.reset_off_line();
    EXPECT_EQ(window.frame_log_row, 0);
    EXPECT_EQ(window.frame_log_bitmap().width(), 720);
    EXPECT_TRUE(all_white());
}

TEST_F(LinkWindow, LampsFollowTheLink)
{
    link.send_configuration(); // no design: nothing
    EXPECT_FALSE(window.DSP_CFGLed->lit());
    link.sync().request_dsp_table_upload();
    // Asking for an upload sets the upload lamp's type to 1, but the lamp lights only once the
    // reply frame below is dispatched.
    EXPECT_EQ(window.DSP_UPLed->type(), 1);
    link.rs232_dispatch(QByteArray::fromHex("07 05 e1 02 00 00 04 00").left(8));
    EXPECT_TRUE(window.DSP_UPLed->lit()) << "a DSP table upload begins";
    link.reset_off_line();
    EXPECT_FALSE(window.On_LineLed->lit());
}
