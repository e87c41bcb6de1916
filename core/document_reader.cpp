/*
 * DocReader wraps a ByteReader and checks the remaining bytes before each read. A failure is
 * recorded through fail_at, and after that every read returns false without replacing the first
 * error, so a run of reads can be checked once at its end. doc_error_s::message turns the recorded
 * error into the user's text.
 */
#include "core/document_reader.h"

#include <algorithm>
#include <cstring>

QString doc_error_s::message() const
{
    switch (kind) {
    case doc_error_kind::none:
        return {};
    case doc_error_kind::version:
        return QStringLiteral("File version:") + QString::number(version) + QStringLiteral(" is not match.");
    case doc_error_kind::magic:
        return QStringLiteral("Not Supported format.");
    case doc_error_kind::sample_rate:
        return QStringLiteral("Error sample rate value.");
    case doc_error_kind::unbuildable:
        return QStringLiteral("The design in the file cannot be built: %1.").arg(text);
    case doc_error_kind::damaged:
        break;
    }
    // The damaged kind reaches here, giving e.g. "The design file is damaged (parameter table,
    // byte 120): ...".
    return QStringLiteral("The design file is damaged (%1, byte %2): %3.").arg(section).arg(offset).arg(text);
}

bool DocReader::truncated(const char* what)
{
    return fail(QStringLiteral("%1 is cut off by the end of the file").arg(QLatin1String(what)));
}

bool DocReader::u8(uint8_t& v, const char* what)
{
    // After an earlier failure this still calls truncated, and its fail_at keeps the first error.
    if (!ok() || in_.remaining() < 1) return truncated(what);
    v = in_.u8();
    return true;
}

bool DocReader::u16(uint16_t& v, const char* what)
{
    if (!ok() || in_.remaining() < 2) return truncated(what);
    v = in_.u16();
    return true;
}

bool DocReader::u32(uint32_t& v, const char* what)
{
    if (!ok() || in_.remaining() < 4) return truncated(what);
    v = in_.u32();
    return true;
}

bool DocReader::i32(int32_t& v, const char* what)
{
    uint32_t u = 0;
    if (!u32(u, what)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool DocReader::f32(float& v, const char* what)
{
    if (!ok() || in_.remaining() < 4) return truncated(what);
    v = in_.f32();
    return true;
}

bool DocReader::f64(double& v, const char* what)
{
    if (!ok() || in_.remaining() < 8) return truncated(what);
    // Two 32-bit words, low first, are joined and bit-copied into the double: lo 0 and hi
    // 0x3FF00000 give 1.0.
    uint64_t lo = in_.u32();
    uint64_t hi = in_.u32();
    uint64_t u = lo | (hi << 32);
    std::memcpy(&v, &u, 8);
    return true;
}

bool DocReader::bytes(QByteArray& v, qsizetype n, const char* what)
{
    // A negative n is refused as a cut-off read.
    if (!ok() || n < 0 || in_.remaining() < n) return truncated(what);
    v = in_.bytes(n);
    return true;
}

bool DocReader::text(QByteArray& v, qsizetype max_len, const QString& what)
{
    if (!ok()) return false;
    // Errors point at the length field, not past it. The checks run sign, then file, then max_len,
    // so a length of 5000 with 6000 bytes left and max_len 4096 fails only on the last.
    const qsizetype at = pos();
    if (in_.remaining() < 4)
        return fail(QStringLiteral("the length of %1 is cut off by the end of the file").arg(what));
    const int32_t n = static_cast<int32_t>(in_.u32());
    if (n < 0) return fail_at(at, QStringLiteral("%1 has the length %2").arg(what).arg(n));
    if (in_.remaining() < n)
        return fail_at(at, QStringLiteral("%1 of %2 bytes is cut off by the end of the file").arg(what).arg(n));
    if (n > max_len)
        return fail_at(at, QStringLiteral("%1 has the length %2 (at most %3 allowed)").arg(what).arg(n).arg(max_len));
    v = in_.bytes(n);
    return true;
}

bool DocReader::count(int32_t& n, qsizetype min_record_bytes, const QString& what)
{
    if (!ok()) return false;
    const qsizetype at = pos();
    if (in_.remaining() < 4)
        return fail(QStringLiteral("the %1 is cut off by the end of the file").arg(what));
    n = static_cast<int32_t>(in_.u32());
    if (n < 0) return fail_at(at, QStringLiteral("the %1 %2 is negative").arg(what).arg(n));
    // Dividing the remainder avoids overflowing n times the record size: 1,000,000 records of at
    // least 4 bytes against 100 remaining bytes fail, since 100 / 4 is 25. A min_record_bytes of 0
    // skips the test.
    if (min_record_bytes > 0 && static_cast<qsizetype>(n) > in_.remaining() / min_record_bytes)
        return fail_at(at, QStringLiteral("the %1 %2 is more than the file holds").arg(what).arg(n));
    return true;
}

bool DocReader::count_u32(uint32_t& n, qsizetype min_record_bytes, const QString& what)
{
    if (!ok()) return false;
    const qsizetype at = pos();
    if (in_.remaining() < 4)
        return fail(QStringLiteral("the %1 is cut off by the end of the file").arg(what));
    // Unsigned, so there is no negative check; only the fit against the remainder bounds it.
    n = in_.u32();
    if (min_record_bytes > 0 && static_cast<qsizetype>(n) > in_.remaining() / min_record_bytes)
        return fail_at(at, QStringLiteral("the %1 %2 is more than the file holds").arg(what).arg(n));
    return true;
}

bool DocReader::fail(const QString& text) { return fail_at(pos(), text); }

bool DocReader::fail(doc_error_kind kind, const QString& text)
{
    if (error_.failed()) return false;
    // fail_at marks the error damaged, and the kind given replaces that afterwards.
    fail_at(pos(), text);
    error_.kind = kind;
    return false;
}

bool DocReader::fail_at(qsizetype offset, const QString& text)
{
    if (error_.failed()) return false; // the first failure stands
    error_.kind = doc_error_kind::damaged;
    error_.section = section_;
    error_.text = text;
    error_.offset = offset;
    in_.fail();
    return false;
}

panel_side_s side_on_panel(int64_t from, int64_t to)
{
    constexpr int64_t k = kMaxPanelCoordinate;
    int64_t lo = std::min(from, to), hi = std::max(from, to);
    int64_t shift = 0;
    // With k 32767, from 5000 to 45000 shifts by -5000 (no further, so it still starts at 0) and
    // is cut to 0..32767. From 30000 to 40000 shifts by -7233 to 22767..32767 with no cut.
    if (hi > k)
        shift = std::max(k - hi, std::min<int64_t>(0, -lo));
    else if (lo < -k)
        shift = std::min(-k - lo, std::max<int64_t>(0, -hi));
    lo = std::max(lo + shift, -k);
    hi = std::min(hi + shift, k);
    // The result keeps the direction given: from 40000 to 30000 returns 32767, 22767.
    return from <= to ? panel_side_s{int32_t(lo), int32_t(hi)} : panel_side_s{int32_t(hi), int32_t(lo)};
}
