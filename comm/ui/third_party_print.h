#pragma once
// The print-out of the "3rd Party Control" table: pages of 50 lines, the file name and page
// number on line 0, the check code on line 1, the grey title band on line 3 and up to 46 grid
// rows from line 4 on; the columns are as wide, in proportion, as the grid's columns.
#include "comm/third_party_table.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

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

// Paints one page of the table into `page` (device coordinates of the painter).
void print_third_party_page(QPainter& painter, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what);
