/*
 * Reaches controls of other windows by searching the application's top-level widgets for a window
 * object name, then that window's descendants for a control name. Each helper does nothing when
 * the window or control is not found. The status helpers forward to MSGForm when it exists. The
 * panel hooks are one shared set of callbacks held for the whole program.
 */
#include "comm/ui/link_ui.h"

#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "platform/debug_log.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QWidget>

namespace link_ui {

QWidget* find_window(const char* window)
{
    const QString name = QString::fromLatin1(window);
    // Before a QApplication exists there are no windows to search; the first top-level widget with
    // the matching name wins.
    if (!qApp)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QObject* find_control(const char* window, const char* control)
{
    QWidget* w = find_window(window);
    // findChild searches all descendants recursively and returns the first object with that name,
    // whatever its type.
    return w ? w->findChild<QObject*>(QString::fromLatin1(control)) : nullptr;
}

void set_enabled(const char* window, const char* control, bool on)
{
    QObject* o = find_control(window, control);
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
    else if (o && o->metaObject()->indexOfProperty("enabled") >= 0)
        o->setProperty("enabled", on);
}

void set_window_enabled(const char* window, bool on)
{
    if (QWidget* w = find_window(window))
        w->setEnabled(on);
}

void set_combo_items(const char* window, const char* control, const QStringList& items)
{
    // Refills the list but keeps the chosen entry by its text when that text is still present.
    // Signals are blocked, so handlers never see the clear and the refill. Otherwise the combo
    // keeps whatever index adding the items gave it.
    if (auto* c = qobject_cast<QComboBox*>(find_control(window, control))) {
        const QString text = c->currentText();
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(items);
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
    }
}

void set_combo_text(const char* window, const char* control, const QString& text)
{
    if (auto* c = qobject_cast<QComboBox*>(find_control(window, control))) {
        const QSignalBlocker block(c);
        // A text not in the list is shown only in an editable combo box; a fixed one keeps its
        // current item.
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(text);
    }
}

void status_log(const QString& line, int colour)
{
    // With no MSGForm the line goes to the debug log, and the colour is dropped.
    if (MSGForm)
        MSGForm->add_log_line(line, colour);
    else
        platform::debug_log(line);
}

void status_link_state(bool on_line)
{
    // With no MSGForm the link state is not shown anywhere.
    if (MSGForm)
        MSGForm->set_link_state(on_line);
}

void status_dialog(const QString& caption, const QString& text, int type)
{
    rs232_status_dialog(caption, text, type);
}

PanelHooks& panel_hooks()
{
    // One shared instance for the program, created on the first call. A hook nobody set is an
    // empty std::function, so callers must check it before calling.
    static PanelHooks h;
    return h;
}

} // namespace link_ui
