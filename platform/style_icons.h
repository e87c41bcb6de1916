#pragma once
// The style's own pictures for tool buttons and push buttons, taken straight from the pictures
// the widget library carries, without asking the desktop's icon theme first (that lookup reads
// the theme's folders on first use, a cost the first screen does not need). The pictures are
// those the style shows when the theme has none, on every desktop.
#include <QIcon>
#include <QStyle>

namespace platform {

// The picture of `which`; the style's standard icon for a picture this table does not hold.
QIcon style_icon(const QStyle* style, QStyle::StandardPixmap which);

} // namespace platform
