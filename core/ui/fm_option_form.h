#pragma once
// Options: window created once at start (the shell keeps the instance). The device options
// themselves arrive with the options work; start-up and the main window need only this.
#include <QWidget>

#include <cstdint>

class TFm_option : public QWidget {
    Q_OBJECT
public:
    explicit TFm_option(QWidget* parent = nullptr);

    // The options request that awaits the processor's reply (0 none; 4 also while the main
    // window's "Save machine parameters" request runs).
    int32_t option_request_state = 0;
};
