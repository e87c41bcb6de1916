#pragma once
// A window's part of the controls that the interface lock disables while the link
// communicates. Locking saves each control's own enabled state (not its effective state,
// which a disabled parent panel would make false) and disables it; unlocking gives every
// control its saved state back. A second lock while locked does nothing, and so does an
// unlock while unlocked.
#include <QPointer>
#include <vector>

class QAction;
class QObject;
class QWidget;

class LinkLockedControls {
public:
    void add(QWidget* control);
    void add(QAction* control);
    // lock_changed of the link.
    void set_locked(bool locked);
    bool locked() const { return locked_; }

private:
    struct entry_s {
        QPointer<QObject> control;
        bool saved = true;
    };
    std::vector<entry_s> entries_;
    bool locked_ = false;
};
