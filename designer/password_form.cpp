#include "designer/password_form.h"

Tpassword_form::Tpassword_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("password_form"));
    setWindowTitle(QStringLiteral("Set Password"));
}
