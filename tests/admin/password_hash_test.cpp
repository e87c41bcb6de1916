// Password fields: empty, clear text of an older installation, salted hash.
#include "admin/password_hash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, FieldsMatchTheirPasswordOnly)
{
    // One hash serves every hashed case. Each call draws a new salt (checked in the next test), so
    // the field is made once and reused.
    const QByteArray hashed = hash_password(QStringLiteral("Open Sesame"));
    // Each case pairs a stored field with typed text. The 8-bit case stores é as one byte while
    // the typed text decodes it from UTF-8, so clear-text fields are compared as 8-bit text. The
    // last case shows that a hashed field is never compared as clear text.
    const struct {
        const char* name;
        QByteArray field;
        QString typed;
        bool matches;
    } cases[] = {
        {"empty field, empty text", "", "", true},
        {"empty field, some text", "", "x", false},
        {"clear text, same", "57rovkal29", "57rovkal29", true},
        {"clear text, other case", "57rovkal29", "57ROVKAL29", false},
        {"clear text, empty typed", "57rovkal29", "", false},
        {"clear 8-bit text", "caf\xe9", QString::fromUtf8("caf\xc3\xa9"), true},
        {"hash, same", hashed, "Open Sesame", true},
        {"hash, trailing blank", hashed, "Open Sesame ", false},
        {"hash, empty typed", hashed, "", false},
        {"hash text typed as clear text", hashed, QString::fromLatin1(hashed), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password_matches(c.field, c.typed), c.matches) << c.name;
}

TEST(PasswordHash, HashesAreSaltedAndMarked)
{
    // A space never occurs in the hash's alphabet, so finding the text would mean it was kept.
    const QByteArray a = hash_password(QStringLiteral("my pw"));
    const QByteArray b = hash_password(QStringLiteral("my pw"));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(a.startsWith("$pbkdf2-sha256$60000$"));
    EXPECT_TRUE(is_hashed_password(a));
    EXPECT_FALSE(a.contains("my pw"));
    QString why;
    EXPECT_TRUE(password_field_valid(a, &why)) << why.toStdString();
    // An empty password gives an empty field, which agrees with the first table case: an empty
    // field accepts only empty text.
    EXPECT_TRUE(hash_password(QString()).isEmpty()) << "an empty password stays empty";
}

TEST(PasswordHash, SavingHashesClearTextOnly)
{
    const QByteArray hashed = hash_password(QStringLiteral("x"));
    // Saving leaves hashed and empty fields as they are and rewrites only clear text. The
    // rewritten field must still accept the old password.
    EXPECT_EQ(password_field_for_saving(hashed), hashed);
    EXPECT_EQ(password_field_for_saving(QByteArray()), QByteArray());
    const QByteArray rewritten = password_field_for_saving("legacy");
    EXPECT_TRUE(is_hashed_password(rewritten));
    EXPECT_TRUE(password_matches(rewritten, QStringLiteral("legacy")));
}
