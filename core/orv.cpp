// The reader of the comma-separated tables of the Data folder (TOrv).
#include "core/orv.h"

#include "core/value_text.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/text8.h"

#include <QFile>


namespace {

// Integer columns of each kind (1-based). Kind 2 columns 18 and 19 are text that can also be
// read as integers.
bool int_column(int kind, int column)
{
    // Any other kind has no integer columns, so its parse keeps only columns 17 to 19.
    switch (kind) {
    case TOrv::kCatalogue:
        return column == 7 || column == 8 || column == 12 || column == 13 || column == 16;
    case TOrv::kElementTable:
        return column == 3 || column == 4 || column == 5 || column == 6 || column == 10
            || column == 12 || column == 14;
    case TOrv::kFunctionTable:
        return column == 4;
    default:
        return false;
    }
}

bool text_column(int kind, int column)
{
    switch (kind) {
    case TOrv::kCatalogue:
        return (column >= 1 && column <= 6) || column == 9 || column == 10 || column == 11
            || column == 14 || column == 15;
    case TOrv::kElementTable:
        // Every kind-2 column up to 19 that is not an integer column is text, including 18 and 19.
        return column >= 1 && column <= 19 && !int_column(kind, column);
    case TOrv::kFunctionTable:
        return column == 1 || column == 2 || column == 3 || column == 5 || column == 6;
    default:
        return false;
    }
}

} // namespace

TOrv::TOrv(QObject* owner) : QObject(owner) {}

bool TOrv::is_int_column(int kind, int column) { return int_column(kind, column); }
bool TOrv::is_text_column(int kind, int column) { return text_column(kind, column); }

// path_ is saved around load_bytes because that call clears it, and the error is recorded
// afterwards because it clears the error too; a failed open loads empty content so no old rows
// remain.
bool TOrv::init_date(const QString& name)
{
    path_ = platform::program_file(QStringLiteral("Data/") + name + QStringLiteral(".csv"));
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) {
        load_bytes(QByteArray(), name);
        path_ = f.fileName();
        record_error(QStringLiteral("Error: the table \"%1\" cannot be read (%2).")
                         .arg(path_, f.errorString()));
        return false;
    }
    const QString path = path_;
    load_bytes(f.readAll(), name);
    path_ = path;
    return true;
}

void TOrv::load_bytes(const QByteArray& content, const QString& name, const QString& path)
{
    load_bytes(content, name);
    path_ = path;
}

// Resets the cursor, parse buffers and the find_first index so nothing from earlier content is
// reused. Example: "a,b\r\nc\n" gives lines "a,b" and "c"; "a\n\n" gives "a" and one empty line.
void TOrv::load_bytes(const QByteArray& content, const QString& name)
{
    name_ = name;
    path_.clear();
    error_.clear();
    lines_ = content.split('\n');
    // A final line break ends the last line; it does not start an empty one.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    for (QByteArray& l : lines_)
        if (l.endsWith('\r'))
            l.chop(1);
    cursor_ = 0;
    row_parsed_ = false;
    text_.fill(QByteArray());
    ints_.fill(0);
    indexed_kind_ = indexed_column_ = 0;
    first_row_of_.clear();
}

// Builds a map from the column's value to its first row once per kind and column; try_emplace
// keeps the earliest row for duplicates. A miss leaves the cursor at the end.
int32_t TOrv::find_first(int k, int column, int32_t value)
{
    kind = k;
    if (indexed_kind_ != k || indexed_column_ != column) {
        first_row_of_.clear();
        for (first(); !end_record(); next())
            first_row_of_.try_emplace(get_int(k, column), cursor_);
        indexed_kind_ = k;
        indexed_column_ = column;
    }
    const auto it = first_row_of_.find(value);
    if (it == first_row_of_.end()) {
        cursor_ = row_count();
        return -1;
    }
    SetRecord(it->second);
    return it->second;
}

// Every message goes to the debug log, but only the first since the last load is kept and emitted.
void TOrv::record_error(const QString& text)
{
    platform::debug_log(text);
    if (!error_.isEmpty())
        return;
    error_ = text;
    if (report_errors_)
        emit error_reported(text);
}

// On failure `out` is 0 and the row number in the message is 1-based (cursor 0 reads "row 1").
bool TOrv::convert_int_field(const QByteArray& field, int column, int32_t* out,
                             bool empty_is_zero)
{
    if (field.isEmpty() && empty_is_zero) {
        *out = 0;
        return true;
    }
    if (text_to_int32(field, out))
        return true;
    *out = 0;
    const QString where = path_.isEmpty() ? name_ : path_;
    record_error(QStringLiteral("Error in table \"%1\", row %2, column %3: \"%4\" is not an integer.")
                     .arg(where)
                     .arg(cursor_ + 1)
                     .arg(column)
                     .arg(platform::from_8bit(field)));
    return false;
}

