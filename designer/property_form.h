#pragma once
// PropertyForm: window created once at start (global instance `PropertyForm`).
#include <QWidget>

class TPropertyForm : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget* parent = nullptr);
};

extern TPropertyForm* PropertyForm;
