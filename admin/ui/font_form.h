#pragma once
// Language Font Set: window created once at start (global instance `Font_Form`).
#include <QWidget>

class TFont_Form : public QWidget {
    Q_OBJECT
public:
    explicit TFont_Form(QWidget* parent = nullptr);
};

extern TFont_Form* Font_Form;
