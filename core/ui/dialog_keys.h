#pragma once
// The keyboard of the program's dialogs, one for every dialog window. Whenever the dialog is
// shown it becomes the active window with the focus in its first field; Enter presses the push
// button that has the focus, else the default button; Escape presses the Cancel or Close
// button (a window without one may close on Escape). Only the keys the focused control leaves
// unused reach the dialog, so Enter in a text of several lines or Escape in an open list stays
// with the control.
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QPushButton;
class QWidget;

class DialogKeys : public QObject {
    Q_OBJECT
public:
    // Installs the keys on `dialog`, which owns them. Either button may be null: no default
    // button (Enter presses only a focused push button), no Cancel or Close button (Escape is
    // left to the dialog).
    DialogKeys(QWidget& dialog, QPushButton* default_button, QAbstractButton* cancel_button);

    // Makes `button` the default button (Enter presses it unless a push button has the focus);
    // null: none.
    void set_default_button(QPushButton* button);
    // Escape closes the dialog when its Cancel or Close button does not show (one on a page
    // that is not the current one, for example; a disabled one keeps the dialog open).
    void set_escape_closes(bool on) { escape_closes_ = on; }
    // Escape closes a window without a Cancel or Close button while `may_close` holds (while
    // it does not, for example while the window talks to the processor, Escape does nothing
    // and the window's own close rules stay untouched).
    void set_escape_closes_when(std::function<bool()> may_close)
    {
        escape_closes_ = true;
        may_close_ = std::move(may_close);
    }

    // The field that takes the focus when the dialog shows; none (at first): the first enabled
    // control in the tab order that is no push or tool button, else the first enabled one.
    void set_first_field(QWidget* field) { chosen_field_ = field; }
    QWidget* first_field() const;
    // Makes the dialog the active window with the focus in `field` (none: its first field), as
    // when it shows; a dialog that refused an entry calls it to have the entry typed again.
    void take_focus(QWidget* field = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& dialog_;
    QPointer<QPushButton> default_;
    QPointer<QAbstractButton> cancel_;
    QPointer<QWidget> chosen_field_;
    bool escape_closes_ = false;
    std::function<bool()> may_close_;
};
