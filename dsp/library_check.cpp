/*
 * Checks the element tables of the registered module types against each type's pin counts and
 * function table. check_library_tables walks the catalogue, loads each row's function table and
 * checks each distinct element table once through check_element_table, which opens the table by
 * name; check_element_bytes reads it from text instead. Both pass the reader to check_reader,
 * which walks the rows in order, tracks the rows a level group still owes, and collects the
 * display texts of binding rows. It then looks up every Variable label of the function table among
 * those texts. Every problem is appended to the caller's list.
 */
#include "dsp/library_check.h"

#include "core/orv.h"
#include "dsp/fn_library.h"
#include "dsp/fundef_table.h"
#include "platform/text8.h"

#include <QSet>

#include <set>

namespace {

const QSet<QByteArray>& binding_keywords()
{
    // Keywords of controls that bind exactly one row each.
    static const QSet<QByteArray> k = {"GrpBtn", "EQGrpBtn", "BrixCheckBox", "Brix_imled", "SCheckButton",
                                       "BMPknob", "DovirivBar", "LedBar", "ORVComboBox"};
    return k;
}

const QSet<QByteArray>& second_level_binding_keywords()
{
    // Controls inside a level group; each one takes up one row opened by the group line before it.
    static const QSet<QByteArray> k = {"BrixCheckBox_2", "DovirivBar_2", "SCheckButton_2", "BMPknob_2", "Orv_radio_2"};
    return k;
}

bool needs_name_digit(const QByteArray& keyword)
{
    // Only these exact keywords are matched; other spellings need no name digit.
    return keyword == "BMPknob" || keyword == "DovirivBar" || keyword == "SCheckButton" || keyword == "BMPknob_2"
           || keyword == "DovirivBar_2" || keyword == "SCheckButton_2";
}

void check_reader(TOrv& t, const QByteArray& name, int inputs, int outputs, const fundef_table_s* functions,
                  QStringList& problems)
{
    const QString table = QString::fromLatin1(name);
    auto problem = [&](int line, const QString& what) {
        problems << QStringLiteral("Element table \"%1\", line %2: %3").arg(table).arg(line).arg(what);
    };
    QSet<QByteArray> texts;
    // Rows the current level group still owes to second-level controls; group_line keeps that
    // group's line for reports.
    int group_rows_open = 0;
    int group_line = 0;
    t.kind = TOrv::kElementTable;
    for (int at = 0; at < t.row_count(); ++at) {
        t.SetRecord(at);
        const int line = at + 1;
        const QByteArray keyword = t.get_str(TOrv::kElementTable, 1);
        const int32_t rows = t.get_int(TOrv::kElementTable, 12);
        // After a read error the walk stops, and neither the later rows nor the function table are
        // checked.
        if (t.has_error()) {
            problems << t.error_text();
            return;
        }
        const bool binds = binding_keywords().contains(keyword);
        const bool binds_2 = second_level_binding_keywords().contains(keyword);
        // Example: a group line giving 3 rows opens three; three second-level lines bring the
        // count to 0, and a fourth is reported as having no row left.
        if (binds_2) {
            if (group_rows_open <= 0)
                problem(line, QStringLiteral("a second-level control without a row of its level group left"));
            else
                --group_rows_open;
            if (rows != -1)
                problem(line, QStringLiteral("a second-level control must give -1 rows, not %1").arg(rows));
        } else if (binds) {
            if (rows != 1)
                problem(line, QStringLiteral("a control that binds a row must make one row, not %1").arg(rows));
        } else if (rows > 1) {
            if (group_rows_open > 0)
                problem(group_line, QStringLiteral("the level group keeps %1 rows without a control").arg(group_rows_open));
            group_rows_open = rows;
            group_line = line;
        } else if (rows > 0) {
            problem(line, QStringLiteral("\"%1\" binds no row but makes one").arg(platform::from_8bit(keyword)));
        }
        if (binds || binds_2) {
            texts.insert(t.get_str(TOrv::kElementTable, 17));
            const int32_t link = t.get_int(TOrv::kElementTable, 18);
            const int32_t channel = t.get_int(TOrv::kElementTable, 19);
            // -1 means no pin; with 4 inputs, pins 0 to 3 are accepted.
            if (link < -1 || link >= inputs)
                problem(line, QStringLiteral("input pin %1 of a type of %2 inputs").arg(link).arg(inputs));
            if (channel < -1 || channel >= outputs)
                problem(line, QStringLiteral("output pin %1 of a type of %2 outputs").arg(channel).arg(outputs));
        }
        if (needs_name_digit(keyword)) {
            const QByteArray pname = t.get_str(TOrv::kElementTable, 9);
            // The size test comes first, so pname[1] is read only when a second character exists.
            if (pname.size() < 2 || pname[1] < '0' || pname[1] > '9')
                problem(line, QStringLiteral("the parameter name \"%1\" has no digit as its second character")
                                  .arg(platform::from_8bit(pname)));
        }
    }
    // A group that still owes rows after the last line is reported here.
    if (group_rows_open > 0)
        problem(group_line, QStringLiteral("the level group keeps %1 rows without a control").arg(group_rows_open));
    if (!functions)
        return;
    // Each missing label is reported once, however many function rows use it.
    std::set<QByteArray> reported;
    for (const auto& r : functions->rows) {
        if (r.keyword != fn_keyword::variable && r.keyword != fn_keyword::variable_indirect)
            continue;
        if (!texts.contains(r.label) && reported.insert(r.label).second)
            problems << QStringLiteral("Function table \"%1\", row %2: no row of element table \"%3\" shows \"%4\"")
                            .arg(QString::fromLatin1(functions->name))
                            .arg(r.line)
                            .arg(table, platform::from_8bit(r.label));
    }
}

} // namespace

