/*
 * Reads the text formats of the firmware update windows. Lines are split at any line end and
 * integers go through one shared conversion; MCU files become address-tagged byte segments and DSP
 * code files become a little-endian image of 16-bit words. Each reader stops at the first bad line
 * and returns the error text with its 1-based line, which firmware_error_text() prefixes. The
 * variant table decides by exact file name which hardware a chosen file targets.
 */
#include "comm/firmware_files.h"

#include "platform/native_files.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <algorithm>

namespace {
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits as the update windows' "0x" + text conversion reads them.
bool hex_text_to_int(const QByteArray& digits, int32_t* out)
{
    // Prefixing "0x" always makes the digits read as hexadecimal: "12" gives 18 and "FF" gives
    // 255. A sign or a second prefix among the digits fails, because the conversion accepts those
    // only before "0x".
    int32_t v = 0;
    if (!firmware_text_to_int("0x" + digits, &v))
        return false;
    *out = v;
    return true;
}

// Fewer characters after "@" than this give no address.
constexpr int kMinAddressDigits = 2;
constexpr int kMaxAddressDigits = 4;

constexpr firmware_variant_s kVariants[] = {
    {FirmwareTarget::Standard, "mcu_update", "mcu_update_clr"},
    {FirmwareTarget::Advanced, "update_advance", "update_advance_clr"},
};
} // namespace