// Buffers are cleared first, so an out-of-range cursor reads as zeros and empty texts. Fields
// split at every comma with no quoting, and the loop runs to size() inclusive so the last field is
// taken: "a,,5" gives "a", "" and "5".
void TOrv::work_line_rec()
{
    text_.fill(QByteArray());
    ints_.fill(0);
    row_parsed_ = false;
    parsed_kind_ = kind;
    if (cursor_ < 0 || cursor_ >= row_count())
        return;
    row_parsed_ = true;
    const QByteArray& line = lines_.at(cursor_);
    int column = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size() && column < kMaxColumns; ++i) {
        if (i < line.size() && line[i] != ',')
            continue;
        const QByteArray field = line.mid(start, i - start);
        start = i + 1;
        ++column;
        if (int_column(kind, column)) {
            convert_int_field(field, column, &ints_[column - 1]);
        } else if (text_column(kind, column)) {
            if (field.isEmpty() && kind == kElementTable && (column == 1 || column == 2))
                text_[column - 1] = "0";
            else
                text_[column - 1] = field;
        } else if (column >= 17) {
            // Columns 17 to 19 are split for every kind.
            text_[column - 1] = field;
        }
    }
    // Missing kind-2 columns 1 and 2 read like empty ones.
    if (kind == kElementTable) {
        // A line with one field, such as "x", gets "0" in column 2.
        for (int c = column + 1; c <= 2; ++c)
            text_[c - 1] = "0";
    }
}

void TOrv::first()
{
    cursor_ = 0;
    work_line_rec();
}

// Reaching the end does not reparse, so the last row's fields stay readable.
void TOrv::next()
{
    if (cursor_ < row_count())
        ++cursor_;
    if (cursor_ < row_count())
        work_line_rec();
}

void TOrv::last()
{
    if (row_count() == 0)
        return;
    cursor_ = row_count() - 1;
    work_line_rec();
}

// At row 0 this reparses row 0.
void TOrv::prior()
{
    if (cursor_ > 0)
        --cursor_;
    work_line_rec();
}

void TOrv::SetRecord(int n)
{
    cursor_ = n;
    work_line_rec();
}

// Asking with another kind reparses the row; kind-2 columns 18 and 19 are converted on each call,
// so a bad one is reported each time.
int32_t TOrv::get_int(int k, int column)
{
    kind = k;
    if (row_parsed_ && parsed_kind_ != k)
        work_line_rec();
    if (column < 1 || column > kMaxColumns)
        return 0;
    if (int_column(k, column))
        return ints_[column - 1];
    if (k == kElementTable && (column == 18 || column == 19)) {
        int32_t v = 0;
        convert_int_field(text_[column - 1], column, &v);
        return v;
    }
    return 0;
}

QByteArray TOrv::get_str(int k, int column)
{
    kind = k;
    if (row_parsed_ && parsed_kind_ != k)
        work_line_rec();
    if (column < 1 || column > kMaxColumns || !text_column(k, column))
        return QByteArray();
    return text_[column - 1];
}

fun_obj_row_s make_fun_obj_row(TOrv& table, bool* ok)
{
    fun_obj_row_s r;
    r.word = table.get_str(TOrv::kFunctionTable, 1);
    r.argument = table.get_str(TOrv::kFunctionTable, 2);
    const QByteArray v = table.get_str(TOrv::kFunctionTable, 3);
    // Every row holds an integer in column 3: an empty one is malformed too.
    const bool good = table.convert_int_field(v, 3, &r.value, false);
    r.number = table.get_int(TOrv::kFunctionTable, 4);
    r.comment = table.get_str(TOrv::kFunctionTable, 5);
    if (ok)
        *ok = good;
    return r;
}

// Returns true on the "Cycle_End" row without adding it, which ends the caller's reading.
bool read_fun_obj_row(TOrv& table, std::vector<fun_obj_row_s>& ring)
{
    if (table.get_str(TOrv::kFunctionTable, 1) == "Cycle_End")
        return true;
    ring.push_back(make_fun_obj_row(table));
    return false;
}

// The returned reference holds only until the vector grows again.
fun_obj_row_s& add_fun_obj_row(TOrv& table, std::vector<fun_obj_row_s>& ring)
{
    ring.push_back(make_fun_obj_row(table));
    return ring.back();
}
