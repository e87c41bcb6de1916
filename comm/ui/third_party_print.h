#pragma once
// The print-out of the "3rd Party Control" table: pages of 50 lines, the file name and page
// number on line 0, the check code on line 1, the grey title band on line 3 and up to 46 grid
// rows from line 4 on; the columns are as wide, in proportion, as the grid's columns.
#include "comm/third_party_table.h"

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>

class QPainter;
class QPaintDevice;

constexpr int kThirdPartyPageLines = 50;
constexpr int kThirdPartyRowsPerPage = 46;
constexpr int kThirdPartyFirstRowLine = 4;
constexpr unsigned kThirdPartyTitleBandColour = 0xCCCCCC;

// Left edges of the 16 columns on a page of that width: x(0) = 0, x(k) = width x (sum of the
// widths of columns 0 to k - 1) / (sum of all widths), integer arithmetic.
std::array<int, kThirdPartyColumns> third_party_print_columns(int page_width,
                                                              const std::array<int, kThirdPartyColumns>& widths);

// Pages a grid of that many rows (the title row included) takes: 46 rows a page.
int third_party_page_count(int grid_rows);
// The grid rows a page prints: from `first` up to, not including, `end`.
struct third_party_page_rows_s {
    int first = 0;
    int end = 0;
};
third_party_page_rows_s third_party_page_rows(int page, int grid_rows);

struct third_party_page_s {
    int page = 1;                 // 1, 2, ...: grid rows from 46 (page - 1) on
    QString file_name;            // the document's full path
    std::array<int, kThirdPartyColumns> column_widths{}; // the grid's current widths
};

// The texts of lines 0 and 1: the file line, the page number (right-aligned on line 0) and the
// check-code line.
struct third_party_page_header_s {
    QString file;
    QString page;
    QString check_code;
};
third_party_page_header_s third_party_page_header(const QString& file_name, uint16_t check_code, int page);

// How a page is laid out: 50 lines of `line_height`, the columns' left edges, the text inset
// from a column's edges, and the font: 6/10 of a line high, smaller where a title or a cell
// of the table would not show whole in its column (every page of a table takes one font).
struct third_party_print_layout_s {
    int line_height = 0;
    int width = 0;
    int inset = 1;
    std::array<int, kThirdPartyColumns> x{};
    QFont font;
    // The right edge of a column: the next column's left edge, the page's for the last.
    int column_right(int column) const { return column + 1 < kThirdPartyColumns ? x[size_t(column + 1)] : width; }
};
// The layout of a page of `page` size on `device` (which the fonts are measured for) with the
// grid's column widths, for the titles and every row of `table`. Every text is measured once;
// made once for a print-out, it serves each of its pages.
third_party_print_layout_s third_party_print_layout(const QPaintDevice* device, const QSize& page,
                                                    const ThirdPartyTable& table,
                                                    const std::array<int, kThirdPartyColumns>& column_widths);

// Paints one page of the table into `page` (device coordinates of the painter) with the
// layout of the print-out.
void print_third_party_page(QPainter& painter, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what, const third_party_print_layout_s& layout);
// The same, with a layout made for this page alone.
void print_third_party_page(QPainter& painter, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what);
