#pragma once
// The Window menu of the main window as the other windows use it: a window that comes and
// goes lists itself and takes itself out. The main window implements it.
class QWidget;

class WindowMenu {
public:
    virtual ~WindowMenu() = default;
    // Lists the window once (its caption taken now).
    virtual void add_window_menu(QWidget* window) = 0;
    // Removes every entry of the window.
    virtual void remove_window_menu(QWidget* window) = 0;
};
