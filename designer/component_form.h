#pragma once
// TComponentForm: window created once at start (global instance `ComponentForm`).
#include <QWidget>

class TComponentForm : public QWidget {
    Q_OBJECT
public:
    explicit TComponentForm(QWidget* parent = nullptr);
};

extern TComponentForm* ComponentForm;
