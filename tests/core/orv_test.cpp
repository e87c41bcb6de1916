/*
 * Tests the table reader TOrv, which splits comma-separated rows into fields and reads them as
 * text or as 32-bit integers according to a table kind. The helper `load` feeds bytes to a reader
 * under the table name "T" and sets `kind` afterwards. `ProgramDir` points TESSALY_HOME at a
 * temporary folder so that `init_date` resolves a name to <home>/Data/<name>.csv. In every test
 * the cursor is placed with `first`, `last` or `SetRecord` before fields are read. A malformed
 * integer reads as 0 and leaves an error that `has_error` and `error_text` report, shown in a box
 * only when reporting is switched on.
 */
#include "core/orv.h"
#include "dsp/fn_library.h"
#include "support/msgbox_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shows the errors a reader reports as its users do: an "Error" box with the stop icon.
void show_reports(TOrv& t)
{
    // Each reported text opens a box captioned "Error" with the stop icon, which a MsgBoxRecorder
    // in the test then captures.
    QObject::connect(&t, &TOrv::error_reported, [](const QString& text) {
        platform::message_box(QStringLiteral("Error"), text, platform::MsgIcon::Stop);
    });
}

// Loads `content` as table "T" without message boxes unless asked.
void load(TOrv& t, const QByteArray& content, int kind, bool report = false)
{
    // The reporting flag is set and the box connection made before the bytes are loaded, so the
    // first error of this load reaches the box.
    t.set_report_errors(report);
    if (report)
        show_reports(t);
    // The name "T" is what error texts quote; the malformed-integer test looks for "\"T\"" in the
    // text.
    t.load_bytes(content, QStringLiteral("T"));
    // `kind` is a public field set after loading; the getters also take the kind as their first
    // argument.
    t.kind = kind;
}

// A program folder of its own with Data/<name>.csv files.
class ProgramDir {
public:
    // `old_` is declared before `dir_`, so the previous value is saved before the body overrides
    // the variable with the temporary path.
    ProgramDir() : old_(qgetenv("TESSALY_HOME"))
    {
        // The Data subfolder must exist before `write` opens files in it and before `init_date`
        // looks there.
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        qputenv("TESSALY_HOME", dir_.path().toLocal8Bit());
    }
    // Puts the saved value back so later tests see the environment they started with.
    ~ProgramDir() { qputenv("TESSALY_HOME", old_); }
    void write(const QString& name, const QByteArray& content)
    {
        QFile f(dir_.filePath(QStringLiteral("Data/") + name + QStringLiteral(".csv")));
        // ASSERT_TRUE in a void function returns from `write` only; the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString path() const { return dir_.path(); }

private:
    QByteArray old_;
    QTemporaryDir dir_;
};

} // namespace

// A catalogue row of three fields: the empty middle field reads as "", and column 7, which lies
// past the row's end, reads 0 without setting an error.
TEST(OrvColumns, CatalogueRowOfThreeFields)
{
    TOrv t;
    load(t, "a,,7\n", TOrv::kCatalogue);
    t.first();
    EXPECT_EQ(t.get_str(1, 1), "a");
    EXPECT_EQ(t.get_str(1, 2), "");
    EXPECT_EQ(t.get_str(1, 3), "7");
    EXPECT_EQ(t.get_int(1, 7), 0);
    EXPECT_FALSE(t.has_error());
}

TEST(OrvColumns, TypedAccessByKind)
{
    struct Case {
        int kind;
        int column;
        QByteArray text;  // expected get_str
        int32_t number;   // expected get_int
    };
    // Columns 1..19 hold c1..c19 except integer columns, which hold their column number.
    const QByteArray cat = "n,2,c3,El,Fn,Ti,70,40,1,2,c11,3,13,0E,0E,49,c17,c18,c19\n";
    // An element-table row whose second field is empty and whose last field is empty; the cases
    // below show column 2 reading "0" and column 19 reading "".
    const QByteArray el = "BMPknob,,3,4,5,6,c7,c8,c9,10,c11,12,c13,14,c15,c16,c17,18,\n";
    const QByteArray fn = "Fixed,Var,12,16,lab,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18,c19\n";
    // For the catalogue, integer columns such as 7, 12 and 16 return "" from `get_str` and their
    // number from `get_int`, while text columns do the opposite; columns 0 and 20 lie outside
    // 1..19 and give "" and 0. In element tables column 18 gives both forms, e.g. "18" and 18.
    const std::vector<Case> cases = {
        {1, 1, "n", 0},     {1, 2, "2", 0},     {1, 7, "", 70},     {1, 12, "", 3},
        {1, 16, "", 49},    {1, 14, "0E", 0},   {1, 17, "", 0},     {1, 19, "", 0},
        {1, 20, "", 0},     {1, 0, "", 0},
        {2, 1, "BMPknob", 0}, {2, 2, "0", 0},   {2, 3, "", 3},      {2, 10, "", 10},
        {2, 14, "", 14},    {2, 7, "c7", 0},    {2, 17, "c17", 0},  {2, 18, "18", 18},
        {2, 19, "", 0},
        {3, 1, "Fixed", 0}, {3, 3, "12", 0},    {3, 4, "", 16},     {3, 5, "lab", 0},
        {3, 6, "c6", 0},    {3, 7, "", 0},      {3, 17, "", 0},
    };
    for (const Case& c : cases) {
        TOrv t;
        // Chooses the row text that matches the case's kind.
        load(t, c.kind == 1 ? cat : c.kind == 2 ? el : fn, c.kind);
        t.first();
        EXPECT_EQ(t.get_str(c.kind, c.column), c.text) << "kind " << c.kind << " column " << c.column;
        EXPECT_EQ(t.get_int(c.kind, c.column), c.number) << "kind " << c.kind << " column " << c.column;
        // Reading fields never changes the kind the helper set.
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_FALSE(t.has_error());
    }
}

