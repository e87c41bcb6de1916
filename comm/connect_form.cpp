/*
 * Defines the global Connect_Form pointer and builds the top-level window titled "Communication
 * off".
 */
#include "comm/connect_form.h"

TConnect_Form* Connect_Form = nullptr;

TConnect_Form::TConnect_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Connect_Form"));
    setWindowTitle(QStringLiteral("Communication off"));
}
