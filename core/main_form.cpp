/*
 * Defines the global main window pointer and sets its object name and title.
 */
#include "core/main_form.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvanix System"));
}
