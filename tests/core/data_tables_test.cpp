// The installed Data tables: every catalogue row names tables that exist and read cleanly,
// and the element and function-definition tables agree with each other.
#include "core/orv.h"

#include <QSet>
#include <gtest/gtest.h>

#include <map>

namespace {

struct CatalogueRow {
    QByteArray name;
    QByteArray element_table;
    QByteArray function_table;
    int inputs = 0;
    int outputs = 0;
    QByteArray input_pins;
    QByteArray output_pins;
    int32_t type_id = 0;
};

// Reads every catalogue record of kFunObjTable into plain rows. It uses EXPECT rather than ASSERT
// because gtest's ASSERT macros only work in functions returning void. A failed open or read
// therefore shows as a test failure, and the caller still gets whatever rows were read.
std::vector<CatalogueRow> read_catalogue()
{
    TOrv t;
    // With error reports off, problems are only collected, and error_text() carries them into the
    // failure message.
    t.set_report_errors(false);
    EXPECT_TRUE(t.init_date(QString::fromLatin1(kFunObjTable))) << t.error_text().toStdString();
    std::vector<CatalogueRow> rows;
    // The record kind is set before first() starts the walk over the table.
    t.kind = TOrv::kCatalogue;
    for (t.first(); !t.end_record(); t.next()) {
        CatalogueRow r;
        r.name = t.get_str(1, 1);
        r.element_table = t.get_str(1, 4);
        r.function_table = t.get_str(1, 5);
        r.inputs = t.get_str(1, 9).toInt();
        r.outputs = t.get_str(1, 10).toInt();
        r.input_pins = t.get_str(1, 14);
        r.output_pins = t.get_str(1, 15);
        r.type_id = t.get_int(1, 16);
        rows.push_back(r);
    }
    // has_error is checked once after the walk, so any error raised while reading a field of any
    // record fails the test here.
    EXPECT_FALSE(t.has_error()) << t.error_text().toStdString();
    return rows;
}

// Counts the pin characters of a pin string up to the first 'E', skipping each 'N'; every other
// character counts. For example "IINIE" gives 3, and an empty string gives 0.
int pin_count(const QByteArray& pins)
{
    int n = 0;
    for (char c : pins) {
        if (c == 'E')
            break;
        if (c != 'N')
            ++n;
    }
    return n;
}

// Element-table keywords that each make one binding row; the same keyword with a "_2" suffix is
// its second-level form inside a group.
const QSet<QByteArray> kBindingKeywords = {"GrpBtn", "EQGrpBtn", "BrixCheckBox", "Brix_imled", "SCheckButton",
                                           "BMPknob", "DovirivBar", "LedBar", "ORVComboBox"};

} // namespace

TEST(DataTables, CatalogueHoldsTheModuleTypesOfTheFirstDesigns)
{
    std::map<int32_t, QByteArray> names;
    // A later record with the same type_id overwrites the earlier one. An id never read comes back
    // from operator[] as an empty name, which fails the comparison.
    for (const auto& r : read_catalogue())
        names[r.type_id] = r.name;
    EXPECT_EQ(names[49], "Input module");
    EXPECT_EQ(names[52], "Output module");
    EXPECT_EQ(names[80], "Invert");
}

TEST(DataTables, EveryCatalogueRowNamesTablesThatExist)
{
    const auto rows = read_catalogue();
    ASSERT_FALSE(rows.empty());
    QSet<int32_t> ids;
    for (const auto& r : rows) {
        const std::string what = r.name.toStdString();
        if (r.type_id < 0) {  // a folder
            EXPECT_TRUE(r.element_table.isEmpty()) << what;
            EXPECT_TRUE(r.function_table.isEmpty()) << what;
            continue;
        }
        // Only non-folder rows must have distinct type ids; folders are skipped above.
        EXPECT_FALSE(ids.contains(r.type_id)) << what;
        ids.insert(r.type_id);
        // The declared input and output counts must match the pins counted in the pin strings.
        EXPECT_EQ(pin_count(r.input_pins), r.inputs) << what;
        EXPECT_EQ(pin_count(r.output_pins), r.outputs) << what;
        // Both table names must be present and must open to at least one row; the ASSERT stops the
        // whole test at the first empty name.
        for (const QByteArray& name : {r.element_table, r.function_table}) {
            ASSERT_FALSE(name.isEmpty()) << what;
            TOrv t;
            t.set_report_errors(false);
            EXPECT_TRUE(t.init_date(QString::fromLatin1(name))) << t.error_text().toStdString();
            EXPECT_GT(t.row_count(), 0) << name.constData();
        }
    }
}

