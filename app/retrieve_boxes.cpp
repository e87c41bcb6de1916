/*
 * Shows a retrieve box on the next event-loop turn, naming its preset during "Retrieve all" and
 * holding back the next preset until answered.
 */
#include "app/retrieve_boxes.h"

#include "comm/retrieve_steps.h"

#include <QPointer>
#include <QTimer>

void show_retrieve_box(RetrieveSteps* retrieve, const QString& caption, const QString& text, platform::MsgIcon icon)
{
    QString shown = text;
    if (retrieve) {
        if (const int slot = retrieve->retrieve_all_slot(); slot >= 0)
            shown = QStringLiteral("Preset %1: ").arg(slot + 1) + text;
        retrieve->hold_next_preset();
    }
    // The QPointer lets the answered box release the next preset only if the retrieve still exists
    // by then.
    QTimer::singleShot(0, [r = QPointer<RetrieveSteps>(retrieve), caption, shown, icon] {
        platform::message_box(caption, shown, icon);
        if (r)
            r->release_next_preset();
    });
}
