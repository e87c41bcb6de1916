#pragma once
// The main window: menus, tool bars, Window menu and the 50 ms output queue.
#include <QMainWindow>

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

extern TMainForm* MainForm;
