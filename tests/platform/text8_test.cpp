// 8-bit texts: which typed characters an 8-bit field refuses, the message naming them, and
// how our own text files are read (UTF-8, else Windows-ANSI).
#include "platform/text8.h"

#include <gtest/gtest.h>

TEST(Text8, CharactersAnEightBitFieldCannotHold)
{
    const struct {
        QString typed;
        QString refused;
    } cases[] = {
        {QStringLiteral("Präsentation ÿ"), QString()},
        {QStringLiteral("Пётр"), QStringLiteral("Пётр")},
        {QStringLiteral("Zone €"), QStringLiteral("€")},
        {QStringLiteral("音量音"), QStringLiteral("音量")},
        {QStringLiteral("Tytuł ł"), QStringLiteral("ł")},
        {QStringLiteral("a😀b"), QStringLiteral("😀")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::chars_outside_8bit(c.typed), c.refused) << c.typed.toStdString();
        if (c.refused.isEmpty())
            EXPECT_EQ(platform::from_8bit(platform::to_8bit(c.typed)), c.typed);
    }
    EXPECT_EQ(platform::not_storable_message(QStringLiteral("The group name"), QStringLiteral("€😀")),
              QStringLiteral("The group name cannot hold these characters: \"€\", \"😀\". Please type it without them."));
}

TEST(Text8, OwnTextFilesAreUtf8OrElseWindowsAnsi)
{
    EXPECT_TRUE(platform::is_valid_utf8("Tytu\xC5\x82"));
    EXPECT_FALSE(platform::is_valid_utf8("Caf\xE9"));
    EXPECT_EQ(QString::fromUtf8(platform::utf8_from_text_file("Tytu\xC5\x82")), QStringLiteral("Tytuł"));
    EXPECT_EQ(QString::fromUtf8(platform::utf8_from_text_file("Caf\xE9 \x80 \x9F \x81")),
              QStringLiteral("Café € Ÿ \u0081"));
}
