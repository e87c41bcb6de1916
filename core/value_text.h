#pragma once
// Value texts with "k" and "M" suffixes (meters, knobs, graph windows), the parse of a typed
// value, the parsers of the "/"- and ":"-separated fields of the layout tables, and the
// display name of a parameter row. Numbers are written in fixed-point form with at most 4
// significant digits and the given decimals; a number with more than 4 digits before the
// point is written in exponent form ("1.235E4"). Numbers are read and written with "." as the
// decimal point whatever the user's locale.
#include <QByteArray>
#include <QString>

#include <cstdint>

struct parameterlist;

// Fixed-point text of `value` rounded to at most `precision` significant digits and
// `decimals` decimals (padded with zeros).
QString fixed_text(double value, int precision, int decimals);

// Level-meter scale label: >= 1,000,000 "2.5M"; >= 1,000 "1.5k"; otherwise 0 decimals.
QString meter_value_text(float value);
// Knob value box: digits 0 cuts the value to an integer first; >= 1,000,000 and >= 1,000 get
// 2 decimals and "M" / "k"; any other value `digits` decimals.
QString knob_value_text(float value, int digits);
// Frequency labels: "M" with 1 decimal; >= 10,000 "k" with 0 decimals; >= 1,000 "k" with 1.
QString freq_value_text(float value);

// The value typed into a value box: a trailing "M" multiplies by 1,000,000, "k" by 1,000. The
// longest leading decimal number is read; a text that does not begin with one (an empty text
// too) reads as 0.
float text_to_value(const QString& text);
// The longest leading decimal number of a text (blanks, sign, digits, point, digits, exponent)
// as tables, documents and value fields write it; 0 when the text does not begin with one or
// the number does not fit a double.
double leading_decimal_number(const QByteArray& text);

// The characters from the 1-based `position` up to the next "/" (or the end).
QByteArray slash_field_text(const QByteArray& text, int position);
// The same field as an integer; `ok` (when given) is false and the result 0 when it is not one.
int32_t slash_field_int(const QByteArray& text, int position, bool* ok = nullptr);

// Splits `text` holding n ":"-separated integers into out[0..n-1]; each field and its ":" are
// cut from the front, leaving the last field in `text`. Returns false when a field is empty or
// not an integer (also when ":" are missing); n <= 0 stores nothing and returns true.
bool split_colon_ints(QByteArray& text, int n, int32_t* out);

// The display text without its markers: the first "!" removed, the first "#" and the character
// after it, the first "@" and the character after it, and everything from the first "%" on.
QByteArray param_display_name(const QByteArray& display_text);
QByteArray param_display_name(const parameterlist& row);

// Decimal integer with an optional sign (blanks around it allowed); false when it is not one
// or does not fit 32 bits.
bool text_to_int32(const QByteArray& text, int32_t* out);
