// The design lock's states and its password: a password set before locking is needed once to
// unlock and is then used up; entries and the typed password compare exactly; the password is
// never kept as typed.
#include "core/design_context.h"
#include "core/design_lock.h"

#include <gtest/gtest.h>

namespace {

using unlock_result = DesignLock::unlock_result;
using password_result = DesignLock::password_result;

// The tests read ctx.locked and ctx.lock_password directly to see the state the lock keeps in the
// shared context.
class DesignLockTest : public ::testing::Test {
protected:
    DesignContext ctx;
    DesignLock lock{ctx};
};

TEST_F(DesignLockTest, starts_unlocked_without_password_and_unlocks_at_once_without_one)
{
    EXPECT_FALSE(lock.locked());
    EXPECT_FALSE(lock.password_set());
    lock.lock();
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(ctx.locked, 1) << "the flag the other subsystems read";
    EXPECT_EQ(lock.unlock(), unlock_result::unlocked);
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(ctx.locked, 0);
}

// The password is set while unlocked. After lock(), a plain unlock() is refused until unlock_with
// gets the exact password.
TEST_F(DesignLockTest, a_password_does_not_lock_and_is_needed_once_to_unlock)
{
    ASSERT_EQ(lock.set_password("Secret", "Secret"), password_result::set);
    EXPECT_TRUE(lock.password_set());
    EXPECT_FALSE(lock.locked()) << "setting a password does not lock";

    lock.lock();
    EXPECT_EQ(lock.unlock(), unlock_result::password_needed);
    EXPECT_TRUE(lock.locked());

    // A wrong case, an empty entry and a trailing space each fail, and none of them clears the
    // password or the lock.
    EXPECT_FALSE(lock.unlock_with("secret")) << "case counts";
    EXPECT_FALSE(lock.unlock_with(""));
    EXPECT_FALSE(lock.unlock_with("Secret "));
    EXPECT_TRUE(lock.locked());
    EXPECT_TRUE(lock.password_set()) << "a wrong password changes nothing";
    EXPECT_EQ(lock.unlock(), unlock_result::password_needed);

    // The right password unlocks and also clears the stored entry, so the next lock needs no
    // password.
    EXPECT_TRUE(lock.unlock_with("Secret"));
    EXPECT_FALSE(lock.password_set());
    EXPECT_TRUE(ctx.lock_password.isEmpty());
    EXPECT_EQ(lock.unlock(), unlock_result::unlocked);
    EXPECT_FALSE(lock.locked());

    // Used up: the next lock has none.
    lock.lock();
    EXPECT_EQ(lock.unlock(), unlock_result::unlocked);
    EXPECT_FALSE(lock.unlock_with("Secret")) << "no password set";
}

TEST_F(DesignLockTest, entries_compare_exactly)
{
    // Each row pairs an entry and its re-entry with the expected result. A set result stores
    // exactly one entry, and a mismatch stores none.
    struct row_s {
        const char *entry, *reentry;
        password_result result;
    } const rows[] = {
        {"abc", "abc", password_result::set},
        {"abc", "Abc", password_result::mismatch},
        {"abc", "abc ", password_result::mismatch},
        {"", "x", password_result::mismatch},
        {"", "", password_result::set}, // an empty password, confirmed by an empty entry
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", password_result::set},
    };
    for (const row_s& r : rows) {
        // Each row gets a fresh context and lock, so no password from an earlier row carries over.
        DesignContext c;
        DesignLock l{c};
        EXPECT_EQ(l.set_password(QString::fromUtf8(r.entry), QString::fromUtf8(r.reentry)), r.result) << r.entry;
        EXPECT_EQ(l.password_set(), r.result == password_result::set) << r.entry;
        EXPECT_EQ(c.lock_password.size(), r.result == password_result::set ? 1 : 0) << r.entry;
        if (r.result != password_result::set)
            continue;
        l.lock();
        EXPECT_FALSE(l.unlock_with(QStringLiteral("other"))) << r.entry;
        EXPECT_TRUE(l.unlock_with(QString::fromUtf8(r.entry))) << r.entry;
    }
}

TEST_F(DesignLockTest, a_new_password_replaces_the_old_and_a_mismatch_keeps_it)
{
    ASSERT_EQ(lock.set_password("first", "first"), password_result::set);
    ASSERT_EQ(lock.set_password("second", "second"), password_result::set);
    // The mismatched third attempt leaves "second" in place, which is the only entry that unlocks
    // below.
    EXPECT_EQ(lock.set_password("third", "Third"), password_result::mismatch);
    EXPECT_EQ(ctx.lock_password.size(), 1) << "at most one entry";
    lock.lock();
    EXPECT_FALSE(lock.unlock_with("first"));
    EXPECT_FALSE(lock.unlock_with("third"));
    EXPECT_TRUE(lock.unlock_with("second"));
}

TEST_F(DesignLockTest, no_password_is_set_under_the_lock)
{
    // With no password set, a password is still refused under the lock, and unlock() succeeds at
    // once.
    lock.lock();
    EXPECT_EQ(lock.set_password("mine", "mine"), password_result::refused_locked);
    EXPECT_FALSE(lock.password_set());
    EXPECT_EQ(lock.unlock(), unlock_result::unlocked);

    ASSERT_EQ(lock.set_password("old", "old"), password_result::set);
    lock.lock();
    EXPECT_EQ(lock.set_password("new", "new"), password_result::refused_locked)
        << "a new password would unlock without the old one";
    EXPECT_FALSE(lock.unlock_with("new"));
    EXPECT_TRUE(lock.unlock_with("old"));
}

TEST_F(DesignLockTest, the_password_is_not_kept_as_typed)
{
    ASSERT_EQ(lock.set_password("Open Sesame", "Open Sesame"), password_result::set);
    ASSERT_EQ(ctx.lock_password.size(), 1);
    const QString stored = ctx.lock_password.front();
    // The stored entry must not contain the typed text or its hex spelling.
    EXPECT_FALSE(stored.contains("Open Sesame"));
    EXPECT_FALSE(stored.contains(QString::fromLatin1(QByteArray("Open Sesame").toHex())));

    // The same password set again is salted anew.
    DesignContext other_ctx;
    DesignLock other{other_ctx};
    ASSERT_EQ(other.set_password("Open Sesame", "Open Sesame"), password_result::set);
    EXPECT_NE(other_ctx.lock_password.front(), stored);
}

TEST_F(DesignLockTest, a_damaged_stored_entry_unlocks_nothing)
{
    ASSERT_EQ(lock.set_password("pw", "pw"), password_result::set);
    lock.lock();
    // Each damaged entry replaces the stored one. Neither the real password nor the damaged text
    // itself may unlock, so the stored form is never matched as typed.
    for (const char* damaged : {"", "$", "zz$zz", "no separator"}) {
        ctx.lock_password = QStringList{QString::fromLatin1(damaged)};
        EXPECT_FALSE(lock.unlock_with("pw")) << damaged;
        EXPECT_FALSE(lock.unlock_with(QString::fromLatin1(damaged))) << damaged;
    }
    EXPECT_TRUE(lock.locked());
}

} // namespace
