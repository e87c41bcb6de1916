/*
 * Lays out and paints printed pages of the "3rd Party Control" table. third_party_print_layout
 * makes one layout for a print-out: the line height from the page height, column edges in
 * proportion to the grid's widths, and a font shrunk until each column's widest text fits between
 * its insets. print_third_party_page then paints one page with it: the header lines, the title
 * band, the frame and lines, and the page's slice of grid rows given by third_party_page_rows.
 * Every text is measured once at the starting size, and each column keeps only its widest texts,
 * so each smaller font re-measures just those few strings.
 */
#include "comm/ui/third_party_print.h"

#include "core/build_config.h"
#include "platform/text8.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

std::array<int, kThirdPartyColumns> third_party_print_columns(int page_width,
                                                              const std::array<int, kThirdPartyColumns>& widths)
{
    // x[0] is never written, so the first column always starts at 0.
    std::array<int, kThirdPartyColumns> x{};
    // Negative widths count as 0, and the 64-bit sums keep page_width times sum from overflowing
    // an int.
    int64_t total = 0;
    for (int w : widths)
        total += std::max(w, 0);
    int64_t sum = 0;
    for (int k = 1; k < kThirdPartyColumns; ++k) {
        sum += std::max(widths[size_t(k - 1)], 0);
        // For example, with a total of 200 on an 800-wide page, a column whose preceding widths
        // sum to 150 starts at 800 * 150 / 200 = 600; a zero total puts every edge at 0.
        x[size_t(k)] = total > 0 ? static_cast<int>(int64_t(page_width) * sum / total) : 0;
    }
    return x;
}

int third_party_page_count(int grid_rows)
{
    // Ceiling division with at least one page: 0 rows give 1 page, 46 give 1, 47 give 2.
    return std::max(1, (grid_rows + kThirdPartyRowsPerPage - 1) / kThirdPartyRowsPerPage);
}

third_party_page_header_s third_party_page_header(const QString& file_name, uint16_t check_code, int page)
{
    return {QLatin1String(build::edition_name()) + QStringLiteral(" filename: ") + file_name, QStringLiteral("Page: %1").arg(page),
            QStringLiteral("check code: 0x") + QStringLiteral("%1").arg(check_code, 4, 16, QLatin1Char('0')).toUpper()};
}

namespace {

QString text_of(const QByteArray& b) { return platform::from_8bit(b); }

// Text at x, vertically centred in the line from `top` with height h.
void line_text(QPainter& p, int x, int top, int h, const QString& text)
{
    const QFontMetrics fm = p.fontMetrics();
    // Baseline = line centre - half the font height + ascent; for h = 20, font height 12 and
    // ascent 10, the baseline is top + 10 - 6 + 10 = top + 14.
    p.drawText(x, top + h / 2 - fm.height() / 2 + fm.ascent(), text);
}

// A cell's text from the column's left edge (clear of its line), kept inside its column.
void cell_text(QPainter& p, const third_party_print_layout_s& layout, int column, int top, const QString& text)
{
    const int left = layout.x[size_t(column)];
    const int right = layout.column_right(column);
    p.save();
    // The clip keeps a long text out of the next column; its width never goes below 0 when two
    // column edges cross.
    p.setClipRect(QRect(left, top, std::max(0, right - left), layout.line_height));
    line_text(p, left + layout.inset, top, layout.line_height, text);
    p.restore();
}

// A column's widest texts at the first font size: the title and the cells within a fifth of
// the widest, at most kCandidates of them. A smaller font keeps their order but for rounding,
// so only they are measured again.
constexpr int kCandidates = 32;
constexpr double kCandidateShare = 0.8;

struct column_measure_s {
    int widest = 0;
    std::vector<QString> candidates;
};

// Row 0 is the column's title from kThirdPartyTitles; every other row is the table's cell
// converted from 8-bit text.
QString column_text(const ThirdPartyTable& table, int row, int column)
{
    return row == 0 ? QString::fromLatin1(kThirdPartyTitles[size_t(column)]) : text_of(table.cell(row, column));
}

column_measure_s measure_column(const QFontMetrics& fm, const ThirdPartyTable& table, int column)
{
    // The "Select" column prints a cross, not its cells.
    const int rows = column == kThirdPartySelectColumn ? 1 : table.row_count();
    std::vector<std::pair<int, int>> widths; // (width, row), row 0 the title
    widths.reserve(size_t(std::max(rows, 1)));
    column_measure_s m;
    // At least row 0 is measured, so the title is measured even when the table reports no rows.
    for (int row = 0; row < std::max(rows, 1); ++row) {
        const int w = fm.horizontalAdvance(column_text(table, row, column));
        widths.emplace_back(w, row);
        m.widest = std::max(m.widest, w);
    }
    // For a widest text of 200 px the floor is 160, so texts under 160 px are dropped; the widest
    // one itself is always kept.
    const int floor = static_cast<int>(m.widest * kCandidateShare);
    std::erase_if(widths, [floor](const std::pair<int, int>& w) { return w.first < floor; });
    const auto keep = widths.begin() + std::min<std::ptrdiff_t>(kCandidates, std::ssize(widths));
    // Only the first kCandidates places are sorted, widest first (equal widths by higher row
    // first), so when more texts qualify the widest 32 are kept.
    std::partial_sort(widths.begin(), keep, widths.end(), std::greater<>());
    for (auto it = widths.begin(); it != keep; ++it)
        m.candidates.push_back(column_text(table, it->second, column));
    return m;
}

} // namespace

