// 8-bit texts: Windows-ANSI (code page 1252) both ways, which typed characters an 8-bit field
// refuses, the message naming them, and how our own text files are read (UTF-8, else
// Windows-ANSI).
#include "platform/text8.h"

#include <gtest/gtest.h>

TEST(Text8, CharactersAnEightBitFieldCannotHold)
{
    const struct {
        QString typed;
        QByteArray stored; // the bytes of a text the field holds
        QString refused;
    } cases[] = {
        {QStringLiteral("Präsentation ÿ"), "Pr\xE4sentation \xFF", QString()},
        {QStringLiteral("Zone €"), "Zone \x80", QString()},
        {QStringLiteral("– 5 ‰"), "\x96 5 \x89", QString()},
        {QStringLiteral("Müller–Ost"), "M\xFCller\x96Ost", QString()},
        {QStringLiteral("„Š“ Œ™ ž Ÿ"), "\x84\x8A\x93 \x8C\x99 \x9E \x9F", QString()},
        {QStringLiteral("Пётр"), {}, QStringLiteral("Пётр")},
        {QStringLiteral("音量音"), {}, QStringLiteral("音量")},
        {QStringLiteral("Tytuł ł"), {}, QStringLiteral("ł")},
        {QStringLiteral("a😀b"), {}, QStringLiteral("😀")},
        // C1 controls that code page 1252 gives to other characters have no byte.
        {QStringLiteral("\u0080 \u0096 \u0081"), {}, QStringLiteral("\u0080\u0096")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(platform::chars_outside_8bit(c.typed), c.refused);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(platform::to_8bit(c.typed), c.stored);
            EXPECT_EQ(platform::from_8bit(c.stored), c.typed);
        }
    }
    EXPECT_EQ(platform::not_storable_message(QStringLiteral("The group name"), QStringLiteral("Ω😀")),
              QStringLiteral("The group name cannot hold these characters: \"Ω\", \"😀\". Please type it without them."));
}

// Documents of older installations hold every byte: each shows as its code page 1252
// character (the five undefined ones as U+0081 ...), and goes back as the same byte.
TEST(Text8, EveryByteDecodesToItsWindowsAnsiCharacterAndBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString text = platform::from_8bit(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::to_8bit(text), all);
    EXPECT_TRUE(platform::chars_outside_8bit(text).isEmpty());
    EXPECT_EQ(text.mid(0x80, 32), QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"));
    EXPECT_EQ(text.mid(0x20, 0x5F), QString::fromLatin1(all.mid(0x20, 0x5F)));
    EXPECT_EQ(text.mid(0xA0), QString::fromLatin1(all.mid(0xA0)));
}

TEST(Text8, OwnTextFilesAreUtf8OrElseWindowsAnsi)
{
    EXPECT_TRUE(platform::is_valid_utf8("Tytu\xC5\x82"));
    EXPECT_FALSE(platform::is_valid_utf8("Caf\xE9"));
    EXPECT_EQ(QString::fromUtf8(platform::utf8_from_text_file("Tytu\xC5\x82")), QStringLiteral("Tytuł"));
    EXPECT_EQ(QString::fromUtf8(platform::utf8_from_text_file("Caf\xE9 \x80 \x9F \x81")),
              QStringLiteral("Café € Ÿ \u0081"));
}

// A file name stored as bytes: this program's names are the file system's UTF-8, an older
// installation's are Windows-ANSI.
TEST(Text8, StoredFileNamesShowAsUtf8OrElseWindowsAnsi)
{
    EXPECT_EQ(platform::shown_file_name("Pr\xC3\xA4sentation.orv"), QStringLiteral("Präsentation.orv"));
    EXPECT_EQ(platform::shown_file_name("Pr\xE4sentation \x80.orv"), QStringLiteral("Präsentation €.orv"));
    EXPECT_EQ(platform::shown_file_name("show.orv"), QStringLiteral("show.orv"));
}
