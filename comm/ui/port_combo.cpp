#include "comm/ui/port_combo.h"

#include "comm/serial_link.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {
class PortListRefresh : public QObject {
public:
    PortListRefresh(QComboBox* combo, SerialLink& link) : QObject(combo), link_(&link) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (combo && combo->isEnabled() && link_ && opens_list(e))
            link_->refresh_port_list();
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