// Example: "a\r\nb\n\nc\n" gives "a", "b", "" and "c". A lone CR is a line end, LF followed by CR
// gives two line ends, and empty text gives no lines.
QList<QByteArray> split_text_lines(const QByteArray& text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool firmware_text_to_int(const QByteArray& text, int32_t* out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A text that is empty, only spaces, only a sign or only a prefix ("0x", "$") has no digits
    // and fails.
    if (i >= n)
        return false;
    // The loop stops once v exceeds 2^32, so v * base never overflows 64 bits. Decimal may reach
    // INT32_MAX + 1 so that "-2147483648" converts, while "2147483648" fails the final range
    // check.
    int64_t v = 0;
    for (; i < n; ++i) {
        const int d = base == 16 ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            return false;
        v = v * base + d;
        // Hexadecimal texts may give the whole 32 bits (0xFFFFFFFF is -1).
        if (v > (base == 16 ? int64_t(UINT32_MAX) : int64_t(INT32_MAX) + 1))
            return false;
    }
    // Hexadecimal values above INT32_MAX wrap before the sign is applied: "0x80000000" gives
    // INT32_MIN, and "-0x80000000" becomes +2^31 and fails the range check.
    if (base == 16 && v > INT32_MAX)
        v -= int64_t(1) << 32;
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

QString shown_bytes(const QByteArray& bytes)
{
    QString out;
    // Example: the bytes 41 5C 0A give "A\x5C\x0A", with toUpper making the hex digits capitals; a
    // 40-byte input shows its first 32 bytes and then "...".
    const qsizetype n = std::min<qsizetype>(bytes.size(), kShownBytes);
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = uint8_t(bytes[i]);
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QLatin1Char(char(b));
        else
            out += QLatin1String("\\x") + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (bytes.size() > n)
        out += QLatin1String("...");
    return out;
}

QString invalid_integer_text(const QByteArray& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(shown_bytes(text));
}

mcu_file_s parse_mcu_lines(const QList<QByteArray>& lines)
{
    mcu_file_s out;
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.first();
    // The first line is compared before spaces are removed, so " @8000" is refused here although
    // later lines may carry spaces.
    if (first != "@8000" && first != "@1200") {
        out.error = lines.isEmpty() ? QStringLiteral("The MCU file is empty.")
                                    : QStringLiteral("The MCU file must begin with the line \"@8000\" or \"@1200\"; "
                                                     "its first line is \"%1\".")
                                          .arg(shown_bytes(first));
        out.line = 1;
        return out;
    }
    bool any_data = false;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        line.replace(' ', QByteArray());
        auto fail = [&](const QString& text) {
            out.error = text;
            out.line = n + 1;
            return out;
        };
        if (line.startsWith('@')) {
            // Characters 2 to 5 hold the address; fewer than two of them give none.
            if (line.size() < 1 + kMinAddressDigits)
                return fail(QStringLiteral("The address line \"%1\" gives no address: it needs at least %2 "
                                           "hexadecimal digits after \"@\".")
                                .arg(shown_bytes(line))
                                .arg(kMinAddressDigits));
            firmware_segment_s s;
            s.index = int32_t(out.segments.size());
            // Only up to four characters after "@" are read: "@123456" gives address 0x1234 and
            // "@12" gives 0x12. A non-hex character among them, as in "@1G00", stops the parse.
            const QByteArray digits = line.mid(1, kMaxAddressDigits);
            if (!hex_text_to_int(digits, &s.address))
                return fail(invalid_integer_text("0x" + digits));
            out.segments.push_back(s);
            continue;
        }
        // Any line that starts with "q" is skipped, not only "q" itself.
        if (line.startsWith('q'))
            continue;
        firmware_segment_s& s = out.segments.back(); // line 0 is an address line
        // Digits are taken in pairs, high digit first, and an odd count leaves the last digit
        // alone, so "ABC" gives the bytes AB and 0C. An empty line adds nothing.
        for (qsizetype i = 0; i < line.size(); i += 2) {
            const QByteArray pair = line.mid(i, 2);
            int32_t v = 0;
            if (!hex_text_to_int(pair, &v))
                return fail(invalid_integer_text("0x" + pair));
            // The check comes before the append, so a segment can hold exactly kMaxSegmentBytes
            // bytes and the next byte fails.
            if (s.bytes.size() >= kMaxSegmentBytes)
                return fail(QStringLiteral("The segment at %1 holds more than %2 bytes.")
                                .arg(s.address, 4, 16, QLatin1Char('0'))
                                .arg(kMaxSegmentBytes));
            s.bytes.append(char(v & 0xFF));
            any_data = true;
        }
        s.byte_count = int32_t(s.bytes.size());
    }
    if (!any_data)
        out.error = QStringLiteral("The MCU file holds no data bytes.");
    return out;
}

dsp_code_s dsp_code_from_lines(const QList<QByteArray>& lines)
{
    dsp_code_s out;
    if (lines.isEmpty()) {
        out.error = QStringLiteral("The DSP code file is empty.");
        return out;
    }
    out.image.reserve(lines.size() * 2);
    for (int n = 0; n < lines.size(); ++n) {
        int32_t v = 0;
        // Lines are converted as they stand, so a trailing space or a blank line is not an integer
        // and stops the conversion.
        if (!firmware_text_to_int(lines[n], &v)) {
            out.error = invalid_integer_text(lines[n]);
            out.line = n + 1;
            out.image.clear();
            return out;
        }
        if (v < -32768 || v > 65535) {
            out.error = QStringLiteral("The value %1 does not fit a 16-bit DSP code word.").arg(v);
            out.line = n + 1;
            out.image.clear();
            return out;
        }
        // Low byte first: 0x1234 gives 34 12, 40000 gives 40 9C and -1 gives FF FF.
        out.image.append(char(v & 0xFF));
        out.image.append(char((v >> 8) & 0xFF));
    }
    return out;
}

QString firmware_error_text(const QString& error, int line)
{
    return line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(error) : error;
}

bool read_firmware_file(const QString& path, QByteArray* out, QString* error)
{
    // A name that leads nowhere is missing; anything else must be a regular file.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
        *error = QStringLiteral("Can't open %1: no such file.").arg(path);
        return false;
    }
    // QFileInfo::exists() follows links, so a dangling symbolic link is not reported as missing
    // but is passed on to the platform reader.
    return platform::read_regular_file(path, kMaxFirmwareFileBytes, *out, error);
}

const firmware_variant_s& firmware_variant(FirmwareTarget own)
{
    return own == FirmwareTarget::Advanced ? kVariants[1] : kVariants[0];
}

FirmwareTarget firmware_target_for_file(const firmware_variant_s& variant, const QString& path)
{
    const QString name = platform::file_name_part(path);
    // The comparison is exact and case-sensitive. For the Standard variant, "mcu_update" keeps
    // Standard, while "mcu_update.txt" or "update_advance" selects Advanced.
    if (name == QLatin1String(variant.normal_file) || name == QLatin1String(variant.clear_file))
        return variant.own_target;
    return variant.own_target == FirmwareTarget::Standard ? FirmwareTarget::Advanced : FirmwareTarget::Standard;
}

QString default_firmware_path(const QString& program_folder, const char* name)
{
    // No separator is inserted, so the folder must already end with one.
    return program_folder + QLatin1String(name);
}
