/*
 * Reads and writes the account file's bytes and moves them to and from disk. read_account_bytes
 * drives an AccountReader, which wraps a platform::ByteReader and carries the
 * account_read_result_s it returns. Its string and i32 helpers check the bytes left and the limits
 * before they consume anything, and they record the offset and reason of a fault. Any helper that
 * returns false ends the read with that result. write_account_bytes puts out the same field order
 * without checks. Loading bounds the size twice, and saving hands the bytes to an atomic
 * owner-only write.
 */
#include "admin/account_file.h"

#include "admin/password_hash.h"
#include "platform/binio.h"
#include "platform/native_files.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The smallest account record: four empty strings and the rights word.
constexpr qsizetype kMinRecordBytes = 5 * 4;

// A length prefix followed by the raw bytes: the form that AccountReader::string reads back.
void put_string(QByteArray& out, const QByteArray& s)
{
    platform::put_i32le(out, static_cast<int32_t>(s.size()));
    out.append(s);
}

class AccountReader {
public:
    explicit AccountReader(const QByteArray& bytes) : in_(bytes) {}

    // The offset is taken before the length is read, so any fault points at the start of the
    // length field. Example: with limit 1024, a length of 2000 is refused as impossible before the
    // code compares it with the bytes left.
    bool string(QByteArray& out, int32_t limit, const char* what)
    {
        const qsizetype at = in_.pos();
        if (in_.remaining() < 4)
            return fail(at, QStringLiteral("the file ends inside the length of the %1").arg(QLatin1String(what)));
        const int32_t n = in_.i32();
        if (n < 0 || n > limit)
            return fail(at, QStringLiteral("the %1 has an impossible length (%2)").arg(QLatin1String(what)).arg(n));
        if (n > in_.remaining())
            return fail(at, QStringLiteral("the file ends inside the %1").arg(QLatin1String(what)));
        out = in_.bytes(n);
        return true;
    }
    bool i32(int32_t& out, const char* what)
    {
        if (in_.remaining() < 4)
            return fail(in_.pos(), QStringLiteral("the file ends inside the %1").arg(QLatin1String(what)));
        out = in_.i32();
        return true;
    }
    // Always returns false, so callers can write "return fail(...)". Each caller stops at the
    // first false, so only the first fault is ever recorded.
    bool fail(qsizetype at, const QString& why)
    {
        result.ok = false;
        result.offset = at;
        result.error = why;
        return false;
    }

    platform::ByteReader in_;
    account_read_result_s result;
};
} // namespace

account_read_result_s read_account_bytes(const QByteArray& bytes)
{
    AccountReader r(bytes);
    if (bytes.isEmpty()) {
        r.fail(0, QStringLiteral("the file is empty"));
        return r.result;
    }
    // The empty check above ensures that this first byte exists. Any non-zero byte is stored as 1.
    r.result.file.login_mode = r.in_.u8() != 0 ? 1 : 0;
    int32_t count = 0;
    const qsizetype count_at = r.in_.pos();
    if (!r.i32(count, "number of accounts"))
        return r.result;
    // Dividing the bytes left by the smallest record refuses counts that cannot fit before reserve
    // allocates for them. Example: with 100 bytes left at most 5 records fit, so a count of 6 is
    // refused at the count's offset.
    if (count < 0 || count > kMaxAccounts || count > r.in_.remaining() / kMinRecordBytes) {
        r.fail(count_at, QStringLiteral("the number of accounts (%1) is impossible").arg(count));
        return r.result;
    }
    std::vector<account_s>& list = r.result.file.accounts;
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        account_s a;
        if (!r.string(a.name, kMaxAccountText, "user name"))
            return r.result;
        // Taken before the password is read, so a password that fails validation is reported at
        // its length field rather than after it.
        const qsizetype field_at = r.in_.pos();
        if (!r.string(a.password, kMaxAccountText, "password"))
            return r.result;
        QString why;
        if (!password_field_valid(a.password, &why)) {
            r.fail(field_at, QStringLiteral("account %1: %2").arg(i + 1).arg(why));
            return r.result;
        }
        // The file order is linked file, then role, then rights, which is not the order of the
        // fields in account_s.
        if (!r.string(a.linked_file, kMaxAccountPath, "linked file") || !r.string(a.role, kMaxAccountText, "role")
            || !r.i32(a.rights, "rights word"))
            return r.result;
        list.push_back(std::move(a));
    }
    r.result.ok = true;
    return r.result;
}

QByteArray write_account_bytes(uint8_t login_mode, const std::vector<account_s>& accounts)
{
    QByteArray out;
    platform::put_u8(out, login_mode);
    platform::put_i32le(out, static_cast<int32_t>(accounts.size()));
    for (const account_s& a : accounts) {
        put_string(out, a.name);
        put_string(out, a.password);
        put_string(out, a.linked_file);
        put_string(out, a.role);
        platform::put_i32le(out, a.rights);
    }
    return out;
}

bool load_account_file_bytes(const QString& path, QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, why);
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("It is not a regular file."));
    if (info.size() > kAccountFileMaxBytes)
        return fail(QStringLiteral("The file is too large."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Reading one byte past the limit catches a file that grew after the size check: more than
    // kAccountFileMaxBytes bytes read means it is too large.
    bytes = file.read(kAccountFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kAccountFileMaxBytes)
        return fail(QStringLiteral("The file is too large."));
    return true;
}

bool save_account_file_bytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // Passwords and rights: the file is its owner's alone.
    return platform::write_file_atomically(path, bytes, error, platform::file_access::owner_only);
}
