#include "designer/attribute_form.h"

TAttribute* Attribute = nullptr;

TAttribute::TAttribute(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Attribute"));
    setWindowTitle(QStringLiteral("Properties"));
}
