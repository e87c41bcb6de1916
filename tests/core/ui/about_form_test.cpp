// The About window's version label.
#include "core/ui/about_form.h"

#include <gtest/gtest.h>

TEST(AboutVersionLabel, ShowsTheVersionWithoutItsLastField)
{
    struct Case {
        const char* version;
        const char* label;
    };
    const Case cases[] = {
        {"1.9.1.318", "v1.9.1"},
        {"1.318.1.318", "v1.318.1"}, // the last field also appears earlier
        {"1.9.1.9", "v1.9.1"},
        {"318.0.0.318", "v318.0.0"},
        {"2.0.0.7", "v2.0.0"},
        {"10.20", "v10"},
        {"7", "v7"},
        {"", "v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(about_version_label(QString::fromLatin1(c.version)), QLatin1String(c.label)) << c.version;
}
