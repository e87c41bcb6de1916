#include "comm/ui/port_combo.h"

#include "comm/serial_link.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>

namespace {
class PortListRefresh : public QObject {
public:
    PortListRefresh(QComboBox* combo, SerialLink& link) : QObject(combo), link_(&link) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo && combo->isEnabled() && link_ && opens_list(e))
            link_->scanner().refresh_port_list();
        return false;
    }

private:
    static bool opens_list(QEvent* e)
    {
        if (e->type() == QEvent::MouseButtonPress)
            return true;
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        return k->key() == Qt::Key_F4 || k->key() == Qt::Key_Space
               || ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up));
    }

    QPointer<SerialLink> link_;
};
} // namespace

void refresh_ports_when_opened(QComboBox* combo, SerialLink& link)
{
    if (combo)
        combo->installEventFilter(new PortListRefresh(combo, link));
}

void set_port_combo_items(QComboBox* combo, const QStringList& names)
{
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
    const int i = combo->findText(port);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (as_text_when_missing)
        combo->setEditText(port);
}