TEST(OrvColumns, ElementTableEmptyFirstColumnsReadZero)
{
    TOrv t;
    load(t, ",,1\nX\n", TOrv::kElementTable);
    t.first();
    // Empty first and second columns of an element table read "0", and column 2 of the one-field
    // row "X" does too.
    EXPECT_EQ(t.get_str(2, 1), "0");
    EXPECT_EQ(t.get_str(2, 2), "0");
    t.next();
    EXPECT_EQ(t.get_str(2, 1), "X");
    EXPECT_EQ(t.get_str(2, 2), "0");  // missing column reads as empty
}

TEST(OrvColumns, RowOf25FieldsKeeps19AndSpacesStay)
{
    QByteArray line;
    for (int i = 1; i <= 25; ++i)
        line += (i > 1 ? "," : "") + QByteArray(" f") + QByteArray::number(i);
    TOrv t;
    load(t, line, TOrv::kElementTable);
    t.first();
    EXPECT_EQ(t.get_str(2, 1), " f1");
    // Fields 20 to 25 are dropped; the reader keeps the first 19 only.
    EXPECT_EQ(t.get_str(2, 19), " f19");
    EXPECT_EQ(t.get_str(2, 20), "");
}

TEST(OrvColumns, CrLfLinesReadLikeLf)
{
    TOrv a, b;
    // The CR before each LF is stripped, so both tables hold two rows with the same fields.
    load(a, "x,1\r\ny,2\r\n", TOrv::kElementTable);
    load(b, "x,1\ny,2\n", TOrv::kElementTable);
    EXPECT_EQ(a.row_count(), 2);
    EXPECT_EQ(b.row_count(), 2);
    // Both cursors move together, so each pass compares the same row of the two tables.
    for (a.first(), b.first(); !a.end_record(); a.next(), b.next()) {
        EXPECT_EQ(a.get_str(2, 1), b.get_str(2, 1));
        EXPECT_EQ(a.get_str(2, 2), b.get_str(2, 2));
    }
}

TEST(OrvCursor, MovesAndEnds)
{
    TOrv t;
    load(t, "r0\nr1\nr2\n", TOrv::kElementTable);
    EXPECT_EQ(t.row_count(), 3);
    t.first();
    EXPECT_TRUE(t.bof_record());
    // `prior` on the first row keeps the cursor at 0.
    t.prior();
    EXPECT_EQ(t.rec_no(), 0);
    t.last();
    EXPECT_EQ(t.rec_no(), 2);
    EXPECT_EQ(t.get_str(2, 1), "r2");
    // Moving past the last row gives `rec_no` equal to the row count, here 3, and sets
    // `end_record`.
    t.next();
    EXPECT_TRUE(t.end_record());
    EXPECT_EQ(t.rec_no(), 3);
    EXPECT_EQ(t.get_str(2, 1), "r2");  // fields of the last row stay
    t.next();
    // A further `next` at the end does not move past `row_count`.
    EXPECT_EQ(t.rec_no(), 3);
    t.prior();
    EXPECT_EQ(t.get_str(2, 1), "r2");
    t.SetRecord(1);
    EXPECT_EQ(t.get_str(2, 1), "r1");
    // The Qt property "recoed" reads and writes the same cursor as `rec_no` and `SetRecord`.
    EXPECT_EQ(t.property("recoed").toInt(), 1);
    t.setProperty("recoed", 0);
    EXPECT_EQ(t.get_str(2, 1), "r0");
}

