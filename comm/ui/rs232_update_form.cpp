// The DSP code update window (TRS232_Update_Form).
#include "comm/ui/rs232_update_form.h"

TRS232_Update_Form::TRS232_Update_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RS232_Update_Form"));
    setWindowTitle(QStringLiteral("DSP Update"));
}
