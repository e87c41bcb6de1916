#include "designer/group_form.h"

TGroupForm::TGroupForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GroupForm"));
    setWindowTitle(QStringLiteral("GroupForm"));
}
