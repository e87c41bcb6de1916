#pragma once
// Version Check: window created once at start (the shell's `GetVer_Form`).
#include <QWidget>

class TGetVer_Form : public QWidget {
    Q_OBJECT
public:
    explicit TGetVer_Form(QWidget* parent = nullptr);
};
