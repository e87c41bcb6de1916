#pragma once
// Language Font Set: window created once at start (the shell's `Font_Form`).
#include <QWidget>

class TFont_Form : public QWidget {
    Q_OBJECT
public:
    explicit TFont_Form(QWidget* parent = nullptr);
};