TEST(DataTables, ElementAndFunctionTablesAgree)
{
    for (const auto& r : read_catalogue()) {
        if (r.type_id < 0)
            continue;
        const std::string what = r.name.toStdString();
        // Element table: integer columns read cleanly; binding lines make one row each.
        TOrv el;
        el.set_report_errors(false);
        ASSERT_TRUE(el.init_date(QString::fromLatin1(r.element_table))) << what;
        QSet<QByteArray> display_texts;
        // A group line (level button's second-level window) makes the rows of the
        // second-level binding lines that follow it.
        int32_t group_rows_open = 0;
        el.kind = TOrv::kElementTable;
        for (el.first(); !el.end_record(); el.next()) {
            const QByteArray keyword = el.get_str(2, 1);
            const int32_t rows = el.get_int(2, 12);
            // A "_2" line such as "BMPknob_2" (chopped(2) gives "BMPknob") must fall inside an
            // open group and uses up one of its rows.
            if (keyword.endsWith("_2") && kBindingKeywords.contains(keyword.chopped(2))) {
                EXPECT_GT(group_rows_open, 0) << what << " line " << el.rec_no() + 1;
                --group_rows_open;
                display_texts.insert(el.get_str(2, 17));
            } else if (!kBindingKeywords.contains(keyword) && rows > 0) {
                EXPECT_EQ(group_rows_open, 0) << what << " line " << el.rec_no() + 1;
                group_rows_open = rows;
            } else if (kBindingKeywords.contains(keyword)) {
                EXPECT_EQ(rows, 1) << what << " line " << el.rec_no() + 1;
                display_texts.insert(el.get_str(2, 17));
                const int32_t link = el.get_int(2, 18);
                const int32_t channel = el.get_int(2, 19);
                EXPECT_LT(link, std::max(r.inputs, 1)) << what;
                EXPECT_LT(channel, std::max(r.outputs, 1)) << what;
            } else {
                EXPECT_LE(rows, 0) << what << " line " << el.rec_no() + 1;
            }
            // The names on these three keywords need a digit as their second character, so they
            // must be at least two characters long.
            if (keyword == "BMPknob" || keyword == "SCheckButton" || keyword == "DovirivBar") {
                const QByteArray name = el.get_str(2, 9);
                ASSERT_GE(name.size(), 2) << what;
                EXPECT_TRUE(name[1] >= '0' && name[1] <= '9') << what << " " << name.constData();
            }
        }
        EXPECT_EQ(group_rows_open, 0) << what;
        EXPECT_FALSE(el.has_error()) << el.error_text().toStdString();

        // Function table: balanced functions and cycles, integers in columns 3 and 4, and
        // every bound label is a display text of the element table.
        TOrv fn;
        fn.set_report_errors(false);
        ASSERT_TRUE(fn.init_date(QString::fromLatin1(r.function_table))) << what;
        std::vector<fun_obj_row_s> list;
        fn.kind = TOrv::kFunctionTable;
        for (fn.first(); !fn.end_record(); fn.next())
            add_fun_obj_row(fn, list);
        EXPECT_FALSE(fn.has_error()) << fn.error_text().toStdString();
        // depth stays 0 or 1, so functions never nest. A cycle must be closed before its function
        // ends, and cycles never nest either.
        int depth = 0, cycle = 0, functions = 0;
        for (const auto& row : list) {
            if (row.word == "Fn_Begin") {
                EXPECT_EQ(depth, 0) << what;
                EXPECT_NE(row.value, 0) << what;
                // value(0) is the whole argument when it holds no '/', so a bare "Real_Time" also
                // passes.
                EXPECT_TRUE(row.argument.split('/').value(0) == "Real_Time"
                            || row.argument.split('/').value(0) == "NonReal_Time") << what;
                ++depth;
                ++functions;
            } else if (row.word == "Fn_End") {
                EXPECT_EQ(depth, 1) << what;
                EXPECT_EQ(cycle, 0) << what;
                --depth;
            } else if (row.word == "Cycle_Begin") {
                EXPECT_EQ(cycle, 0) << what;
                ++cycle;
            } else if (row.word == "Cycle_End") {
                EXPECT_EQ(cycle, 1) << what;
                --cycle;
            } else {
                EXPECT_GE(row.number, 0) << what;
                EXPECT_LE(row.number, 16) << what;
            }
            // Labels of both kinds of variable must match a display text collected above from
            // plain and "_2" binding lines.
            if (row.word == "Variable" || row.word == "Variable_Iindirect") {
                EXPECT_TRUE(display_texts.contains(row.comment)) << what << " label " << row.comment.constData();
            }
        }
        EXPECT_EQ(depth, 0) << what;
        EXPECT_GE(functions, 1) << what;
    }
}
