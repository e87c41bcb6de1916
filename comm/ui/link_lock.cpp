/*
 * Keeps a list of widgets and actions that are disabled together while locked. On unlock, each one
 * gets back the enabled state it had before the lock. Entries hold QPointer, so a control
 * destroyed in the meantime is skipped instead of touched.
 */
#include "comm/ui/link_lock.h"

#include <QAction>
#include <QWidget>

namespace {
// The control's own enabled state: a widget disabled only through its parent keeps true.
bool own_enabled(QObject* o)
{
    // Qt sets WA_ForceDisabled only when setEnabled(false) was called on the widget itself, so a
    // widget greyed out only by its parent reads as enabled here.
    if (auto* w = qobject_cast<QWidget*>(o))
        return !w->testAttribute(Qt::WA_ForceDisabled);
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    // Objects that are neither widgets nor actions count as enabled; set_enabled leaves them
    // alone.
    return true;
}

void set_enabled(QObject* o, bool on)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
}
} // namespace

void LinkLockedControls::add(QWidget* control)
{
    if (control)
        entries_.push_back(entry_s{control, true});
}

void LinkLockedControls::add(QAction* control)
{
    if (control)
        entries_.push_back(entry_s{control, true});
}

void LinkLockedControls::set_locked(bool locked)
{
    // Without this check, a second lock would save every control's state as false (already
    // disabled), and the unlock would then leave them all disabled.
    if (locked == locked_)
        return;
    locked_ = locked;
    for (entry_s& e : entries_) {
        if (!e.control)
            continue;
        if (locked) {
            e.saved = own_enabled(e.control);
            set_enabled(e.control, false);
        } else {
            set_enabled(e.control, e.saved);
        }
    }
}
