#pragma once
// Decipher: window created once at start (the shell's `DecipherForm`).
#include <QWidget>

class TDecipherForm : public QWidget {
    Q_OBJECT
public:
    explicit TDecipherForm(QWidget* parent = nullptr);
};
