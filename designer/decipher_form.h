#pragma once
// Decipher: window created once at start (global instance `DecipherForm`).
#include <QWidget>

class TDecipherForm : public QWidget {
    Q_OBJECT
public:
    explicit TDecipherForm(QWidget* parent = nullptr);
};

extern TDecipherForm* DecipherForm;
