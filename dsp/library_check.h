#pragma once
// The start-up check of the installed tables of the registered module types: every
// function-definition table passes the layout walker's rules (dsp/fundef_table.h; among them,
// a bound field of 2 to 15 bits has a word of its own), and every
// element table agrees with its module type and its function table:
//   - its integer columns read cleanly;
//   - every line whose control binds a row makes exactly one row; a level group makes its
//     rows for the second-level lines that follow its level button, one each; other lines
//     make none;
//   - knobs, faders and check buttons carry a digit as the second character of their
//     parameter name (face picture, name digit);
//   - the pin a row belongs to (columns 18, 19) is a pin of the type, or -1;
//   - every label a "Variable" or "Variable_Iindirect" row of the function table binds is
//     the display text of a row.
// Each problem names its table and line. Plain code (QtCore).
#include <QByteArray>
#include <QStringList>

class ModuleLibrary;
struct fundef_table_s;

// Checks one element table (read from the Data folder) against its type's pin counts and its
// checked function table (null: only the element table's own rules). Problems are appended
// as "Element table \"<name>\", line <n>: <what>".
void check_element_table(const QByteArray& name, int inputs, int outputs, const fundef_table_s* functions,
                         QStringList& problems);
// The same on the text of a table (tests).
void check_element_bytes(const QByteArray& content, const QByteArray& name, int inputs, int outputs,
                         const fundef_table_s* functions, QStringList& problems);

// Checks the tables of every registered type that has a catalogue row, each distinct table
// once; returns the problems (empty when every table is sound).
QStringList check_library_tables(ModuleLibrary& library);