// Catalogue rows whose column 16 holds the type; the first row of a type wins, a reload
// forgets the old rows, a malformed field reads as 0.
TEST(OrvCursor, FindFirstRowOfAType)
{
    // Fifteen commas after the name make sixteen fields, so the number after them lands in column
    // 16.
    const QByteArray row = ",,,,,,,,,,,,,,,";
    TOrv t;
    load(t, "a" + row + "49\nb" + row + "52\nc" + row + "49\nd" + row + "x7\n", TOrv::kCatalogue);
    struct case_s {
        int32_t type;
        int32_t row;
        QByteArray name;
    };
    // Type 49 finds row 0, not row 2, since the first match wins; type 0 finds row 3, whose "x7"
    // reads as 0; repeating 52 finds row 1 again, so the search starts from the top and not from
    // the cursor.
    const case_s cases[] = {{52, 1, "b"}, {49, 0, "a"}, {0, 3, "d"}, {52, 1, "b"}};
    for (const case_s& c : cases) {
        EXPECT_EQ(t.find_first(TOrv::kCatalogue, 16, c.type), c.row) << c.type;
        EXPECT_EQ(t.rec_no(), c.row);
        EXPECT_EQ(t.get_str(TOrv::kCatalogue, 1), c.name);
    }
    // Reading the malformed "x7" during the search leaves the error set.
    EXPECT_TRUE(t.has_error());
    // No match returns -1 and leaves the cursor at the end.
    EXPECT_EQ(t.find_first(TOrv::kCatalogue, 16, 7), -1);
    EXPECT_TRUE(t.end_record());

    // Reloading replaces the old rows, so 49 is no longer found and the new row 0 holds 7.
    t.load_bytes("e" + row + "7\n", QStringLiteral("T"));
    EXPECT_EQ(t.find_first(TOrv::kCatalogue, 16, 49), -1);
    EXPECT_EQ(t.find_first(TOrv::kCatalogue, 16, 7), 0);
    EXPECT_EQ(t.get_str(TOrv::kCatalogue, 1), "e");
}

TEST(OrvCursor, EmptyTableAndRowsBeyondTheEndAreSafe)
{
    TOrv t;
    // With no rows, `first` is already at the end; reads through negative or too-large `SetRecord`
    // positions give "" and 0.
    load(t, "", TOrv::kCatalogue);
    t.first();
    EXPECT_TRUE(t.end_record());
    EXPECT_EQ(t.get_str(1, 1), "");
    t.last();
    t.SetRecord(7);
    EXPECT_EQ(t.get_int(1, 16), 0);
    t.SetRecord(-3);
    EXPECT_EQ(t.get_str(1, 1), "");
}

TEST(OrvErrors, MalformedIntegerNamesTableRowAndColumn)
{
    MsgBoxRecorder boxes;
    TOrv t;
    // Column 7 holds "10", then "1x", then "abc"; reporting is switched on, so errors open boxes.
    load(t, "ok,0,,,,,10\nbad,0,,,,,1x\nnext,0,,,,,abc\n", TOrv::kCatalogue, true);
    t.first();
    EXPECT_EQ(t.get_int(1, 7), 10);
    EXPECT_FALSE(t.has_error());
    t.next();
    // The malformed "1x" reads 0, while the row's text fields still read normally.
    EXPECT_EQ(t.get_int(1, 7), 0);
    EXPECT_EQ(t.get_str(1, 1), "bad");
    ASSERT_TRUE(t.has_error());
    EXPECT_TRUE(t.error_text().contains("\"T\"")) << t.error_text().toStdString();
    // The error names the row counting from 1: the second data row is "row 2".
    EXPECT_TRUE(t.error_text().contains("row 2")) << t.error_text().toStdString();
    EXPECT_TRUE(t.error_text().contains("column 7")) << t.error_text().toStdString();
    // An error does not stop the cursor; the next row still reads.
    t.next();
    EXPECT_EQ(t.get_str(1, 1), "next");
    // One box per load: the first error.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
}

TEST(OrvErrors, IntegerFieldForms)
{
    struct Case {
        QByteArray field;
        int32_t value;
        bool ok;
    };
    // A sign, surrounding spaces and the full int32 range are accepted and an empty field reads 0
    // without error; one past INT32_MAX, a fraction, a lone sign and hex form are refused and read
    // 0.
    const std::vector<Case> cases = {
        {"12", 12, true},           {"-7", -7, true},           {"+3", 3, true},
        {" 5 ", 5, true},           {"", 0, true},              {"2147483647", INT32_MAX, true},
        {"-2147483648", INT32_MIN, true}, {"2147483648", 0, false}, {"1.5", 0, false},
        {"-", 0, false},            {"0x10", 0, false},
    };
    for (const Case& c : cases) {
        TOrv t;
        // Six leading commas put the field under test in column 7.
        load(t, ",,,,,," + c.field + "\n", TOrv::kCatalogue);
        t.first();
        EXPECT_EQ(t.get_int(1, 7), c.value) << c.field.constData();
        EXPECT_EQ(!t.has_error(), c.ok) << c.field.constData();
    }
}

