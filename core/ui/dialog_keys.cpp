#include "core/ui/dialog_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

bool takes_tab_focus(const QWidget* w)
{
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
}

bool is_command_button(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

// Enter as a dialog takes it: without modifiers, or the keypad's Enter.
bool is_enter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return && k->modifiers() == Qt::NoModifier)
        || (k->key() == Qt::Key_Enter && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
}

bool can_press(const QAbstractButton* b)
{
    return b && b->isEnabled() && b->isVisible();
}

} // namespace

DialogKeys::DialogKeys(QWidget& dialog, QPushButton* default_button, QAbstractButton* cancel_button)
    : QObject(&dialog), dialog_(dialog), default_(default_button), cancel_(cancel_button)
{
    setObjectName(QStringLiteral("dialog_keys"));
    if (default_button)
        default_button->setDefault(true);
    dialog.installEventFilter(this);
}

void DialogKeys::set_default_button(QPushButton* button)
{
    if (default_ && default_ != button)
        default_->setDefault(false);
    default_ = button;
    if (button)
        button->setDefault(true);
}

QWidget* DialogKeys::first_field() const
{
    if (chosen_field_ && takes_tab_focus(chosen_field_))
        return chosen_field_;
    QWidget* first_button = nullptr;
    for (QWidget* w = dialog_.nextInFocusChain(); w && w != &dialog_; w = w->nextInFocusChain()) {
        if (!dialog_.isAncestorOf(w) || !takes_tab_focus(w))
            continue;
        if (!is_command_button(w))
            return w;
        if (!first_button)
            first_button = w;
    }
    return first_button;
}

void DialogKeys::take_focus(QWidget* field)
{
    if (!dialog_.isVisible())
        return;
    QWidget* f = field && takes_tab_focus(field) ? field : first_field();
    dialog_.raise();
    dialog_.activateWindow();
    if (!f)
        return;
    f->setFocus(Qt::OtherFocusReason);
    // The text of an edit box is marked, so what is typed replaces it. That of a combo box
    // is not: Enter would take it for a completion to accept instead of pressing the button.
    if (auto* edit = qobject_cast<QLineEdit*>(f))
        edit->selectAll();
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &dialog_)
        return false;
    switch (event->type()) {
    case QEvent::ShowToParent:
        // Sent once the window is on the screen, after the dialog's own show handling.
        take_focus();
        return false;
    case QEvent::KeyPress: {
        // Keys the focused control did not take: those of a dialog.
        const auto* k = static_cast<QKeyEvent*>(event);
        if (is_enter(k)) {
            QAbstractButton* press = default_;
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (focused && dialog_.isAncestorOf(focused))
                press = focused;
            if (!can_press(press))
                return false;
            press->click();
            return true;
        }
        if (k->matches(QKeySequence::Cancel)) {
            if (can_press(cancel_)) {
                cancel_->click();
                return true;
            }
            if (escape_closes_ && !(cancel_ && cancel_->isVisible())) {
                if (!may_close_ || may_close_())
                    dialog_.close();
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}
