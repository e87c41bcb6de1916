#pragma once
// Lock Design: window created once at start (global instance `freeze_form`).
#include <QWidget>

class Tfreeze_form : public QWidget {
    Q_OBJECT
public:
    explicit Tfreeze_form(QWidget* parent = nullptr);
};

extern Tfreeze_form* freeze_form;
