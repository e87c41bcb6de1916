// The "Account Properties" window (TAut_EditForm).
#include "admin/ui/aut_edit_form.h"

TAut_EditForm::TAut_EditForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Aut_EditForm"));
    setWindowTitle(QStringLiteral("Account Properties"));
}
