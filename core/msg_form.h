#pragma once
// System Status: window created once at start (global instance `MSGForm`).
#include <QWidget>

class TMSGForm : public QWidget {
    Q_OBJECT
public:
    explicit TMSGForm(QWidget* parent = nullptr);
};

extern TMSGForm* MSGForm;
