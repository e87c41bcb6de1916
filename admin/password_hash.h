#pragma once
// Password fields of the account file. A field holds either nothing (no password), a salted
// hash behind the marker kPasswordHashMarker, or (written by older installations) the
// password in clear text. Typed passwords are hashed as UTF-8; a clear-text field is read as
// 8-bit text.
#include <QByteArray>
#include <QString>

// "$pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
inline constexpr char kPasswordHashMarker[] = "$pbkdf2-sha256$";
// Iterations of new hashes; a field may carry fewer (never more).
constexpr int kPasswordIterations = 60000;

// The field for a typed password: empty for an empty password, else a new salted hash.
QByteArray hash_password(const QString& typed);

// True when the field carries the hash marker.
bool is_hashed_password(const QByteArray& field);

// Checks a field: empty, clear text, or a hash whose iteration count, salt and key are of the
// sizes this program writes. False with *reason for a malformed hash.
bool password_field_valid(const QByteArray& field, QString* reason);

// Whether the typed text is the password of the field: an empty field takes only an empty
// text; a clear-text field the same text; a hashed field the text whose hash it holds.
bool password_matches(const QByteArray& field, const QString& typed);

// The field as it is saved: a clear-text field becomes a hash, others stay.
QByteArray password_field_for_saving(const QByteArray& field);
