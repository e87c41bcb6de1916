#pragma once
// Progress_Form: window created once at start (the shell's `Progress_Form`).
#include <QWidget>

class TProgress_Form : public QWidget {
    Q_OBJECT
public:
    explicit TProgress_Form(QWidget* parent = nullptr);
};
