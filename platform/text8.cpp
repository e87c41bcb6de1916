#include "platform/text8.h"

#include <QStringDecoder>
#include <QStringList>

namespace platform {

namespace {
// Code page 1252 at 0x80 to 0x9F; the five unassigned bytes keep their own code.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString chars_outside_8bit(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch += text[++i];
        if (ch.size() == 1 && ch[0].unicode() <= 0xFF)
            continue;
        if (!out.contains(ch))
            out += ch;
    }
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

bool is_valid_utf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString from_windows_ansi(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 0x80 && u < 0xA0 ? QChar(kAnsiHigh[u - 0x80]) : QChar(u);
    }
    return out;
}

QByteArray utf8_from_text_file(const QByteArray& bytes)
{
    return is_valid_utf8(bytes) ? bytes : from_windows_ansi(bytes).toUtf8();
}

} // namespace platform
