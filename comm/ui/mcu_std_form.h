#pragma once
// The firmware update window of the standard hardware (the shell's `MCU_std_fm`).
#include "comm/ui/firmware_update_window.h"

class TMCU_std_fm : public FirmwareUpdateWindow {
    Q_OBJECT
public:
    explicit TMCU_std_fm(LinkSession& link, QWidget* parent = nullptr);
};
