#include "designer/component_form.h"

TComponentForm* ComponentForm = nullptr;

TComponentForm::TComponentForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ComponentForm"));
    setWindowTitle(QStringLiteral(""));
}
