// The MCU firmware update window of the advanced hardware (TUpdate_form).
#include "comm/ui/update_form.h"

TUpdate_form::TUpdate_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Update_form"));
    setWindowTitle(QStringLiteral("MCU Update "));
}
