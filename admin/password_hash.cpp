/*
 * Stores and checks passwords as salted PBKDF2 keys over SHA-256 in a text field: the marker, then
 * the iteration count, base64 salt and base64 key joined by '$'. A field without the marker holds
 * an older plain password, compared as 8-bit text, and password_field_for_saving replaces it with
 * a hash. An empty field means no password. split_hash parses and bounds a stored field before
 * password_matches derives a key with its salt and count and compares the two.
 */
#include "admin/password_hash.h"
#include "platform/text8.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>

namespace {
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr char kSeparator = '$';

struct hash_parts_s {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

QByteArray derive(const QString& typed, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

bool strict_base64(const QByteArray& text, int expected_size, QByteArray& out)
{
    // Refuses characters outside the base64 alphabet and, by the size check, a salt or key of any
    // other length.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expected_size)
        return false;
    out = decoded.decoded;
    return true;
}

// Splits a field behind the marker; false with *reason when any part is malformed.
bool split_hash(const QByteArray& field, hash_parts_s& parts, QString* reason)
{
    // Skips the marker; every caller has checked that the field starts with it.
    const QByteArray body = field.mid(qsizetype(sizeof(kPasswordHashMarker) - 1));
    const QList<QByteArray> pieces = body.split(kSeparator);
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = QString::fromLatin1(why);
        return false;
    };
    // "N$S$K" splits into three pieces; base64 never contains '$', so a well-formed field cannot
    // split into more.
    if (pieces.size() != 3)
        return fail("password hash with a wrong number of parts");
    bool ok = false;
    const int iterations = pieces[0].toInt(&ok);
    // The count must lie between 1 and kPasswordIterations, which bounds the work a stored field
    // can ask for.
    if (!ok || iterations < 1 || iterations > kPasswordIterations)
        return fail("password hash with an unusable iteration count");
    if (!strict_base64(pieces[1], kSaltBytes, parts.salt))
        return fail("password hash with a malformed salt");
    if (!strict_base64(pieces[2], kKeyBytes, parts.key))
        return fail("password hash with a malformed key");
    parts.iterations = iterations;
    return true;
}

// Compares without stopping at the first difference.
bool same_bytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // ORs all byte differences, so the time depends on the length and not on where the bytes first
    // differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

bool is_hashed_password(const QByteArray& field)
{
    return field.startsWith(kPasswordHashMarker);
}

QByteArray hash_password(const QString& typed)
{
    // An empty password is stored as an empty field, which password_matches accepts only for an
    // empty entry.
    if (typed.isEmpty())
        return QByteArray();
    std::array<quint32, kSaltBytes / 4> words{};
    // Four 32-bit words from the system generator give the 16 salt bytes.
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
    return QByteArray(kPasswordHashMarker) + QByteArray::number(kPasswordIterations) + kSeparator + salt.toBase64()
         + kSeparator + derive(typed, salt, kPasswordIterations).toBase64();
}

bool password_field_valid(const QByteArray& field, QString* reason)
{
    // Older plain fields are accepted; only marked fields are parsed.
    if (!is_hashed_password(field))
        return true;
    hash_parts_s parts;
    return split_hash(field, parts, reason);
}

bool password_matches(const QByteArray& field, const QString& typed)
{
    if (field.isEmpty())
        return typed.isEmpty();
    if (!is_hashed_password(field))
        return platform::from_8bit(field) == typed;
    hash_parts_s parts;
    if (!split_hash(field, parts, nullptr))
        return false;
    // A field that fails to parse never matches.
    return same_bytes(derive(typed, parts.salt, parts.iterations), parts.key);
}

QByteArray password_field_for_saving(const QByteArray& field)
{
    if (field.isEmpty() || is_hashed_password(field))
        return field;
    // A plain field is decoded as 8-bit text and hashed, with a new salt on every call.
    return hash_password(platform::from_8bit(field));
}
