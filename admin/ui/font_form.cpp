// The language editor's font window (TFont_Form).
#include "admin/ui/font_form.h"

TFont_Form::TFont_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Font_Form"));
    setWindowTitle(QStringLiteral("Language Font Set"));
}
