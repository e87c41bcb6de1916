#pragma once
// Grp_form: window created once at start (the shell's `Grp_form`).
#include <QWidget>

class TGrp_form : public QWidget {
    Q_OBJECT
public:
    explicit TGrp_form(QWidget* parent = nullptr);
};
