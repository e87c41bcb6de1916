/*
 * Formats and parses decimal text with "." as the point, whatever the locale. fixed_text expands a
 * double into decimal digits (to_decimal) and rounds them (round_digits). It then writes
 * fixed-point digits, or, when the whole part needs more than `precision` digits, the exponent
 * form (exponent_text). The meter, knob and frequency texts scale by 1,000 or 1,000,000 and append
 * a suffix before calling fixed_text. The parsers read Latin-1 bytes: text_to_value strips a
 * suffix and reads the leading number. The slash and colon helpers cut fields and pass each one to
 * text_to_int32.
 */
#include "core/value_text.h"

#include "core/globe.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Decimal digits of |x| with the count of digits before the point (x = 0.d1d2d3... x 10^exp).
struct decimal_s {
    std::string digits;  // at least one digit, no leading zero unless x is 0
    int exponent = 0;
};

decimal_s to_decimal(double x)
{
    decimal_s d;
    if (x == 0.0) {
        d.digits = "0";
        d.exponent = 1;
        return d;
    }
    // d.ddd...e[+-]xx, whatever the locale's decimal point.
    char buf[64];
    // Thirty digits after the point exceed a double's 17 significant digits, so the rounding below
    // starts from the stored value's own decimal expansion rather than a shortest form.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 30);
    const std::string s(buf, r.ptr);
    const auto e = s.find('e');
    // Drops the point at index 1: "1.2345...e+03" gives digits "12345..." and exponent 3 + 1 = 4,
    // meaning 0.12345... x 10^4.
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
    return d;
}

// Keeps `keep` digits, rounding half away from zero; may carry into a new leading digit.
// Returns false when nothing is left (the value rounds to 0).
bool round_digits(decimal_s& d, int keep)
{
    // A negative keep means the value lies below the last wanted position, e.g. 0.0004 with 2
    // decimals: exponent -3, keep -1, result 0.
    if (keep < 0) {
        d.digits = "0";
        return false;
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return true;
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[i] == '9') {
                d.digits[i] = '0';
            } else {
                ++d.digits[i];
                break;
            }
        }
        // The carry ran off the front: "9996" with exponent 1 (9.996) kept to 3 becomes "000",
        // then "1000" with exponent 2 (10.00). Likewise 0.006 with 2 decimals: keep 0, rounds up
        // to "1" with exponent -1, i.e. 0.01.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // keep 0 with no carry empties the digits: 0.004 with 2 decimals reads as nothing left.
    if (d.digits.empty()) {
        d.digits = "0";
        return false;
    }
    return d.digits.find_first_not_of('0') != std::string::npos;
}

QString exponent_text(bool negative, decimal_s d)
{
    // Trailing zeros are dropped here, so exponent form never shows padding decimals.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1)
        out += "." + d.digits.substr(1);
    // d.exponent counts digits before the point, so the shown power is one less: 12345 at
    // precision 4 rounds to "1235" with exponent 5 and prints "1.235E4".
    out += "E" + std::to_string(d.exponent - 1);
    return QString::fromStdString(out);
}

} // namespace

