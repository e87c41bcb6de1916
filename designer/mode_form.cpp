#include "designer/mode_form.h"

TModeForm::TModeForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ModeForm"));
    setWindowTitle(QStringLiteral("Tool"));
}
