/*
 * Fills the value combo's entries from slash-separated name and value texts and finds an entry for
 * a value, either within a tolerance or the nearest one. The names decide how many entries there
 * are, and each value piece is matched to an entry by its position.
 */
#include "controls/combo_items.h"

#include "core/value_text.h"

#include <QStringList>

#include <cmath>

namespace {

// Pieces of a "/"-separated text: "A/B/" gives "A", "B", "".
QStringList split_slash(const QString& text)
{
    // An empty text gives no pieces, where QString::split would give one empty piece and so one
    // entry with an empty name.
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('/'));
}

} // namespace

double leading_decimal(const QString& text)
{
    // The text goes to the parser as Latin-1 bytes.
    return leading_decimal_number(text.toLatin1());
}

std::vector<combo_s> parse_combo_items(const QString& names, const QString& values,
                                       int* extra_values)
{
    std::vector<combo_s> items;
    for (const QString& n : split_slash(names)) items.push_back(combo_s{n, 0.0f});
    int extra = 0;
    const QStringList pieces = split_slash(values);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        // Example: names "A/B" and values "1/2/3" give entries A=1 and B=2, and the third piece
        // makes extra 1.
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

int nearest_combo_value(const std::vector<combo_s>& items, float v)
{
    // Without this check a NaN v would give NaN distances, and best < 0 would still pick entry 0.
    if (std::isnan(v)) return -1;
    int best = -1;
    double best_distance = 0.0;
    for (size_t i = 0; i < items.size(); ++i) {
        const double d = std::fabs(double(items[i].value) - double(v));
        // The strict < keeps the first of equally near entries: with values 1 and 3, a v of 2
        // gives 0.
        if (best < 0 || d < best_distance) {
            best = int(i);
            best_distance = d;
        }
    }
    return best;
}
