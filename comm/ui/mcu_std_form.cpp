// The MCU firmware update window of the standard hardware (TMCU_std_fm).
#include "comm/ui/mcu_std_form.h"

TMCU_std_fm::TMCU_std_fm(LinkSession& link, QWidget* parent)
    : FirmwareUpdateWindow(link, FirmwareTarget::Standard, parent)
{
}
