/*
 * Builds the text lines the developer test window shows: scaled values round-tripped through their
 * word encoding, parameter and button-group rows, and word-by-word dumps of compiled table images
 * labelled by offset or device address. It also builds the access log lines and parses the
 * window's integer and decimal fields. Every function works only on what the caller passes. The
 * image dumps read little-endian 16-bit words through word_at and stop before a lone trailing
 * byte.
 */
#include "core/developer_dumps.h"

#include "core/build_config.h"
#include "core/value_text.h"
#include "core/value_word.h"
#include "platform/binio.h"
#include "platform/text8.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr float kRoundTripLimit = 20000.0f;
constexpr float kRoundTripStep = 0.1f;
constexpr float kRoundTripExtra = 15364.0f;
constexpr int kRoundTripPrecision = 4;

// Image layouts the dumps label.
constexpr qsizetype kMcuNameOffset = 2;
constexpr qsizetype kDspNameOffset = 8;
constexpr qsizetype kNameField = 30;
constexpr qsizetype kDspHeaderBytes = 38;
constexpr uint16_t kDisplayBase = 0xF200;
// Word d after the DSP header: the real-time list (0x1D00..), the non-real-time list and the
// parameter area, whose first words are not part of the image.
constexpr int kRtWords = 256;
constexpr int kNrtEnd = 768;
constexpr int kParamEnd = 4864;
constexpr uint16_t kRtBase = 0x1D00;
constexpr uint16_t kNrtBase = 0x1E00;
constexpr int kParamShift = 750;

// Only the low 16 bits are shown, upper-case and zero-padded: 0x1D00 gives "1D00", 0x12345 gives
// "2345".
QString hex4(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

// The caller keeps offset + 1 inside the image; every dump loop tests p + 1 < size before calling.
uint16_t word_at(const QByteArray& image, qsizetype offset)
{
    return platform::get_u16le(reinterpret_cast<const uint8_t*>(image.constData() + offset));
}

// A name field: its bytes up to the first zero byte.
QString name_field(const QByteArray& image, qsizetype offset)
{
    // mid clips at the end of the image, so a short image gives a short or empty name rather than
    // a failure.
    const QByteArray field = image.mid(offset, kNameField);
    const qsizetype zero = field.indexOf('\0');
    return platform::shown_file_name(zero < 0 ? field : field.left(zero));
}

QString two_decimals(float v) { return QString::number(static_cast<double>(v), 'f', 2); }

} // namespace

QString scaled_value_round_trip_line(float v)
{
    uint32_t word = 0;
    // The same value is encoded and then decoded, so the line shows what the word form loses.
    encode_scaled_value(1, v, 0, &word);
    float back = 0.0f;
    decode_scaled_value(word, 0, &back);
    return fixed_text(v, kRoundTripPrecision, kRoundTripPrecision) + QStringLiteral("  :  ") + hex4(word)
           + QStringLiteral("  :  ") + fixed_text(back, kRoundTripPrecision, kRoundTripPrecision);
}

QStringList scaled_value_round_trip_lines()
{
    QStringList out;
    for (float v = 0.0f; v <= kRoundTripLimit; v += kRoundTripStep)
        out << scaled_value_round_trip_line(v);
    out << scaled_value_round_trip_line(kRoundTripExtra);
    return out;
}

QString parameter_line(int index, const parameterlist& r, const QByteArray& module_name)
{
    return QStringLiteral("[%1]").arg(index, 4) + QString::number(r.dsp_index) + QLatin1Char(':')
           + platform::from_8bit(module_name) + QStringLiteral(" Id=") + QString::number(r.module_id & 0xFFFF)
           + QStringLiteral(" Value=") + two_decimals(r.value) + QStringLiteral(" da=") + hex4(uint32_t(r.dsp_address))
           + QStringLiteral(" db=") + QString::number(r.dsp_bit) + QStringLiteral(" ma=") + hex4(uint32_t(r.mcu_address))
           + QStringLiteral(" mb=") + QString::number(r.mcu_bit) + QStringLiteral(" C=") + QString::number(r.output_target)
           + QStringLiteral(" I=") + QString::number(r.level_link) + QStringLiteral(" O=")
           + QString::number(r.level_channel) + QStringLiteral(" Name=") + platform::from_8bit(r.display_text);
}

QStringList button_group_lines(const IntrusiveRing<button_group_s>& groups, const std::vector<parameterlist>& rows,
                               const module_name_fn& module_name)
{
    QStringList out;
    out << QStringLiteral("========groups=========");
    for (const button_group_s* g = groups.first(); g; g = groups.next(g))
        out << QStringLiteral("group_id=%1 num=%2 element_id%3").arg(g->group).arg(g->extra_members).arg(g->pressed_row);
    out << QStringLiteral("========elements=======");
    for (size_t i = 0; i < rows.size(); ++i) {
        const parameterlist& r = rows[i];
        // Rows outside any group are skipped, but the printed index is still the row's position in
        // rows, so the numbers have gaps.
        const button_group_s* g = r.button_group;
        if (!g)
            continue;
        // Without a lookup function the module name stays empty; unlike parameter_line, the id
        // here is printed whole, not masked to 16 bits.
        const QByteArray name = module_name ? module_name(r.dsp_index, r.module_id) : QByteArray();
        out << QStringLiteral("[%1]").arg(static_cast<int>(i), 4) + QString::number(r.dsp_index) + QLatin1Char(':')
                   + platform::from_8bit(name) + QStringLiteral(" Id=") + QString::number(r.module_id)
                   + QStringLiteral(" Value=") + two_decimals(r.value) + QStringLiteral(" group_id=")
                   + QString::number(g->group) + QStringLiteral(" group_num=") + QString::number(g->extra_members)
                   + QStringLiteral(" Name=") + platform::from_8bit(r.display_text);
    }
    return out;
}

