#include "comm/ui/mcu_std_form.h"

TMCU_std_fm::TMCU_std_fm(SerialLink& link, QWidget* parent)
    : FirmwareUpdateWindow(link, FirmwareTarget::Standard, parent)
{
}
