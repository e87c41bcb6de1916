#pragma once
// Store to processor: window created once at start (the shell's `ConfigForm`).
#include <QWidget>

class TConfigForm : public QWidget {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* parent = nullptr);
};
