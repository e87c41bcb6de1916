/*
 * Converts between QString and Windows-1252 bytes and chooses how stored bytes are shown.
 * char_of_byte and byte_of_char pair each of the 256 bytes with one character, with the table
 * supplying 0x80 to 0x9F, so to_8bit(from_8bit(b)) gives b back. chars_outside_8bit names what
 * to_8bit would turn into "?". The UTF-8 helpers read bytes as UTF-8 when valid, else as
 * Windows-1252.
 */
#include "platform/text8.h"

#include <QStringDecoder>
#include <QStringList>

namespace platform {

namespace {
// Code page 1252 at 0x80 to 0x9F; the five undefined bytes keep their own code. Every other
// byte is the character of the same code.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// Marks a character that no byte holds; -1 cannot be confused with a byte from 0 to 255.
constexpr int kNoByte = -1;

QChar char_of_byte(unsigned char b) { return b >= 0x80 && b < 0xA0 ? QChar(kAnsiHigh[b - 0x80]) : QChar(b); }

// The byte that holds `c`, or kNoByte.
int byte_of_char(QChar c)
{
    const char16_t u = c.unicode();
    // Codes below 0x80 and from 0xA0 to 0xFF are their own byte; any other code must be in the
    // table, whose index plus 0x80 gives the byte.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == u)
            return 0x80 + i;
    return kNoByte;
}
} // namespace

QString chars_outside_8bit(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        // A surrogate pair is handled as one character, so a character beyond U+FFFF is named
        // whole; it has size 2 and so is always listed.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch += text[++i];
        if (ch.size() == 1 && byte_of_char(ch[0]) != kNoByte)
            continue;
        if (!out.contains(ch))
            out += ch;
    }
    return out;
}

QByteArray to_8bit(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byte_of_char(text[i]);
        out += b == kNoByte ? '?' : static_cast<char>(b);
        // A surrogate pair gives one "?": its high half yields kNoByte above and its low half is
        // skipped here.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}

QString from_8bit(const QByteArray& bytes)
{
    // One character per byte, so the string is sized once and every slot is written.
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char_of_byte(static_cast<unsigned char>(bytes[i]));
    return out;
}

QString not_storable_message(const QString& what, const QString& chars)
{
    QStringList quoted;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        QString ch(chars[i]);
        if (chars[i].isHighSurrogate() && i + 1 < chars.size())
            ch += chars[++i];
        quoted << QLatin1Char('"') + ch + QLatin1Char('"');
    }
    return QStringLiteral("%1 cannot hold these characters: %2. Please type it without them.")
        .arg(what, quoted.join(QStringLiteral(", ")));
}

QString too_long_message(const QString& what, qsizetype max_chars, qsizetype chars)
{
    return QStringLiteral("%1 cannot hold more than %2 characters (this one has %3). Please type a shorter one.")
        .arg(what)
        .arg(max_chars)
        .arg(chars);
}

QString path_too_long_message(const QString& what, qsizetype max_bytes, qsizetype bytes)
{
    return QStringLiteral("%1 cannot be longer than %2 bytes (this one has %3). Please choose a file with a "
                          "shorter path.")
        .arg(what)
        .arg(max_bytes)
        .arg(bytes);
}

bool is_valid_utf8(const QByteArray& bytes)
{
    // Stateless decoding of the whole array makes hasError also catch a sequence cut off at the
    // end.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QByteArray utf8_from_text_file(const QByteArray& bytes)
{
    // Valid UTF-8 stays untouched; otherwise every byte is read as Windows-1252 and written back
    // as UTF-8.
    return is_valid_utf8(bytes) ? bytes : from_8bit(bytes).toUtf8();
}

QString shown_file_name(const QByteArray& bytes)
{
    return is_valid_utf8(bytes) ? QString::fromUtf8(bytes) : from_8bit(bytes);
}

} // namespace platform
