#pragma once
// The texts of the developer test window: the scaled-value round trip, the parameter-table
// and button-group lines, the dumps of the compiled DSP, MCU and display tables with their
// edition titles, the MCU access log lines, and the integer and decimal fields it reads.
// Plain code: the window passes in the rows, module names and table bytes.
#include "core/globe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// "float": v = 0.0, 0.1, 0.2 ... (single precision, so the rounding of the steps accumulates)
// while v <= 20000, then 15364.0: v, the scaled value word of v (magnitude-scaled mode) and the
// word decoded again, as "v  :  WORD  :  decoded" (fixed texts of 4 digits and 4 decimals).
QStringList scaled_value_round_trip_lines();
// One line of it.
QString scaled_value_round_trip_line(float v);

// "para": one row as "[   i]unit:module Id=id Value=v da=AAAA db=b ma=AAAA mb=b C=t I=l O=c
// Name=text" (module id's low 16 bits, value with 2 decimals).
QString parameter_line(int index, const parameterlist& row, const QByteArray& module_name);

// The module name of a row for the two dumps (empty when its module is not found).
using module_name_fn = std::function<QByteArray(int32_t dsp_index, int32_t module_id)>;
// "btn_group": the groups, then every row that belongs to one.
QStringList button_group_lines(const intrusive_ring<button_group_s>& groups, const std::vector<parameterlist>& rows,
                               const module_name_fn& module_name);

// The three table dumps, each beginning with the edition's title line
// ("====ORV mcu config table====", "====KLT8 dsp config table====",
// "====QZ310 mcu display table====" ...).
enum class dumped_table { mcu, dsp, display };
QString dump_title(dumped_table table, int32_t edition);
// "filename=" and every 16-bit word (little-endian) as "OOOO=WWWW".
QStringList mcu_table_dump(const QByteArray& image, int32_t edition);
// "preset=", "length=", "filename=", the header words by offset, then the command and
// parameter words by their DSP addresses (words past the parameter area are not listed).
QStringList dsp_table_dump(const QByteArray& image, int32_t edition);
// Every word by its display address (offset + 0xF200).
QStringList display_table_dump(const QByteArray& image, int32_t edition);

// Lines of the MCU word accesses.
QString mcu_in_line(uint16_t address, uint16_t value);
QString mcu_write_line(uint16_t address);
QString access_result_line(int answer);

// An integer field as the platform reads one: decimal, or hexadecimal after "$", "0x" or "0X";
// an optional sign; blanks around it. Empty when it is none or does not fit 32 bits.
std::optional<int32_t> integer_field(const QString& text);
// The message of an integer field that is none: "'abc' is not a valid integer value".
QString not_an_integer_text(const QString& text);
// A decimal number field: the whole text (blanks around it allowed) must be a number.
std::optional<double> decimal_field(const QString& text);
