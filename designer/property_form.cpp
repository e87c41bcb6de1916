#include "designer/property_form.h"

TPropertyForm::TPropertyForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("PropertyForm"));
}
