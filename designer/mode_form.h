#pragma once
// Tool: window created once at start (the shell's `ModeForm`).
#include <QWidget>

class TModeForm : public QWidget {
    Q_OBJECT
public:
    explicit TModeForm(QWidget* parent = nullptr);
};
