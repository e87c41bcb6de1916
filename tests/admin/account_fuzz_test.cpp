// Mutations of valid account files (fixed seed) through the reader: each is read or refused,
// never read out of bounds (run it in the ASan build), and what is read writes back to the
// same accounts.
#include "admin/account_file.h"
#include "admin/password_hash.h"

#include <gtest/gtest.h>

#include <random>

namespace {
constexpr int kRounds = 20000;

std::vector<QByteArray> seeds()
{
    const QByteArray hashed = hash_password(QStringLiteral("pw"));
    return {
        write_account_bytes(0, {{"administrator", "", 0x37FF, "Administrator", ""},
                                {"Engineer", hashed, 0x2FFF, "", ""},
                                {"ZEPHA", "731950qmv", 0xFFFF, "", ""}}),
        write_account_bytes(1, {{"op", "secret", 138, "Operator", "/home/op/show.opm"}}),
        write_account_bytes(0, {}),
    };
}

// Lengths and counts that probe the limits.
const int32_t kInterestingInts[] = {0, 1, -1, 3, 20, 100, 101, 1024, 1025, 4096, 4097, 0x7FFFFFFF,
                                    int32_t(0x80000000), 0x10000, 1000000000};

QByteArray mutate(QByteArray b, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 5);
    const int steps = 1 + int(rng() % 3);
    for (int s = 0; s < steps; ++s) {
        const int at = b.isEmpty() ? 0 : int(rng() % uint32_t(b.size()));
        switch (kind(rng)) {
        case 0: // flip a byte
            if (!b.isEmpty())
                b[at] = char(b[at] ^ char(1 + rng() % 255));
            break;
        case 1: { // an interesting int32 over four bytes
            const int32_t v = kInterestingInts[rng() % std::size(kInterestingInts)];
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
            break;
        }
        case 2: // cut
            b.truncate(at);
            break;
        case 3: // insert bytes
            b.insert(at, QByteArray(int(rng() % 8), char(rng())));
            break;
        case 4: // remove bytes
            b.remove(at, int(rng() % 8));
            break;
        default: // the hash marker somewhere
            b.insert(at, QByteArray("$pbkdf2-sha256$"));
            break;
        }
    }
    return b;
}
} // namespace

TEST(AccountFileFuzz, MutatedFilesAreReadOrRefused)
{
    std::mt19937 rng(20240527);
    const std::vector<QByteArray> base = seeds();
    int read = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray bytes = mutate(base[size_t(round) % base.size()], rng);
        const account_read_result_s r = read_account_bytes(bytes);
        if (!r.ok) {
            ++refused;
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_GE(r.offset, 0);
            EXPECT_LE(r.offset, bytes.size());
            continue;
        }
        ++read;
        ASSERT_LE(r.file.accounts.size(), size_t(kMaxAccounts));
        const account_read_result_s again = read_account_bytes(write_account_bytes(r.file.login_mode, r.file.accounts));
        ASSERT_TRUE(again.ok) << again.error.toStdString();
        ASSERT_EQ(again.file.accounts.size(), r.file.accounts.size());
        for (size_t i = 0; i < r.file.accounts.size(); ++i) {
            EXPECT_EQ(again.file.accounts[i].name, r.file.accounts[i].name);
            EXPECT_EQ(again.file.accounts[i].password, r.file.accounts[i].password);
            EXPECT_EQ(again.file.accounts[i].rights, r.file.accounts[i].rights);
        }
    }
    // Both outcomes were reached.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}
