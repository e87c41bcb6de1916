// The "User Management" window (TAut_MainForm).
#include "admin/ui/aut_main_form.h"

TAut_MainForm::TAut_MainForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Aut_MainForm"));
    setWindowTitle(QStringLiteral("User Management"));
}
