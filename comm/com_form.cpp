/*
 * Creates the top-level Communication window and gives it the object name COM_Form.
 */
#include "comm/com_form.h"

TCOM_Form* COM_Form = nullptr;

TCOM_Form::TCOM_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("COM_Form"));
    setWindowTitle(QStringLiteral("Communication"));
}