void check_element_table(const QByteArray& name, int inputs, int outputs, const fundef_table_s* functions,
                         QStringList& problems)
{
    TOrv t;
    t.set_report_errors(false);
    if (name.isEmpty() || !t.init_date(QString::fromLatin1(name))) {
        problems << QStringLiteral("Element table \"%1\", line 0: the table cannot be read").arg(QString::fromLatin1(name));
        return;
    }
    check_reader(t, name, inputs, outputs, functions, problems);
}

void check_element_bytes(const QByteArray& content, const QByteArray& name, int inputs, int outputs,
                         const fundef_table_s* functions, QStringList& problems)
{
    TOrv t;
    t.set_report_errors(false);
    t.load_bytes(content, QString::fromLatin1(name));
    check_reader(t, name, inputs, outputs, functions, problems);
}

QStringList check_library_tables(ModuleLibrary& library)
{
    QStringList problems;
    TOrv* catalogue = library.module_catalogue.get();
    if (!catalogue)
        return problems;
    // The element set keeps each table from being checked twice; the function set reports a load
    // error once per function table.
    std::set<QByteArray> element_done, function_done;
    catalogue->kind = TOrv::kCatalogue;
    for (int at = 0; at < catalogue->row_count(); ++at) {
        catalogue->SetRecord(at);
        const int32_t id = catalogue->get_int(TOrv::kCatalogue, 16);
        const fn_descriptor_s* type = library.find_module_by_id(id);
        // Ids with no known type, or with a type lacking a catalogue row, are skipped.
        if (!type || !type->has_catalogue_row)
            continue;
        const QByteArray element = catalogue->get_str(TOrv::kCatalogue, 4);
        const QByteArray function = catalogue->get_str(TOrv::kCatalogue, 5);
        // toInt yields 0 for text that is not a number, so such a type is checked as having no
        // pins.
        const int inputs = catalogue->get_str(TOrv::kCatalogue, 9).toInt();
        const int outputs = catalogue->get_str(TOrv::kCatalogue, 10).toInt();
        fundef_error_s error;
        const fundef_table_s* fn = library.fundef_tables.load(function, &error);
        if (!error.ok() && function_done.insert(function).second)
            problems << error.describe(function);
        if (element_done.insert(element).second)
            check_element_table(element, inputs, outputs, fn, problems);
        // kind is set again after each row's loads and checks, so the next row is read as a
        // catalogue row.
        catalogue->kind = TOrv::kCatalogue;
    }
    return problems;
}
