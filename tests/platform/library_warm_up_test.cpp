// The library warm-ups of the program's entry: each joins its thread when destroyed, also
// when destroyed before the thread ran, and the libraries answer the main thread afterwards
// as they do without a warm-up.
#include "platform/library_warm_up.h"

#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <gtest/gtest.h>

TEST(LibraryWarmUp, DestroyedAtOnceOrAfterItsWorkTheLibrariesStillAnswer)
{
    for (int i = 0; i < 20; ++i) {
        const auto fonts = platform::LibraryWarmUp::font_config();
        const auto formats = platform::LibraryWarmUp::picture_formats();
    }
    {
        const auto fonts = platform::LibraryWarmUp::font_config();
        const auto formats = platform::LibraryWarmUp::picture_formats();
        // The main thread asks while the warm-ups may still be reading.
        EXPECT_GT(QFontMetrics(QFont()).height(), 0);
        EXPECT_TRUE(QImageReader::supportedImageFormats().contains("bmp"));
    }
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("ico"));
    EXPECT_GT(QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Corvanix")), 0);
}
