#pragma once
// Language Edit: window created once at start (global instance `Language_Main`).
#include <QWidget>

class TLanguage_Main : public QWidget {
    Q_OBJECT
public:
    explicit TLanguage_Main(QWidget* parent = nullptr);
};

extern TLanguage_Main* Language_Main;
