#pragma once
// What a user does to a list box, a check box, a text box and a spin box, as the events a user
// makes: clicks on the box and on an entry of its open list, a drag into the list, keys in the
// open list or on the closed box, the wheel; a click on a check box's square; a click into a
// text box or a spin box, Ctrl+A, typing, then Return or Tab; a right click on a widget and a
// click on an item of the menu it opens. None of them sets an index, a
// text, a state or a value directly. Each returns whether the user could do it (the list
// opened, the entry showed, the list closed, the box had the focus), saying what went wrong
// otherwise.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QSpinBox>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace as_user {

// A mouse event as the window system delivers it to the widget under the pointer.
inline void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One notch of the wheel over `w` at `at`: away from the user (up) or towards (down).
inline void wheel_notch(QWidget* w, QPoint at, bool up)
{
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

inline std::string name_of(const QWidget* w)
{
    return (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()).toStdString();
}

// ---- list boxes --------------------------------------------------------------------------------

inline bool list_shows(const QComboBox* box)
{
    return box->view() && box->view()->isVisible();
}

inline QModelIndex entry_index(const QComboBox* box, int row)
{
    return box->model()->index(row, box->modelColumn(), box->rootModelIndex());
}

// Where a click opens the box's list: its middle, or the arrow of a box that takes text.
inline QPoint opening_point(const QComboBox* box)
{
    if (!box->isEditable())
        return box->rect().center();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
}

// A click on the closed box: its list opens.
inline ::testing::AssertionResult open_list(QComboBox* box)
{
    if (list_shows(box))
        return ::testing::AssertionFailure() << "the list of " << name_of(box) << " shows already";
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, opening_point(box));
    if (!list_shows(box))
        return ::testing::AssertionFailure() << "a click on " << name_of(box) << " did not open its list";
    return ::testing::AssertionSuccess();
}

// Whether the entry shows whole from top to bottom in the open list; the point a user aims at
// on it (its middle row, in the middle of what shows of it).
inline bool entry_shows(const QComboBox* box, int row, QPoint* at = nullptr)
{
    const QAbstractItemView* view = box->view();
    const QRect r = view->visualRect(entry_index(box, row));
    const QRect port = view->viewport()->rect();
    const QRect seen = r.intersected(port);
    if (r.isEmpty() || r.top() < port.top() || r.bottom() > port.bottom() || seen.isEmpty())
        return false;
    if (at)
        *at = seen.center();
    return true;
}

// The pointer moves over an entry of the open list (the wheel scrolls the list until the entry
// shows whole); the point it is at, in the list's viewport.
inline ::testing::AssertionResult hover_entry(QComboBox* box, int row, QPoint* at)
{
    QAbstractItemView* view = box->view();
    QWidget* port = view->viewport();
    const QModelIndex index = entry_index(box, row);
    if (!index.isValid())
        return ::testing::AssertionFailure() << name_of(box) << " has no entry " << row;
    for (int notch = 0; notch < 200 && !entry_shows(box, row); ++notch)
        wheel_notch(port, port->rect().center(), view->visualRect(index).top() < 0);
    if (!entry_shows(box, row, at))
        return ::testing::AssertionFailure() << "entry " << row << " of " << name_of(box) << " does not show";
    mouse(port, QEvent::MouseMove, *at, Qt::NoButton, Qt::NoButton);
    return ::testing::AssertionSuccess();
}

// A click on an entry of the open list, the pointer moved there first. A click on the spot of
// the click that opened the list (the entry already chosen lies under it) is taken for a
// choice only after the double-click interval, as Qt does: the user clicks again until the
// list closes.
inline ::testing::AssertionResult click_entry(QComboBox* box, int row)
{
    if (!list_shows(box))
        return ::testing::AssertionFailure() << "the list of " << name_of(box) << " is closed";
    QPoint at;
    if (::testing::AssertionResult shown = hover_entry(box, row, &at); !shown)
        return shown;
    QWidget* port = box->view()->viewport();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
        if (!list_shows(box))
            return ::testing::AssertionSuccess();
        if (waited.elapsed() > 5000)
            return ::testing::AssertionFailure() << "clicks on entry " << row << " of " << name_of(box)
                                                 << " for 5 s left its list open";
        QTest::qWait(20);
    }
}

// The list opened with a click on the box, then a click on the entry.
inline ::testing::AssertionResult pick_by_click(QComboBox* box, int row)
{
    if (::testing::AssertionResult opened = open_list(box); !opened)
        return opened;
    return click_entry(box, row);
}

