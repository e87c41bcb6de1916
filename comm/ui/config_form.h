#pragma once
// Store to processor: window created once at start (global instance `ConfigForm`).
#include <QWidget>

class TConfigForm : public QWidget {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* parent = nullptr);
};

extern TConfigForm* ConfigForm;
