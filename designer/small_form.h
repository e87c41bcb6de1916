#pragma once
// TSmallForm: window created once at start (global instance `SmallForm`).
#include <QWidget>

class TSmallForm : public QWidget {
    Q_OBJECT
public:
    explicit TSmallForm(QWidget* parent = nullptr);
};

extern TSmallForm* SmallForm;