TEST(OrvErrors, MissingTableNamesTheFile)
{
    ProgramDir home;
    MsgBoxRecorder boxes;
    TOrv t;
    show_reports(t);
    // A missing file makes `init_date` return false and leaves an empty table at its end; the one
    // box shows the full path looked for.
    EXPECT_FALSE(t.init_date(QStringLiteral("No_such_table")));
    EXPECT_EQ(t.row_count(), 0);
    t.first();
    EXPECT_TRUE(t.end_record());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(boxes.calls[0].text.contains(home.path() + "/Data/No_such_table.csv"))
        << boxes.calls[0].text.toStdString();
}

TEST(OrvLoad, ReadsFromTheDataFolderAndReloads)
{
    ProgramDir home;
    // The file uses CRLF endings; reading it gives rows "a" and "b".
    home.write(QStringLiteral("Tab"), "a,1\r\nb,2\r\n");
    TOrv t;
    ASSERT_TRUE(t.init_date(QStringLiteral("Tab")));
    EXPECT_EQ(t.file_path(), home.path() + "/Data/Tab.csv");
    t.kind = TOrv::kElementTable;
    t.last();
    EXPECT_EQ(t.get_str(2, 1), "b");
    // Rewriting the file and calling `init_date` again replaces the rows: the table now has one
    // row.
    home.write(QStringLiteral("Tab"), "z\n");
    ASSERT_TRUE(t.init_date(QStringLiteral("Tab")));
    EXPECT_EQ(t.row_count(), 1);
}

TEST(OrvLoad, ModuleCatalogueIsKindOne)
{
    ProgramDir home;
    // A catalogue row whose column 16 holds 49, written under the name `kFunObjTable`, which
    // `load_catalogue` reads.
    home.write(QString::fromLatin1(kFunObjTable), "Input module,1,,El,Fn,In,70,40,0,8,,1,0,,,49\n");
    ModuleLibrary library;
    ASSERT_TRUE(library.load_catalogue());
    TOrv* cat = library.module_catalogue.get();
    ASSERT_NE(cat, nullptr);
    // The library's catalogue reader is set to the catalogue kind, so its column 16 reads as an
    // integer.
    EXPECT_EQ(cat->kind, TOrv::kCatalogue);
    cat->first();
    EXPECT_EQ(cat->get_int(1, 16), 49);
}

TEST(FunObjRows, CycleEndAddsNothingOtherRowsAppend)
{
    TOrv t;
    // Function-table columns are word, argument, value, number and comment, as the field checks
    // below show.
    load(t, "Fn_Begin,Real_Time,7,0,first\nCycle_End,,3,0,\nFixed,Var,-2,16,lab\n", TOrv::kFunctionTable);
    std::vector<fun_obj_row_s> ring;
    t.first();
    // The Fn_Begin row is appended and the call returns false; the Cycle_End row returns true and
    // appends nothing.
    EXPECT_FALSE(read_fun_obj_row(t, ring));
    t.next();
    EXPECT_TRUE(read_fun_obj_row(t, ring));
    EXPECT_EQ(ring.size(), 1u);
    // `add_fun_obj_row` appends the current row unconditionally and returns the new element, here
    // Cycle_End with value 3.
    fun_obj_row_s& added = add_fun_obj_row(t, ring);
    EXPECT_EQ(added.word, "Cycle_End");
    EXPECT_EQ(added.value, 3);
    t.next();
    // The third row is appended after the Cycle_End entry added by hand, so the ring holds three
    // entries.
    read_fun_obj_row(t, ring);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[0].word, "Fn_Begin");
    EXPECT_EQ(ring[0].argument, "Real_Time");
    EXPECT_EQ(ring[0].value, 7);
    EXPECT_EQ(ring[0].comment, "first");
    EXPECT_EQ(ring[2].value, -2);
    EXPECT_EQ(ring[2].number, 16);
}

TEST(FunObjRows, ColumnThreeMustHoldAnInteger)
{
    // Column 3 is empty in one line and text in the other; unlike an empty catalogue integer, an
    // empty column 3 here is an error.
    for (const QByteArray& line : {QByteArray("Fixed,Var,,16,x"), QByteArray("Fixed,Var,abc,16,x")}) {
        TOrv t;
        load(t, line, TOrv::kFunctionTable);
        t.first();
        // `ok` starts true so the check proves that `make_fun_obj_row` clears it.
        bool ok = true;
        const fun_obj_row_s r = make_fun_obj_row(t, &ok);
        EXPECT_FALSE(ok) << line.constData();
        EXPECT_EQ(r.value, 0);
        EXPECT_TRUE(t.error_text().contains("column 3"));
    }
}
