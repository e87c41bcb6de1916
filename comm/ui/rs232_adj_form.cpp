#include "comm/ui/rs232_adj_form.h"

TRS232_adj_Fm::TRS232_adj_Fm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RS232_adj_Fm"));
    setWindowTitle(QStringLiteral("VR Calibration"));
}
