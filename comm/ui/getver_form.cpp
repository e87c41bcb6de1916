#include "comm/ui/getver_form.h"

TGetVer_Form::TGetVer_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GetVer_Form"));
    setWindowTitle(QStringLiteral("Version Check"));
}
