#include "designer/decipher_form.h"

TDecipherForm::TDecipherForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DecipherForm"));
    setWindowTitle(QStringLiteral("Decipher"));
}
