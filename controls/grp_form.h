#pragma once
// Grp_form: window created once at start (global instance `Grp_form`).
#include <QWidget>

class TGrp_form : public QWidget {
    Q_OBJECT
public:
    explicit TGrp_form(QWidget* parent = nullptr);
};

extern TGrp_form* Grp_form;
