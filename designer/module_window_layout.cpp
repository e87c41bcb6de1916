/*
 * Turns a module type's panel-layout table into a vector of `layout_line_s`, one per record,
 * reading each line's text columns and integer columns through `TOrv`. Table bytes come from the
 * `LayoutTableFiles` cache when one is given, which rereads a file only when its path, size or
 * modification time changes; otherwise `TOrv` loads the table by name. Problems are gathered in
 * `LayoutProblems` and shown later by `report()`. Small helpers parse column text and sort
 * keywords into first-level and second-level controls.
 */
#include "designer/module_window_layout.h"

#include "core/orv.h"
#include "core/value_text.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Columns 18 and 19 are listed here as text and are also read as integers in read_rows, so a line
// keeps both forms of them.
constexpr int kTextColumns[] = {1, 2, 7, 8, 9, 11, 13, 15, 16, 17, 18, 19};
constexpr int kIntColumns[] = {3, 4, 5, 6, 10, 12, 14};

std::vector<layout_line_s> read_rows(TOrv& table, LayoutProblems& problems)
{
    std::vector<layout_line_s> lines;
    // The kind is set before the table is counted or read, so every access below uses the element
    // table.
    table.kind = TOrv::kElementTable;
    // An empty table gives no lines and skips the reader's error check below.
    if (table.row_count() == 0)
        return lines;
    lines.reserve(static_cast<size_t>(table.row_count()));
    for (table.first(); !table.end_record(); table.next()) {
        layout_line_s l;
        l.line = table.rec_no() + 1;
        for (int c : kTextColumns)
            l.text[static_cast<size_t>(c)] = table.get_str(TOrv::kElementTable, c);
        for (int c : kIntColumns)
            l.num[static_cast<size_t>(c)] = table.get_int(TOrv::kElementTable, c);
        l.num[18] = table.get_int(TOrv::kElementTable, 18);
        l.num[19] = table.get_int(TOrv::kElementTable, 19);
        lines.push_back(std::move(l));
    }
    // The reader's error is added once, as a whole text, after all rows are read.
    if (table.has_error())
        problems.add_text(table.error_text());
    return lines;
}

} // namespace

void LayoutProblems::add(int line, const QString& what)
{
    items_.push_back(QStringLiteral("Error in table \"%1\", line %2: %3.").arg(table_).arg(line).arg(what));
}

void LayoutProblems::add_text(const QString& text)
{
    items_.push_back(text);
}

void LayoutProblems::report() const
{
    // With no problems nothing is logged and no box appears.
    if (items_.isEmpty())
        return;
    for (const QString& p : items_)
        platform::debug_log(p);
    // Every problem goes to the log, but only the first one is shown to the user.
    platform::message_box(QStringLiteral("Error"), items_.first(), platform::MsgIcon::Stop);
}

bool LayoutTableFiles::read(const QString& name, QByteArray* content, QString* path)
{
    const QString file = platform::program_file(QStringLiteral("Data/") + name + QStringLiteral(".csv"));
    const QFileInfo info(file);
    // A missing file returns false before any cache entry is made.
    if (!info.isFile())
        return false;
    file_s& f = files_[name];
    // A new entry has an empty path and size -1, so the first call for a name always reads the
    // file.
    if (f.path != file || f.size != info.size() || f.modified != info.lastModified()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            // The entry that operator[] just created is removed, so a failed open leaves nothing
            // cached.
            files_.erase(name);
            return false;
        }
        f.content = in.readAll();
        f.path = file;
        f.size = info.size();
        f.modified = info.lastModified();
    }
    *content = f.content;
    *path = f.path;
    return true;
}

std::vector<layout_line_s> read_layout_table(const QString& name, LayoutProblems& problems,
                                             LayoutTableFiles* files)
{
    TOrv table;
    table.set_report_errors(false);
    QByteArray content;
    QString path;
    // The cache is used when one is given and the file can be read; otherwise TOrv loads the table
    // by name.
    if (files && files->read(name, &content, &path)) {
        table.load_bytes(content, name, path);
        return read_rows(table, problems);
    }
    if (!table.init_date(name)) {
        // The reader's own box for a table it cannot load.
        platform::message_box(QStringLiteral("Error"), table.error_text(), platform::MsgIcon::Stop);
        return {};
    }
    return read_rows(table, problems);
}

std::vector<layout_line_s> read_layout_bytes(const QByteArray& content, const QString& name,
                                             LayoutProblems& problems)
{
    TOrv table;
    table.set_report_errors(false);
    table.load_bytes(content, name);
    return read_rows(table, problems);
}

float layout_decimal(const QByteArray& text)
{
    // The number is narrowed to float.
    return static_cast<float>(leading_decimal_number(text));
}

bool layout_int(const QByteArray& text, int32_t* out)
{
    return text_to_int32(text, out);
}

bool second_char_digit(const QByteArray& text, int32_t* out)
{
    // "K3" gives 3; "K" or "Kx" gives false and leaves *out unchanged.
    if (text.size() < 2 || text[1] < '0' || text[1] > '9')
        return false;
    *out = text[1] - '0';
    return true;
}

bool first_level_binds_row(const QByteArray& k)
{
    return k == layout_kw::grp_btn || k == layout_kw::eq_grp_btn || k == layout_kw::brix_check_box
        || k == layout_kw::lamp || k == layout_kw::check_button || k == layout_kw::knob
        || k == layout_kw::fader || k == layout_kw::meter || k == layout_kw::combo;
}

bool second_level_binds_row(const QByteArray& k)
{
    return k == layout_kw::brix_check_box_2 || k == layout_kw::fader_2 || k == layout_kw::check_button_2
        || k == layout_kw::knob_2 || k == layout_kw::selector_2;
}

bool is_second_level(const QByteArray& k)
{
    // Only the suffix is tested, so any keyword ending in "_2" counts, whether or not it is listed
    // in layout_kw.
    return k.endsWith("_2");
}
