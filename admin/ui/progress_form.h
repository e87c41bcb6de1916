#pragma once
// The language editor's progress window (the shell's `Progress_Form`), made once at start.
#include <QWidget>

class TProgress_Form : public QWidget {
    Q_OBJECT
public:
    explicit TProgress_Form(QWidget* parent = nullptr);
};
