#pragma once
// Preset: window created once at start (global instance `Fm_preset`).
#include <QWidget>

class TFm_preset : public QWidget {
    Q_OBJECT
public:
    explicit TFm_preset(QWidget* parent = nullptr);
};

extern TFm_preset* Fm_preset;
