#pragma once
// The firmware update window of the advanced hardware (the shell's `Update_form`).
#include "comm/ui/firmware_update_window.h"

class TUpdate_form : public FirmwareUpdateWindow {
    Q_OBJECT
public:
    explicit TUpdate_form(LinkSession& link, QWidget* parent = nullptr);
};
