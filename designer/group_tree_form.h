#pragma once
// GroupTree: window created once at start (global instance `GroupTree`).
#include <QWidget>

class TGroupTree : public QWidget {
    Q_OBJECT
public:
    explicit TGroupTree(QWidget* parent = nullptr);
};

extern TGroupTree* GroupTree;
