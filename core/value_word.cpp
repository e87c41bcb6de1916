#include "core/value_word.h"

#include <cmath>

namespace {

constexpr int kMaxMagnitude = 2047;

// value x the code's multiplier (or / its size), as a 32-bit float.
float scale_by(float value, int code)
{
    const int32_t m = scale_table[code].multiplier;
    if (m >= 0)
        return value * static_cast<float>(m);
    return value / static_cast<float>(-m);
}

} // namespace

bool encode_scaled_value(int32_t mode, float value, int32_t digits, uint32_t* word)
{
    *word = 0;
    if (!std::isfinite(value))
        return false;
    if (mode == 1) {
        const int code = value < 100.0f ? 2 : value < 1000.0f ? 3 : value < 10000.0f ? 4 : 5;
        // Only the low 12 bits of the magnitude are kept: reduce before converting so that a
        // huge value cannot overflow the integer.
        const double y = std::trunc(static_cast<double>(scale_by(value, code)));
        const int64_t magnitude = static_cast<int64_t>(std::fmod(y, 65536.0));
        *word = (static_cast<uint32_t>(magnitude) & 0xFFFu) | (static_cast<uint32_t>(code) << 13);
        return true;
    }
    const int32_t code = 3 - digits;
    if (code < 0 || code >= kScaleCodes)
        return false;
    // The steps in double: the product of a float and 10, 100 or 1000 is exact there, so the
    // rounding agrees with the value text's.
    const int32_t m = scale_table[code].multiplier;
    const double y = m >= 0 ? static_cast<double>(value) * m : static_cast<double>(value) / -m;
    double n = std::round(y);
    if (n >= 0.0) // also -0: a value that rounds to 0 from below
        n += 1.0;
    if (std::fabs(n) >= kMaxMagnitude)
        return false;
    const int32_t ni = static_cast<int32_t>(n);
    const uint32_t bits = ni >= 0 ? (static_cast<uint32_t>(ni) & 0xFFFu)
                                  : (static_cast<uint32_t>(ni) & 0x1FFFu);
    *word = bits | (static_cast<uint32_t>(code) << 13);
    return true;
}

float value_on_grid(float value, int32_t digits)
{
    constexpr int32_t kFinestGrid = 6;
    if (!std::isfinite(value) || digits > kFinestGrid)
        return value;
    if (digits <= 0)
        return std::trunc(value) + 0.0f;
    float p = 1.0f;
    for (int32_t i = 0; i < digits; ++i)
        p *= 10.0f;
    const double steps = std::round(static_cast<double>(value) * p);
    // Beyond 2^24 steps a float holds no finer grid than its own.
    if (std::fabs(steps) >= 16777216.0)
        return value;
    // Both exact as floats: the quotient is the nearest float to the step.
    return static_cast<float>(steps) / p + 0.0f;
}

bool decode_scaled_value(uint32_t word, int32_t, float* value)
{
    const int code = static_cast<int>((word >> 13) & 7u);
    if (code >= kScaleCodes) {
        *value = 0.0f;
        return false;
    }
    const float factor = scale_table[code].factor;
    if (word & 0x1000u)
        *value = -(factor * static_cast<float>(((~word) & 0xFFFu) + 1));
    else
        *value = static_cast<float>(word & 0xFFFu) * factor;
    return true;
}

int count_bits16(uint16_t v)
{
    int n = 0;
    for (; v; v &= static_cast<uint16_t>(v - 1))
        ++n;
    return n;
}

double log2_value(float x)
{
    if (x <= 0.0f)
        x = 1e-7f;
    return std::log10(static_cast<double>(x)) / std::log10(2.0);
}

QString strip_path(const QString& path)
{
    const qsizetype a = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype b = path.lastIndexOf(QLatin1Char('\\'));
    return path.mid(std::max(a, b) + 1);
}

QByteArray strip_path(const QByteArray& path)
{
    const qsizetype a = path.lastIndexOf('/');
    const qsizetype b = path.lastIndexOf('\\');
    return path.mid(std::max(a, b) + 1);
}

QByteArray copy_file_name_padded(const QByteArray& path)
{
    QByteArray field = strip_path(path).left(kFileNameField);
    field.append(QByteArray(kFileNameField - field.size(), '\0'));
    return field;
}
