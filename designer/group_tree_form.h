#pragma once
// GroupTree: window created once at start (the shell's `GroupTree`).
#include <QWidget>

class TGroupTree : public QWidget {
    Q_OBJECT
public:
    explicit TGroupTree(QWidget* parent = nullptr);
};
