#include "designer/view_form.h"

TViewForm::TViewForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("Logic and Analog Control"));
}
