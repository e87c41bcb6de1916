#pragma once
// Language Edit: window created once at start (the shell's `Language_Main`).
#include <QWidget>

class TLanguage_Main : public QWidget {
    Q_OBJECT
public:
    explicit TLanguage_Main(QWidget* parent = nullptr);
};
