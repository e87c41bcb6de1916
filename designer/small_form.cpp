#include "designer/small_form.h"

TSmallForm* SmallForm = nullptr;

TSmallForm::TSmallForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SmallForm"));
    setWindowTitle(QStringLiteral(""));
}
