/*
 * Event filters and helpers for port combo boxes. One filter asks the PortScanner to refresh the
 * port list just before the drop-down opens. The other filter stops the wheel and the arrow keys
 * from changing the port while the list is closed, so a port can only be chosen from the open
 * list. The two helpers at the end replace the items or select a port with the combo's signals
 * blocked.
 */
#include "comm/ui/port_combo.h"

#include "comm/port_scanner.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>

namespace {
class PortListRefresh : public QObject {
public:
    // Parented to the combo box, so it is deleted with it. The scanner is held through QPointer,
    // so refreshing stops if the scanner is destroyed first.
    PortListRefresh(QComboBox* combo, PortScanner& ports) : QObject(combo), ports_(&ports) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Always returns false: the event goes on to open the list after the refresh. A disabled
        // combo box never triggers a refresh.
        if (combo && combo->isEnabled() && ports_ && opens_list(e))
            ports_->refresh_port_list();
        return false;
    }

private:
    static bool opens_list(QEvent* e)
    {
        // Any mouse button press counts as opening; so do F4, Space, and Alt with Up or Down.
        if (e->type() == QEvent::MouseButtonPress)
            return true;
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        return k->key() == Qt::Key_F4 || k->key() == Qt::Key_Space
               || ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up));
    }

    QPointer<PortScanner> ports_;
};
} // namespace

namespace {
class ExplicitChoice : public QObject {
public:
    explicit ExplicitChoice(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Wheel)
            return true; // the list is closed whenever the combo box itself gets the wheel
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Keys that open the list, move focus or close the popup pass through unchanged.
        if (opens_list(k) || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Escape)
            return false;
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Navigation keys would change the selection without opening the list, so they are
            // swallowed.
            return true;
        default:
            // A fixed list jumps to the item a letter begins; an editable one takes the text.
            return !combo_->isEditable() && !k->text().isEmpty();
        }
    }

private:
    static bool opens_list(const QKeyEvent* k)
    {
        // Unlike the refresh filter, Space counts as opening here only without Alt. Alt+Space
        // falls to the default branch, which swallows it in a fixed list because it has text.
        return k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Space && !(k->modifiers() & Qt::AltModifier))
               || ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up));
    }

    QComboBox* combo_;
};
} // namespace

void keep_port_choice_explicit(QComboBox* combo)
{
    if (!combo)
        return;
    auto* filter = new ExplicitChoice(combo);
    // ClickFocus keeps Tab from landing on the combo box. The filter is also installed on the line
    // edit because an editable combo's keys go there first. A line edit exists only if the combo
    // is editable when this is called.
    combo->setFocusPolicy(Qt::ClickFocus);
    combo->installEventFilter(filter);
    if (QLineEdit* edit = combo->lineEdit()) {
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->installEventFilter(filter);
    }
}

void refresh_ports_when_opened(QComboBox* combo, PortScanner& ports)
{
    if (combo)
        combo->installEventFilter(new PortListRefresh(combo, ports));
}

void set_port_combo_items(QComboBox* combo, const QStringList& names)
{
    // Same keep-the-selection refill as link_ui::set_combo_items, but with no lookup by window and
    // control names.
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
    const int i = combo->findText(text);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

void show_port_in_combo(QComboBox* combo, const QString& port, bool as_text_when_missing)
{
    const QSignalBlocker block(combo);
    // Signals are blocked, so selecting the port does not fire the combo's change handlers. A
    // missing port is shown as edit text only when the caller asks for it.
    const int i = combo->findText(port);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (as_text_when_missing)
        combo->setEditText(port);
}
