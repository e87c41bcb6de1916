#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

constexpr int kDesignDpi = 96;
constexpr int kPointsPerInch = 72;

struct stand_in_s {
    const char* designed;
    // Installed families in order of preference; the first one present is taken.
    const char* candidates[3];
};

// "MS Sans Serif" and "Arial" are narrow sans-serif faces; the metric-compatible families of
// the Linux desktop come first, DejaVu Sans (always present with Qt) last.
constexpr stand_in_s kStandIns[] = {
    {"MS Sans Serif", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
    {"Arial", {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
};

} // namespace

int points_to_pixels(int points)
{
    return (points * kDesignDpi + kPointsPerInch / 2) / kPointsPerInch;
}

QString stand_in_family(const QString& family)
{
    const stand_in_s* entry = &kStandIns[0];
    for (const stand_in_s& s : kStandIns)
        if (family.compare(QLatin1String(s.designed), Qt::CaseInsensitive) == 0)
            entry = &s;
    const QStringList installed = QFontDatabase::families();
    for (const char* c : entry->candidates)
        if (installed.contains(QLatin1String(c)))
            return QLatin1String(c);
    return QLatin1String(entry->candidates[std::size(entry->candidates) - 1]);
}

QFont designed_font(const QString& family, int points)
{
    QFont f(stand_in_family(family));
    f.setPixelSize(std::max(1, points_to_pixels(points)));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace platform