QString dump_title(dumped_table table, int32_t edition)
{
    // Any edition other than the two named ones is titled ORV.
    const char* name = edition == build::kEditionKLT8 ? "KLT8" : edition == build::kEditionQZ310 ? "QZ310" : "ORV";
    const char* what = table == dumped_table::mcu ? "mcu config table"
                       : table == dumped_table::dsp ? "dsp config table"
                                                    : "mcu display table";
    return QStringLiteral("====%1 %2====").arg(QLatin1String(name), QLatin1String(what));
}

QStringList mcu_table_dump(const QByteArray& image, int32_t edition)
{
    QStringList out{dump_title(dumped_table::mcu, edition)};
    out << QStringLiteral("filename=") + name_field(image, kMcuNameOffset);
    for (qsizetype p = 0; p + 1 < image.size(); p += 2)
        out << hex4(uint32_t(p)) + QLatin1Char('=') + hex4(word_at(image, p));
    return out;
}

QStringList dsp_table_dump(const QByteArray& image, int32_t edition)
{
    QStringList out{dump_title(dumped_table::dsp, edition)};
    // The preset and length words need four bytes; a shorter image gets only the title and the
    // file name line before its words.
    if (image.size() >= 4) {
        out << QStringLiteral("preset=") + hex4(word_at(image, 0));
        out << QStringLiteral("length=") + QString::number(word_at(image, 2));
    }
    out << QStringLiteral("filename=") + name_field(image, kDspNameOffset);
    for (qsizetype p = 0; p + 1 < image.size(); p += 2) {
        uint32_t label = uint32_t(p);
        // Header bytes keep their byte offset as label; later words take DSP addresses from their
        // index d past the header. Example: p = 38 gives d = 0, labelled 1D00; p = 550 gives d =
        // 256, labelled 1F00 (256 + 0x1E00); d = 768 is labelled 0012 (768 - 750).
        if (p >= kDspHeaderBytes) {
            const int d = int((p - kDspHeaderBytes) / 2);
            // Words from d = 4864 on are not listed at all.
            if (d >= kParamEnd)
                break;
            label = d < kRtWords ? uint32_t(d + kRtBase) : d < kNrtEnd ? uint32_t(d + kNrtBase) : uint32_t(d - kParamShift);
        }
        out << hex4(label) + QLatin1Char('=') + hex4(word_at(image, p));
    }
    return out;
}

QStringList display_table_dump(const QByteArray& image, int32_t edition)
{
    QStringList out{dump_title(dumped_table::display, edition)};
    for (qsizetype p = 0; p + 1 < image.size(); p += 2)
        out << hex4(uint32_t(p) + kDisplayBase) + QLatin1Char('=') + hex4(word_at(image, p));
    return out;
}

QString mcu_in_line(uint16_t address, uint16_t value)
{
    return QStringLiteral("mcu_in:") + hex4(address) + QLatin1Char('=') + hex4(value);
}

QString mcu_write_line(uint16_t address) { return QStringLiteral("write:") + hex4(address); }

QString access_result_line(int answer)
{
    // Any other answer, 0 included, is shown as its number.
    return answer == 1 ? QStringLiteral("can't open com port") : QStringLiteral("function return:%1").arg(answer);
}

std::optional<int32_t> integer_field(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    // One sign only, removed before the prefix test: "-$10" gives -16, while "$-10" fails the
    // digit check below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"))) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // The explicit digit test refuses embedded blanks, a second sign or stray letters before
    // toLongLong sees the text; a bare prefix such as "0x" was already refused as empty.
    for (const QChar c : t)
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))))
            return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qlonglong s = negative ? -v : v;
    // A hexadecimal text names the 32 bits themselves ("$FFFFFFFF" is -1).
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL)
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    // A negative hexadecimal text and every decimal text must fit int32 as a signed value: "-0x10"
    // is -16, "4294967295" is refused, and so is "0x1FFFFFFFF", which is above the 32-bit bound
    // and falls through to this test.
    if (s < INT32_MIN || s > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(s);
}

QString not_an_integer_text(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

std::optional<double> decimal_field(const QString& text)
{
    bool ok = false;
    QLocale c = QLocale::c();
    // The C locale fixes '.' as the decimal point; group separators are refused, so "1,000" is no
    // number.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(text.trimmed(), &ok);
    // A text that reads as infinity or NaN is refused like an unreadable one.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
