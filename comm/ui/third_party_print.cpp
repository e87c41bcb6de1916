#include "comm/ui/third_party_print.h"

#include "core/build_config.h"
#include "platform/text8.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

std::array<int, kThirdPartyColumns> third_party_print_columns(int page_width,
                                                              const std::array<int, kThirdPartyColumns>& widths)
{
    std::array<int, kThirdPartyColumns> x{};
    int64_t total = 0;
    for (int w : widths)
        total += std::max(w, 0);
    int64_t sum = 0;
    for (int k = 1; k < kThirdPartyColumns; ++k) {
        sum += std::max(widths[size_t(k - 1)], 0);
        x[size_t(k)] = total > 0 ? static_cast<int>(int64_t(page_width) * sum / total) : 0;
    }
    return x;
}

int third_party_page_count(int grid_rows)
{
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
    p.drawText(x, top + h / 2 - fm.height() / 2 + fm.ascent(), text);
}

// A cell's text from the column's left edge (clear of its line), cut at the next column.
void cell_text(QPainter& p, const std::array<int, kThirdPartyColumns>& x, int column, int right_edge, int top, int h,
               const QString& text)
{
    const int left = x[size_t(column)];
    const int right = column + 1 < kThirdPartyColumns ? x[size_t(column + 1)] : right_edge;
    const int inset = std::max(1, h / 8);
    p.save();
    p.setClipRect(QRect(left, top, std::max(0, right - left), h));
    line_text(p, left + inset, top, h, text);
    p.restore();
}

} // namespace

void print_third_party_page(QPainter& p, const QRect& page, const ThirdPartyTable& table,
                            const third_party_page_s& what)
{
    const int width = page.width();
    const int h = page.height() / kThirdPartyPageLines;
    if (h <= 0 || width <= 0)
        return;
    const std::array<int, kThirdPartyColumns> x = third_party_print_columns(width, what.column_widths);
    p.save();
    p.translate(page.topLeft());
    QFont font = p.font();
    font.setPixelSize(std::max(1, h * 6 / 10));
    p.setFont(font);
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
        cell_text(p, x, k, width, 3 * h, h, QString::fromLatin1(kThirdPartyTitles[size_t(k)]));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 4 * h, width - 1, bottom - 4 * h - 1));
    for (int k = 1; k < kThirdPartyColumns; ++k)
        p.drawLine(x[size_t(k)], 3 * h, x[size_t(k)], bottom);
    for (int line = 5; line < kThirdPartyPageLines; ++line)
        p.drawLine(0, line * h, width, line * h);

    // Rows.
    const int first = kThirdPartyRowsPerPage * (what.page - 1);
    for (int i = 0; i < kThirdPartyRowsPerPage && first + i < table.row_count(); ++i) {
        const int row = first + i;
        const int top = (kThirdPartyFirstRowLine + i) * h;
        for (int c = 0; c < kThirdPartySelectColumn; ++c)
            cell_text(p, x, c, width, top, h, text_of(table.cell(row, c)));
        if (table.selected(row)) {
            const int l = x[size_t(kThirdPartySelectColumn)], r = x[size_t(kThirdPartyOrderColumn)];
            p.drawLine(l, top, r, top + h);
            p.drawLine(r, top, l, top + h);
        }
        cell_text(p, x, kThirdPartyOrderColumn, width, top, h, text_of(table.cell(row, kThirdPartyOrderColumn)));
    }
    p.restore();
}