// The mouse button pressed on the box, the pointer dragged through the list that opens (to
// its far end from the press, then back) onto the entry, the button released there. (A release
// within a few pixels of the press, the pointer not moved away, is the press's own click.)
inline ::testing::AssertionResult pick_by_drag(QComboBox* box, int row)
{
    const QPoint pressed = opening_point(box);
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, pressed);
    if (!list_shows(box))
        return ::testing::AssertionFailure() << "a press on " << name_of(box) << " did not open its list";
    QWidget* port = box->view()->viewport();
    QPoint at;
    if (!entry_shows(box, row, &at))
        return ::testing::AssertionFailure() << "entry " << row << " of " << name_of(box) << " does not show";
    const QPoint press_in_list = port->mapFromGlobal(box->mapToGlobal(pressed));
    const int far_y = press_in_list.y() < port->height() / 2 ? port->height() - 2 : 1;
    mouse(port, QEvent::MouseMove, QPoint(at.x(), far_y), Qt::NoButton, Qt::LeftButton);
    mouse(port, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    if (list_shows(box))
        return ::testing::AssertionFailure() << "the release on entry " << row << " left the list of "
                                             << name_of(box) << " open";
    return ::testing::AssertionSuccess();
}

// The list opened with a click on the box, Up or Down pressed in it until the entry is marked,
// then `confirm` (Return or Enter).
inline ::testing::AssertionResult pick_by_keys(QComboBox* box, int row, Qt::Key confirm = Qt::Key_Return)
{
    if (::testing::AssertionResult opened = open_list(box); !opened)
        return opened;
    QAbstractItemView* view = box->view();
    const QModelIndex index = entry_index(box, row);
    for (int k = 0; k < box->count() && view->currentIndex().row() != row; ++k)
        QTest::keyClick(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    if (view->currentIndex() != index)
        return ::testing::AssertionFailure() << "the keys did not reach entry " << row << " of " << name_of(box);
    QTest::keyClick(view, confirm);
    if (list_shows(box))
        return ::testing::AssertionFailure() << "the key left the list of " << name_of(box) << " open";
    return ::testing::AssertionSuccess();
}

// Up or Down pressed on the closed box until it shows the entry.
inline ::testing::AssertionResult step_closed(QComboBox* box, int row)
{
    for (int k = 0; k < box->count() && box->currentIndex() != row; ++k)
        QTest::keyClick(box, box->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
    if (list_shows(box))
        return ::testing::AssertionFailure() << "the keys opened the list of " << name_of(box);
    if (box->currentIndex() != row)
        return ::testing::AssertionFailure() << "the keys left " << name_of(box) << " on entry " << box->currentIndex();
    return ::testing::AssertionSuccess();
}

// The wheel turned over the closed box, one notch an entry, until it shows the entry.
inline ::testing::AssertionResult wheel_closed(QComboBox* box, int row)
{
    for (int k = 0; k < box->count() && box->currentIndex() != row; ++k)
        wheel_notch(box, box->rect().center(), box->currentIndex() > row);
    if (box->currentIndex() != row)
        return ::testing::AssertionFailure() << "the wheel left " << name_of(box) << " on entry " << box->currentIndex();
    return ::testing::AssertionSuccess();
}

// The list opened with a click and the pointer over an entry, then left without a choice:
// with Escape, or with a click beside the list (the open list takes that press and closes).
inline ::testing::AssertionResult leave_list(QComboBox* box, int over_row, bool with_escape)
{
    if (::testing::AssertionResult opened = open_list(box); !opened)
        return opened;
    QPoint at;
    if (::testing::AssertionResult shown = hover_entry(box, over_row, &at); !shown)
        return shown;
    QWidget* popup = box->view()->window();
    if (with_escape)
        QTest::keyClick(box->view(), Qt::Key_Escape);
    else
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(popup->width() + 40, popup->height() + 40));
    if (list_shows(box))
        return ::testing::AssertionFailure() << (with_escape ? "Escape" : "a click beside it") << " left the list of "
                                             << name_of(box) << " open";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult leave_list_with_escape(QComboBox* box, int over_row)
{
    return leave_list(box, over_row, true);
}

inline ::testing::AssertionResult leave_list_by_click_beside(QComboBox* box, int over_row)
{
    return leave_list(box, over_row, false);
}

// ---- windows --------------------------------------------------------------------------------

// The window of `w` becomes the active one, as the window manager makes it when the user
// clicks it. (The offscreen platform leaves no window active after a list that was open
// closes; the window is then made active as the window manager would.)
inline ::testing::AssertionResult activate_window_of(QWidget* w)
{
    QWidget* window = w->window();
    if (!window->isVisible())
        return ::testing::AssertionFailure() << "the window of " << name_of(w) << " does not show";
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return ::testing::AssertionFailure() << "the window of " << name_of(w) << " did not become active";
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    if (QApplication::activeWindow() != window)
        return ::testing::AssertionFailure() << "the window of " << name_of(w) << " is not the active one";
    return ::testing::AssertionSuccess();
}

// ---- menus ------------------------------------------------------------------------------------

// A right click on the middle of `w` through its window, as the window system delivers it (the
// press opens the widget's menu), then a click on the menu's item `caption`: the menu closes.
inline ::testing::AssertionResult choose_from_menu(QWidget* w, const QString& caption)
{
    QWidget* window = w->window();
    if (!w->isVisible() || !window->windowHandle())
        return ::testing::AssertionFailure() << name_of(w) << " does not show";
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      w->mapTo(window, w->rect().center()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return ::testing::AssertionFailure() << "a right click on " << name_of(w) << " opened no menu";
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text() == caption)
            item = a;
    if (!item) {
        menu->close();
        return ::testing::AssertionFailure() << "the menu of " << name_of(w) << " shows no \"" << caption.toStdString()
                                             << "\"";
    }
    // The pointer goes down the menu onto the item, then clicks it.
    const QPoint on_item = menu->actionGeometry(item).center();
    for (int y = 2; y < on_item.y(); y += 4)
        QTest::mouseMove(menu, QPoint(on_item.x(), y));
    QTest::mouseMove(menu, on_item);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, on_item);
    if (QApplication::activePopupWidget() == menu) {
        menu->close();
        return ::testing::AssertionFailure() << "a click on \"" << caption.toStdString() << "\" left the menu of "
                                             << name_of(w) << " open";
    }
    return ::testing::AssertionSuccess();
}

// ---- check boxes ------------------------------------------------------------------------------

// A click on the check box's square.
inline ::testing::AssertionResult click_check_box(QCheckBox* box)
{
    if (!box->isVisible())
        return ::testing::AssertionFailure() << name_of(box) << " does not show";
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, square.center());
    if (box->isChecked() == was)
        return ::testing::AssertionFailure() << "a click on the square of " << name_of(box) << " did not tick it";
    return ::testing::AssertionSuccess();
}

