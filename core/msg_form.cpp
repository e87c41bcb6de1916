/*
 * Defines the global status window pointer and sets its name and title.
 */
#include "core/msg_form.h"

TMSGForm* MSGForm = nullptr;

TMSGForm::TMSGForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MSGForm"));
    setWindowTitle(QStringLiteral("System Status"));
}
