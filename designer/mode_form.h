#pragma once
// Tool: window created once at start (global instance `ModeForm`).
#include <QWidget>

class TModeForm : public QWidget {
    Q_OBJECT
public:
    explicit TModeForm(QWidget* parent = nullptr);
};

extern TModeForm* ModeForm;
