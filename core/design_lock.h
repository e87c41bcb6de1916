#pragma once
// The design lock: the flag the other subsystems read (`DesignContext::locked`), whether a lock
// password is set, and the password itself. Both live in memory for the rest of the run; a new
// or opened document leaves them alone. The password is kept as a salted digest in
// `lock_password` (its only entry), never as the text that was typed.
//
// Lock and unlock change the state only; the windows that switch the panels and controls
// follow the result.
#include "core/design_context.h"

#include <QString>

class DesignLock {
public:
    explicit DesignLock(DesignContext& ctx) : ctx_(ctx) {}

    bool locked() const { return ctx_.locked != 0; }
    // A password has been set and not yet used for an unlock.
    bool password_set() const { return password_set_; }

    // Sets the lock (nothing else).
    void lock();

    enum class unlock_result { unlocked, password_needed };
    // With a password set the lock stays and the password is needed; otherwise the lock goes
    // and the password is forgotten.
    unlock_result unlock();

    enum class password_result { set, mismatch, refused_locked };
    // The two entries of the password window, compared exactly (case-sensitive). Equal: they
    // replace the password (an empty one too); the lock is not set. Differ: nothing changes.
    // While locked nothing changes either: a password is set before locking, never under a lock.
    password_result set_password(const QString& entry, const QString& reentry);

    // The typed password against the one set. Right: the password is used up (none set
    // afterwards, so the next unlock() releases the lock); true. Wrong, or no password set:
    // false, nothing changes.
    bool unlock_with(const QString& typed);

private:
    static QString digest(const QByteArray& salt, const QString& text);
    void forget_password();

    DesignContext& ctx_;
    bool password_set_ = false;
};
