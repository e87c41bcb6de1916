#include "designer/name_form.h"

TName_Form::TName_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Name_Form"));
    setWindowTitle(QStringLiteral("Name_Form"));
}
