#pragma once
// TSmallForm: window created once at start (the shell's `SmallForm`).
#include <QWidget>

class TSmallForm : public QWidget {
    Q_OBJECT
public:
    explicit TSmallForm(QWidget* parent = nullptr);
};