// ---- text boxes -----------------------------------------------------------------------------

// A click at `at` into a text field, its window active: the field has the focus.
inline ::testing::AssertionResult click_into_field(QWidget* field, QPoint at)
{
    if (::testing::AssertionResult active = activate_window_of(field); !active)
        return active;
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, at);
    if (!field->hasFocus()) {
        const QWidget* focus = QApplication::focusWidget();
        const QWidget* window = QApplication::activeWindow();
        return ::testing::AssertionFailure() << "a click into " << name_of(field) << " gave it no focus (the focus is on "
                                             << (focus ? name_of(focus) : std::string("nothing")) << ", the active window "
                                             << (window ? name_of(window) : std::string("none")) << ")";
    }
    return ::testing::AssertionSuccess();
}

// A click into the box, its window active: the box has the focus.
inline ::testing::AssertionResult click_into(QLineEdit* box)
{
    return click_into_field(box, box->rect().center());
}

// Tab: the focus leaves the box.
inline ::testing::AssertionResult leave(QLineEdit* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
    if (box->hasFocus())
        return ::testing::AssertionFailure() << "Tab did not leave " << name_of(box);
    return ::testing::AssertionSuccess();
}

// Ctrl+A and the text typed over what the field with the focus held (an empty text: Delete).
template <class Field>
::testing::AssertionResult typed_over(Field* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    if (field->text() != text)
        return ::testing::AssertionFailure() << name_of(field) << " holds \"" << field->text().toStdString()
                                             << "\" after typing \"" << text.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// A click into the box and the text typed over what it held.
inline ::testing::AssertionResult type_over(QLineEdit* box, const QString& text)
{
    if (::testing::AssertionResult focused = click_into(box); !focused)
        return focused;
    return typed_over(box, text);
}

// A click into the spin box's field and the number typed over what it held.
inline ::testing::AssertionResult type_into_spin_box(QSpinBox* box, const QString& text)
{
    if (::testing::AssertionResult focused = click_into_field(box, QPoint(4, box->height() / 2)); !focused)
        return focused;
    return typed_over(box, text);
}

// The text typed over what the box held, then Return.
inline ::testing::AssertionResult type_and_return(QLineEdit* box, const QString& text)
{
    if (::testing::AssertionResult typed = type_over(box, text); !typed)
        return typed;
    QTest::keyClick(box, Qt::Key_Return);
    return ::testing::AssertionSuccess();
}

// The text typed over what the box held, then the box left with Tab.
inline ::testing::AssertionResult type_and_leave(QLineEdit* box, const QString& text)
{
    if (::testing::AssertionResult typed = type_over(box, text); !typed)
        return typed;
    return leave(box);
}

} // namespace as_user
