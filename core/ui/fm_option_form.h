#pragma once
// Options: window created once at start (global instance `Fm_option`). The device options
// themselves arrive with the options work; start-up and the main window need only this.
#include <QWidget>

#include <cstdint>

// The options request that awaits the processor's reply (0 none; 4 also while the main
// window's "Save machine parameters" request runs).
extern int32_t option_request_state;

class TFm_option : public QWidget {
    Q_OBJECT
public:
    explicit TFm_option(QWidget* parent = nullptr);
};

extern TFm_option* Fm_option;
