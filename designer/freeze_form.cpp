#include "designer/freeze_form.h"

Tfreeze_form::Tfreeze_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("freeze_form"));
    setWindowTitle(QStringLiteral("Lock Design"));
}
