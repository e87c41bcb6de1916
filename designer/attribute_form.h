#pragma once
// Properties: window created once at start (global instance `Attribute`).
#include <QWidget>

class TAttribute : public QWidget {
    Q_OBJECT
public:
    explicit TAttribute(QWidget* parent = nullptr);
};

extern TAttribute* Attribute;
