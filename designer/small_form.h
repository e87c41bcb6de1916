#pragma once
// The module "Properties" window (the shell's `SmallForm`), which the design window's node popup
// item would open for a module; made once at start and not built yet.
#include <QWidget>

class TSmallForm : public QWidget {
    Q_OBJECT
public:
    explicit TSmallForm(QWidget* parent = nullptr);
};