double leading_decimal_number(const QByteArray& t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    // start is taken after the blanks so the sign, when present, is part of the text converted
    // below.
    const qsizetype start = i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point with no digit reads as 0.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // The exponent is taken only when a digit follows it: "1e" and "2E+" read as 1 and 2.
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-'))
            ++j;
        if (j < n && t[j] >= '0' && t[j] <= '9') {
            while (j < n && t[j] >= '0' && t[j] <= '9')
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = t.mid(start, end - start).toDouble(&ok); // always "." (not the locale's)
    // Overflowing text such as "1e999" gives 0 rather than infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

QString fixed_text(double value, int precision, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const bool negative = value < 0.0;
    decimal_s d = to_decimal(value);
    // Digits stop at whichever comes first, the significant-digit limit or the last decimal:
    // 3.14159 with precision 4 and 1 decimal has exponent 1, keep 2, giving "3.1".
    const int keep = std::min(precision, d.exponent + decimals);
    const bool nonzero = round_digits(d, keep);
    // A value that rounds to nothing prints without a sign: -0.001 with 2 decimals gives "0.00".
    if (!nonzero) {
        QString out = QStringLiteral("0");
        if (decimals > 0)
            out += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        return out;
    }
    // The rounding carry can raise the exponent: 9999.6 at precision 4 becomes "1000" with
    // exponent 5 and goes to exponent form.
    if (d.exponent > precision)
        return exponent_text(negative, d);
    std::string out = negative ? "-" : "";
    auto digit_at = [&](int k) { // k-th digit (0-based) of the rounded number, '0' past the end
        return k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
    };
    // Below 1 the whole part is a single 0, and the decimals start at negative digit positions:
    // 0.05 with 2 decimals has exponent -1 and digits "5", so positions -1 and 0 give "0.05".
    if (d.exponent <= 0) {
        out += '0';
    } else {
        for (int k = 0; k < d.exponent; ++k)
            out += digit_at(k);
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k)
            out += digit_at(d.exponent + k);
    }
    return QString::fromStdString(out);
}

QString meter_value_text(float value)
{
    // 2,500,000 becomes 2.5 with 1 decimal, giving "2.5M". Negative values never take a suffix,
    // because only >= is tested.
    if (value >= 1000000.0f)
        return fixed_text(static_cast<double>(value) * 0.000001, 4, 1) + QLatin1Char('M');
    if (value >= 1000.0f)
        return fixed_text(static_cast<double>(value) * 0.001, 4, 1) + QLatin1Char('k');
    return fixed_text(value, 4, 0);
}

QString knob_value_text(float value, int digits)
{
    // Truncation happens before the scale test, so with digits 0 a value of 12.7 shows "12" rather
    // than "13".
    if (digits == 0 && std::isfinite(value))
        value = std::trunc(value);
    if (value >= 1000000.0f)
        return fixed_text(static_cast<double>(value) * 0.000001, 4, 2) + QLatin1Char('M');
    if (value >= 1000.0f)
        return fixed_text(static_cast<double>(value) * 0.001, 4, 2) + QLatin1Char('k');
    return fixed_text(value, 4, digits);
}

QString freq_value_text(float value)
{
    if (value >= 1000000.0f)
        return fixed_text(static_cast<double>(value) * 0.000001, 4, 1) + QLatin1Char('M');
    // From 10,000 up the decimal is dropped: 12,345 gives "12k", while 1,234 gives "1.2k".
    if (value >= 10000.0f)
        return fixed_text(static_cast<double>(value) * 0.001, 4, 0) + QLatin1Char('k');
    if (value >= 1000.0f)
        return fixed_text(static_cast<double>(value) * 0.001, 4, 1) + QLatin1Char('k');
    return fixed_text(value, 4, 0);
}

float text_to_value(const QString& text)
{
    QByteArray t = text.toLatin1();
    double factor = 1.0;
    // Only one trailing suffix is stripped, case-sensitively: in "2.5K" the "K" is not a suffix
    // and the text reads as 2.5.
    if (t.endsWith('M')) {
        factor = 1000000.0;
        t.chop(1);
    } else if (t.endsWith('k')) {
        factor = 1000.0;
        t.chop(1);
    }
    return static_cast<float>(leading_decimal_number(t) * factor);
}

bool text_to_int32(const QByteArray& text, int32_t* out)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size())
        return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stops once past 2^31 so long digit strings cannot overflow v. The bound INT32_MAX + 1
        // lets "-2147483648" through; the range test below then rejects "+2147483648".
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

QByteArray slash_field_text(const QByteArray& text, int position)
{
    // position is a 1-based character index, not a field number: in "12/34/5", position 4 gives
    // "34".
    if (position < 1 || position > text.size())
        return QByteArray();
    const QByteArray rest = text.mid(position - 1);
    const qsizetype slash = rest.indexOf('/');
    return slash < 0 ? rest : rest.left(slash);
}

int32_t slash_field_int(const QByteArray& text, int position, bool* ok)
{
    int32_t v = 0;
    const bool good = text_to_int32(slash_field_text(text, position), &v);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

bool split_colon_ints(QByteArray& text, int n, int32_t* out)
{
    for (int k = 0; k < n; ++k) {
        QByteArray field;
        if (k < n - 1) {
            const qsizetype colon = text.indexOf(':');
            if (colon < 0)
                return false;
            field = text.left(colon);
            text.remove(0, colon + 1);
        } else {
            field = text;
        }
        // On a false return the fields already cut are gone from `text`, and out holds only the
        // ones parsed so far.
        if (!text_to_int32(field, &out[k]))
            return false;
    }
    return true;
}

QByteArray param_display_name(const QByteArray& display_text)
{
    QByteArray t = display_text;
    qsizetype i = t.indexOf('!');
    if (i >= 0)
        t.remove(i, 1);
    i = t.indexOf('#');
    // The marker and the character after it go: "Gain#3%dB" becomes "Gain", and "!Level@2" becomes
    // "Level".
    if (i >= 0)
        t.remove(i, 2);
    i = t.indexOf('@');
    if (i >= 0)
        t.remove(i, 2);
    i = t.indexOf('%');
    if (i >= 0)
        t.truncate(i);
    return t;
}

QByteArray param_display_name(const parameterlist& row) { return param_display_name(row.display_text); }
