#include "comm/ui/config_form.h"

TConfigForm::TConfigForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Store to processor"));
}
