/*
 * Keeps the design lock flag and an optional lock password in the shared DesignContext. lock()
 * sets the flag; unlock() clears it only while no password is set. unlock_with() checks a typed
 * password against the stored salted SHA-256 digest and, when it is right, forgets it so that the
 * next unlock() succeeds. set_password() is refused while locked.
 */
#include "core/design_lock.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
constexpr int kSaltBytes = 16;
const QChar kSeparator = QLatin1Char('$');
} // namespace

QString DesignLock::digest(const QByteArray& salt, const QString& text)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(text.toUtf8());
    // Stored form is the hex salt, '$', then the hex SHA-256 of the salt followed by the UTF-8
    // text; unlock_with splits at the first '$' to get the salt back.
    return QString::fromLatin1(salt.toHex()) + kSeparator + QString::fromLatin1(h.result().toHex());
}

void DesignLock::forget_password()
{
    ctx_.lock_password.clear();
    password_set_ = false;
}

void DesignLock::lock()
{
    ctx_.locked = 1;
}

DesignLock::unlock_result DesignLock::unlock()
{
    if (password_set_)
        return unlock_result::password_needed;
    ctx_.locked = 0;
    ctx_.lock_password.clear();
    return unlock_result::unlocked;
}

DesignLock::password_result DesignLock::set_password(const QString& entry, const QString& reentry)
{
    if (locked())
        return password_result::refused_locked;
    if (entry != reentry)
        return password_result::mismatch;
    // Each call draws a fresh 16-byte random salt, so the same password stores a different digest
    // each time.
    QByteArray salt(kSaltBytes, '\0');
    for (char& b : salt)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    ctx_.lock_password.clear();
    ctx_.lock_password.append(digest(salt, entry));
    password_set_ = true;
    return password_result::set;
}

bool DesignLock::unlock_with(const QString& typed)
{
    if (!password_set_ || ctx_.lock_password.size() != 1)
        return false;
    const QString& stored = ctx_.lock_password.front();
    const qsizetype sep = stored.indexOf(kSeparator);
    if (sep < 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    if (digest(salt, typed) != stored)
        return false;
    forget_password();
    return true;
}
