/*
 * Measures widths for hand-placed controls: the widest text line scaled by kTranslationRoom, plus
 * a button's icon, margin and frame.
 */
#include "core/ui/text_room.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

int text_room(const QWidget* w, const QString& text)
{
    const QFontMetrics fm(w->font());
    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // The "&" mnemonic marker is not drawn, so it is left out of the width.
        line.remove(QLatin1Char('&'));
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    // Example: a widest line of 100 pixels gives ceil(145.0) = 145.
    return static_cast<int>(std::ceil(widest * kTranslationRoom));
}

int button_room(const QPushButton* b)
{
    const QStyle* s = b->style();
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    // The frame width counts twice, once for each side.
    return text_room(b, b->text()) + icon + s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
           2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
}
