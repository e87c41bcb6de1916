// The language editor's progress window (TProgress_Form).
#include "admin/ui/progress_form.h"

TProgress_Form::TProgress_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Progress_Form"));
    setWindowTitle(QStringLiteral("Progress_Form"));
}
