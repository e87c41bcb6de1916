#include "controls/combo_items.h"

#include <QStringList>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Pieces of a "/"-separated text: "A/B/" gives "A", "B", "".
QStringList split_slash(const QString& text)
{
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('/'));
}

} // namespace

double leading_decimal(const QString& text)
{
    const std::string s = text.toLatin1().toStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            end = j;
        }
    }
    const double v = std::strtod(s.substr(start, end - start).c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

std::vector<combo_s> parse_combo_items(const QString& names, const QString& values,
                                       int* extra_values)
{
    std::vector<combo_s> items;
    for (const QString& n : split_slash(names)) items.push_back(combo_s{n, 0.0f});
    int extra = 0;
    const QStringList pieces = split_slash(values);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        if (size_t(k) >= items.size()) {
            ++extra;
            continue;
        }
        items[size_t(k)].value = float(leading_decimal(pieces[k]));
    }
    if (extra_values) *extra_values = extra;
    return items;
}

int find_combo_value(const std::vector<combo_s>& items, float v)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (std::fabs(double(items[i].value) - double(v)) < 0.01) return int(i);
    return -1;
}
