/*
 * Builds and reads colour combo boxes whose items carry a colour number as their uint data.
 * fill_colour_combo adds the named entries with swatches, combo_colour reads the number of the
 * current item, and select_combo_colour looks an item up by that number, appending a "Custom"
 * entry when no item holds it.
 */
#include "designer/colour_combo.h"

#include "designer/panel_painter.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <utility>

namespace {

// The array's order is the order of the combo's items, so index 0 is Black.
const std::array<std::pair<const char*, uint32_t>, 16> kNamedColours{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

} // namespace

QIcon colour_swatch(uint32_t colour)
{
    QPixmap pm(16, 12);
    pm.fill(colour_of(colour));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // drawRect with width-1 and height-1 covers the full 16 by 12 pixels, so the one-pixel black
    // frame stays inside the pixmap.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

void fill_colour_combo(QComboBox* combo)
{
    for (const auto& [name, colour] : kNamedColours)
        combo->addItem(colour_swatch(colour), QString::fromLatin1(name), QVariant::fromValue<uint>(colour));
}

uint32_t combo_colour(const QComboBox* combo)
{
    const QVariant v = combo->currentData();
    // An empty combo, or an item without data, yields 0, the number Black holds.
    return v.isValid() ? v.toUInt() : 0;
}

void select_combo_colour(QComboBox* combo, uint32_t colour)
{
    // findData compares the stored uint. Each unknown colour appends one more "Custom" item, and
    // the same colour chosen again then finds that item.
    int index = combo->findData(QVariant::fromValue<uint>(colour));
    if (index < 0) {
        combo->addItem(colour_swatch(colour), QStringLiteral("Custom"), QVariant::fromValue<uint>(colour));
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}
