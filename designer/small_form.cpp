// The module "Properties" window (TSmallForm).
#include "designer/small_form.h"

TSmallForm::TSmallForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SmallForm"));
    setWindowTitle(QStringLiteral(""));
}
