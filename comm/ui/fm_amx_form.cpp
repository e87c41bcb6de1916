#include "comm/ui/fm_amx_form.h"

TFm_amx::TFm_amx(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_amx"));
    setWindowTitle(QStringLiteral("3rd Party Control"));
}
