#pragma once
// The message boxes of the link's errors: each code's caption, text and icon, in one place.
#include "comm/link_errors.h"
#include "platform/msgbox.h"

class QWidget;

struct link_error_text_s {
    QString caption;
    QString text;
    platform::MsgIcon icon = platform::MsgIcon::None;
};

link_error_text_s link_error_text(LinkError code, const QString& detail = QString());

// Shows the code's box (OK only) over `parent`.
void show_link_error(LinkError code, const QString& detail = QString(), QWidget* parent = nullptr);
