#include "designer/bus_form.h"

TBus_Form::TBus_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Bus_Form"));
    setWindowTitle(QStringLiteral("Data Bus Stream"));
}
