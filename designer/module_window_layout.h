#pragma once
// The panel-layout (element) table of a module type as its module control window reads it:
// one control a line, 19 columns, read through `TOrv` as table kind 2. Problems found while a
// window is built (a malformed number, a line that binds no row of the module) are collected
// with the table's name and the line number and reported once, in one message.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One line of the layout table (columns numbered from 1).
struct layout_line_s {
    int line = 0;                         // line number in the file, from 1
    std::array<QByteArray, 20> text{};    // text columns (1, 2, 7, 8, 9, 11, 13, 15 to 19)
    std::array<int32_t, 20> num{};        // integer columns (3, 4, 5, 6, 10, 12, 14, 18, 19)

    const QByteArray& keyword() const { return text[1]; }
    int32_t left() const { return num[3]; }
    int32_t top() const { return num[4]; }
    int32_t width() const { return num[5]; }
    int32_t height() const { return num[6]; }
};

// Problems of one table, each naming the table and the line.
class LayoutProblems {
public:
    explicit LayoutProblems(QString table = {}) : table_(std::move(table)) {}
    void set_table(const QString& table) { table_ = table; }
    const QString& table() const { return table_; }

    // "Error in table "<table>", line <line>: <what>."
    void add(int line, const QString& what);
    // A complete text (the reader's own error).
    void add_text(const QString& text);

    bool empty() const { return items_.isEmpty(); }
    const QStringList& items() const { return items_; }
    // Writes every problem to the debug log and shows the first in an "Error" box.
    void report() const;

private:
    QString table_;
    QStringList items_;
};

// The layout tables of the Data folder as read from their files, kept by name: every module
// window of a type reads the same table. A file whose size or time changed is read again.
class LayoutTableFiles {
public:
    // The bytes and path of the table's file; false when it cannot be read.
    bool read(const QString& name, QByteArray* content, QString* path);

private:
    struct file_s {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray content;
    };
    std::unordered_map<QString, file_s> files_;
};

// Reads the table `name` of the Data folder (through `files` when given). A table that cannot
// be loaded shows the reader's own "Error" box and gives no lines. Malformed integers are
// added to `problems`.
std::vector<layout_line_s> read_layout_table(const QString& name, LayoutProblems& problems,
                                             LayoutTableFiles* files = nullptr);
// The same from bytes (tests, and tables held in memory).
std::vector<layout_line_s> read_layout_bytes(const QByteArray& content, const QString& name,
                                             LayoutProblems& problems);

// Lenient decimal of columns 7, 8 and 15: the leading number of the text, 0 when none.
float layout_decimal(const QByteArray& text);
// Strict integer; false when the text is empty or not an integer.
bool layout_int(const QByteArray& text, int32_t* out);

// The decimal digit that is the second character of `text` (knob face, fader and check
// button name digit); false when there is none.
bool second_char_digit(const QByteArray& text, int32_t* out);

// Keywords of the first level and of the second-level window.
namespace layout_kw {
inline constexpr const char* grp_btn = "GrpBtn";
inline constexpr const char* eq_grp_btn = "EQGrpBtn";
inline constexpr const char* group_box = "GroupBox";
inline constexpr const char* panel = "Panel";
inline constexpr const char* pan_label = "PanLabel";
inline constexpr const char* brix_check_box = "BrixCheckBox";
inline constexpr const char* brix_button = "BRIX_Button";
inline constexpr const char* lamp = "Brix_imled";
inline constexpr const char* check_button = "SCheckButton";
inline constexpr const char* knob = "BMPknob";
inline constexpr const char* fader = "DovirivBar";
inline constexpr const char* meter = "LedBar";
inline constexpr const char* combo = "ORVComboBox";
inline constexpr const char* level_button = "levelbutton";
inline constexpr const char* group_box_2 = "GroupBox_2";
inline constexpr const char* panel_2 = "Panel_2";
inline constexpr const char* pan_label_2 = "PanLabel_2";
inline constexpr const char* brix_check_box_2 = "BrixCheckBox_2";
inline constexpr const char* fader_2 = "DovirivBar_2";
inline constexpr const char* check_button_2 = "SCheckButton_2";
inline constexpr const char* knob_2 = "BMPknob_2";
inline constexpr const char* selector_2 = "Orv_radio_2";
} // namespace layout_kw

// Whether a first-level keyword makes a control bound to a row.
bool first_level_binds_row(const QByteArray& keyword);
// Whether a second-level keyword makes a control bound to a row of the level group.
bool second_level_binds_row(const QByteArray& keyword);
// Whether the keyword belongs to the second-level window (ends in "_2").
bool is_second_level(const QByteArray& keyword);
