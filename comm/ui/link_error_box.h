#pragma once
// The message boxes of the link's errors: each code's caption, text and icon, in one place.
#include "comm/link_errors.h"
#include "comm/port_use.h"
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

// The text of PortHeldByUpdate, which windows also show in a status text of their own.
QString port_held_by_update_text();

// An operation refused because another holds the port: what runs and when to start it again
// ("A store to the processor is running. Press Update again when it has ended."; an MCU
// update and the Options window say their own whole sentence).
QString port_refusal_text(const port_refusal_s& refusal);
// "A store to the processor is running." ...
QString port_running_text(PortOperation op);
// "Press Store again when it has ended." ...
QString port_retry_text(PortOperation op);
// The refusal's box ("Error", warning icon, OK) over `parent`.
void show_port_refusal(const port_refusal_s& refusal, QWidget* parent = nullptr);
