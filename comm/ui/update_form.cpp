// The MCU firmware update window of the advanced hardware (TUpdate_form).
#include "comm/ui/update_form.h"

TUpdate_form::TUpdate_form(LinkSession& link, QWidget* parent)
    : FirmwareUpdateWindow(link, FirmwareTarget::Advanced, parent)
{
}
