#pragma once
// Progress_Form: a borderless window that stays on top, centred on the desktop, holding only
// a progress bar in percent. Created once at start (the shell's `Progress_Form`); the
// language-file writer advances it and "Change Language" shows and hides it.
#include <QWidget>

class QProgressBar;

class TProgress_Form : public QWidget {
    Q_OBJECT
public:
    explicit TProgress_Form(QWidget* parent = nullptr);

    QProgressBar* RzProgressBar1;

protected:
    void showEvent(QShowEvent* e) override;
};
