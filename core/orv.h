#pragma once
// TOrv: the reader of the comma-separated tables of the program folder's Data folder
// (module catalogue, element tables, function-definition tables). It loads a table as
// lines, keeps a cursor on one row, splits that row into at most 19 columns (no quoting,
// spaces kept) and answers typed questions about the current row's columns.
//
// Table kinds: 1 module catalogue, 2 element table, 3 function-definition table. The kind
// decides which columns are integers; readers set `kind` before moving the cursor, and every
// getter sets it to the kind it is given.
//
// Failures never end the program: a missing or unreadable table gives an empty table and an
// error naming the file; a malformed integer field reads as 0 and gives an error naming the
// table, row and column. Both are written to the debug log, and the first error of a load is
// announced (error_reported) unless reporting is switched off; the reader's user shows it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Name of the module catalogue table.
inline constexpr const char* kFunObjTable = "Fun_Obj_table";

class TOrv : public QObject {
    Q_OBJECT
    Q_PROPERTY(int recoed READ recoed WRITE SetRecord)
public:
    static constexpr int kMaxColumns = 19;
    static constexpr int kCatalogue = 1;
    static constexpr int kElementTable = 2;
    static constexpr int kFunctionTable = 3;

    explicit TOrv(QObject* owner = nullptr);

    // Loads program folder + "Data/" + name + ".csv" (CR LF lines read like LF). Returns false
    // when the file is missing or unreadable; the table is then empty.
    bool init_date(const QString& name);
    // Loads the table from bytes (a file's content); `name` names the table in errors.
    void load_bytes(const QByteArray& content, const QString& name);
    // The same for the bytes of the file at `path` read before (errors name the file).
    void load_bytes(const QByteArray& content, const QString& name, const QString& path);

    // Cursor moves; each parses the row it lands on when that row exists.
    void first();
    void next();   // at most the row count; parses only below it
    void last();
    void prior();  // at least 0
    void SetRecord(int n);
    int32_t rec_no() const { return cursor_; }
    int recoed() const { return cursor_; }
    bool end_record() const { return cursor_ >= row_count(); }
    bool bof_record() const { return cursor_ == 0; }
    int32_t row_count() const { return static_cast<int32_t>(lines_.size()); }

    // Parses the row at the cursor with the current kind.
    void work_line_rec();
    // Moves the cursor to the first row whose integer column `column` of kind `k` holds
    // `value` and returns it; at the end (row count) and -1 when no row does. The column's
    // values are read once per load (malformed fields are recorded then, as a scan would).
    int32_t find_first(int k, int column, int32_t value);

    // The integer of a 1-based column of the current row: 0 for a text column, a column the
    // kind does not have, an empty field or a malformed one.
    int32_t get_int(int kind, int column);
    // The text of a 1-based column: "" for an integer column or a column the kind lacks;
    // kind 2 columns 1 and 2 read "0" when empty.
    QByteArray get_str(int kind, int column);

    // Whether the column is stored as an integer / as text for the kind.
    static bool is_int_column(int kind, int column);
    static bool is_text_column(int kind, int column);

    // The table kind (0 after construction: a row parsed with kind 0 keeps nothing).
    int32_t kind = 0;

    const QString& table_name() const { return name_; }
    const QString& file_path() const { return path_; }
    // Whether the last load failed or a malformed field was met since; the first error's text.
    bool has_error() const { return !error_.isEmpty(); }
    const QString& error_text() const { return error_; }
    // Whether the first error of a load is announced (on by default); the debug log gets every
    // error regardless.
    void set_report_errors(bool on) { report_errors_ = on; }
    // Converts a field of the current row that holds an integer (empty = 0 unless
    // `empty_is_zero` is false); a malformed one gives 0, records an error naming the table,
    // row and column, and returns false.
    bool convert_int_field(const QByteArray& field, int column, int32_t* out,
                           bool empty_is_zero = true);

signals:
    // The first error of a load, while reporting is on (the caller shows it: "Error", stop icon).
    void error_reported(const QString& text);

private:
    void record_error(const QString& text);

    QList<QByteArray> lines_;
    int32_t cursor_ = 0;
    QString name_;
    QString path_;
    QString error_;
    bool report_errors_ = true;
    bool row_parsed_ = false;
    int parsed_kind_ = 0;
    std::array<QByteArray, kMaxColumns> text_{};
    std::array<int32_t, kMaxColumns> ints_{};
    // find_first's index: the first row of each value of one column of one kind.
    int indexed_kind_ = 0, indexed_column_ = 0;
    std::unordered_map<int32_t, int32_t> first_row_of_;
};

// One row of a function-definition table as the list builders keep it.
struct fun_obj_row_s {
    QByteArray word;      // column 1
    QByteArray argument;  // column 2
    int32_t value = 0;    // column 3 as an integer
    int32_t number = 0;   // column 4
    QByteArray comment;   // column 5
};

// Builds a row from the current kind-3 row of `table`; `ok` is false when column 3 is not an
// integer (the error is recorded on the table).
fun_obj_row_s make_fun_obj_row(TOrv& table, bool* ok = nullptr);
// Column 1 "Cycle_End": adds nothing and returns true; otherwise appends the row, false.
bool read_fun_obj_row(TOrv& table, std::vector<fun_obj_row_s>& ring);
// Appends the current row whatever column 1 holds and returns it.
fun_obj_row_s& add_fun_obj_row(TOrv& table, std::vector<fun_obj_row_s>& ring);
