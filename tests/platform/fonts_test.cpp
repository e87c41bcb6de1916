// The stand-ins of the designed fonts: one installed family per designed family, sized in
// pixels at the design's 96 pixels per inch.
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

TEST(Fonts, DesignedFontsGetAnInstalledFamilyAtTheDesignedPixelSize)
{
    struct row_s {
        const char* family;
        int points;
        int pixels;
    };
    const row_s rows[] = {{"MS Sans Serif", 8, 11}, {"Arial", 6, 8}, {"Arial", 8, 11}, {"ms sans serif", 10, 13}};
    for (const row_s& r : rows) {
        const QFont f = platform::designed_font(QString::fromLatin1(r.family), r.points);
        EXPECT_EQ(f.pixelSize(), r.pixels) << r.family << " " << r.points;
        EXPECT_TRUE(QFontDatabase::families().contains(f.family())) << f.family().toStdString();
        EXPECT_EQ(QFontInfo(f).family(), f.family()) << "the font found is the family chosen";
    }
    // An unknown family is the stand-in of "MS Sans Serif"; the choice is the same every time.
    EXPECT_EQ(platform::stand_in_family(QStringLiteral("No Such Face")),
              platform::stand_in_family(QStringLiteral("MS Sans Serif")));
    EXPECT_EQ(platform::points_to_pixels(0), 0);
    EXPECT_EQ(platform::designed_font(QStringLiteral("Arial"), 0).pixelSize(), 1);
}