third_party_page_rows_s third_party_page_rows(int page, int grid_rows)
{
    // Page 1 starts at grid row 0 and page 2 at row 46; the 64-bit product keeps a huge page
    // number from overflowing.
    const int64_t first = int64_t(kThirdPartyRowsPerPage) * std::max(page - 1, 0);
    const int64_t end = std::min<int64_t>(first + kThirdPartyRowsPerPage, grid_rows);
    // A page below 1 or past the last row gets the empty range {0, 0}, so the row loop prints
    // nothing.
    if (page < 1 || first >= grid_rows)
        return {};
    // For example, 50 grid rows on page 2 give rows 46 to 50.
    return {static_cast<int>(first), static_cast<int>(end)};
}

third_party_print_layout_s third_party_print_layout(const QPaintDevice* device, const QSize& page,
                                                    const ThirdPartyTable& table,
                                                    const std::array<int, kThirdPartyColumns>& column_widths)
{
    third_party_print_layout_s l;
    l.width = page.width();
    // Integer division: a page 1000 high gives lines of 20.
    l.line_height = page.height() / kThirdPartyPageLines;
    // One eighth of a line and never less than 1: a line of 20 gives an inset of 2.
    l.inset = std::max(1, l.line_height / 8);
    l.x = third_party_print_columns(l.width, column_widths);
    // The room can be negative for a column narrower than both insets; it is clamped to 0 before
    // dividing, which drives the shrink factor to 0.
    auto room = [&l](int c) { return l.column_right(c) - l.x[size_t(c)] - 2 * l.inset; };
    // From 6/10 of a line down, until the widest text of every column fits between its insets.
    int size = std::max(1, l.line_height * 6 / 10);
    l.font.setPixelSize(size);
    std::array<column_measure_s, kThirdPartyColumns> columns;
    double shrink = 1.0;
    {
        const QFontMetrics fm(l.font, const_cast<QPaintDevice*>(device));
        for (int c = 0; c < kThirdPartyColumns; ++c) {
            columns[size_t(c)] = measure_column(fm, table, c);
            const int need = columns[size_t(c)].widest;
            // Keeps the smallest room-to-need ratio over all columns: a room of 90 for a need of
            // 120 gives 0.75.
            if (need > room(c))
                shrink = std::min(shrink, double(std::max(room(c), 0)) / need);
        }
    }
    // Each pass drops the size by at least 1 px, or straight to size * shrink when that is smaller
    // (12 at 0.75 gives 9), then re-measures only the candidates; it stops once all fit or at 1
    // px.
    while (shrink < 1.0 && size > 1) {
        size = std::max(1, std::min(size - 1, static_cast<int>(size * shrink)));
        l.font.setPixelSize(size);
        const QFontMetrics fm(l.font, const_cast<QPaintDevice*>(device));
        shrink = 1.0;
        for (int c = 0; c < kThirdPartyColumns; ++c)
            for (const QString& t : columns[size_t(c)].candidates) {
                const int need = fm.horizontalAdvance(t);
                if (need > room(c))
                    shrink = std::min(shrink, double(std::max(room(c), 0)) / need);
            }
    }
    return l;
}

void print_third_party_page(QPainter& p, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what)
{
    print_third_party_page(p, page, table, what,
                           third_party_print_layout(p.device(), page.size(), table, what.column_widths));
}

void print_third_party_page(QPainter& p, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what, const third_party_print_layout_s& layout)
{
    // A page too small to hold a line, or with no width, gets nothing painted.
    const int width = layout.width;
    const int h = layout.line_height;
    if (h <= 0 || width <= 0)
        return;
    const std::array<int, kThirdPartyColumns>& x = layout.x;
    p.save();
    // From here on every drawing coordinate is relative to the page's top-left corner; restore()
    // undoes the translation and the font.
    p.translate(page.topLeft());
    p.setFont(layout.font);
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();

    // Lines 0 and 1: file, page, check code.
    const third_party_page_header_s header = third_party_page_header(what.file_name, table.check_code(), what.page);
    line_text(p, 0, 0, h, header.file);
    line_text(p, width - fm.horizontalAdvance(header.page), 0, h, header.page);
    line_text(p, 0, h, h, header.check_code);

    // Title band, frame and lines.
    const int bottom = page.height();
    p.fillRect(QRect(0, 3 * h, width, h), QColor(QRgb(kThirdPartyTitleBandColour)));
    for (int k = 0; k < kThirdPartyColumns; ++k)
        cell_text(p, layout, k, 3 * h, QString::fromLatin1(kThirdPartyTitles[size_t(k)]));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 4 * h, width - 1, bottom - 4 * h - 1));
    for (int k = 1; k < kThirdPartyColumns; ++k)
        p.drawLine(x[size_t(k)], 3 * h, x[size_t(k)], bottom);
    for (int line = 5; line < kThirdPartyPageLines; ++line)
        p.drawLine(0, line * h, width, line * h);

    // Rows.
    const third_party_page_rows_s rows = third_party_page_rows(what.page, table.row_count());
    for (int row = rows.first; row < rows.end; ++row) {
        const int top = (kThirdPartyFirstRowLine + row - rows.first) * h;
        // Columns before the select column print text; a selected row gets a cross from the select
        // column's edge to the order column's edge, and the order column prints its text after it.
        for (int c = 0; c < kThirdPartySelectColumn; ++c)
            cell_text(p, layout, c, top, text_of(table.cell(row, c)));
        if (table.selected(row)) {
            const int l = x[size_t(kThirdPartySelectColumn)], r = x[size_t(kThirdPartyOrderColumn)];
            p.drawLine(l, top, r, top + h);
            p.drawLine(r, top, l, top + h);
        }
        cell_text(p, layout, kThirdPartyOrderColumn, top, text_of(table.cell(row, kThirdPartyOrderColumn)));
    }
    p.restore();
}
