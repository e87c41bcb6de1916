#include "designer/property_form.h"

TPropertyForm* PropertyForm = nullptr;

TPropertyForm::TPropertyForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("PropertyForm"));
}
