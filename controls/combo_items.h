#pragma once
// Entries of the value combo box: a display name and a parameter value each, filled from the
// "/"-separated names and values of a layout row, and the lookup of a value. Plain code.
#include <QString>

#include <vector>

struct combo_s {
    QString name;
    float value = 0.0f;
};

// Entries from the names text ("Low/Mid/High"; empty: none; a trailing "/" makes an entry with
// an empty name) and the values text, piece k the value of entry k (the longest leading
// decimal number of the piece; 0 when it does not begin with one; entries without a piece 0).
// Pieces beyond the entries are not used; their count goes to *extra_values when given.
std::vector<combo_s> parse_combo_items(const QString& names, const QString& values,
                                       int* extra_values = nullptr);
// Index of the first entry whose value lies strictly within 0.01 of v, or -1.
int find_combo_value(const std::vector<combo_s>& items, float v);
// Index of the entry nearest to v (the first of equally near ones); -1 without entries or for
// a v that is not a number.
int nearest_combo_value(const std::vector<combo_s>& items, float v);
// The longest leading decimal number of a text (blanks, sign, digits, point, exponent), with
// "." as the decimal point whatever the locale; 0 when the text does not begin with one.
double leading_decimal(const QString& text);
