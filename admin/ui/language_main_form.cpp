#include "admin/ui/language_main_form.h"

TLanguage_Main::TLanguage_Main(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Language_Main"));
    setWindowTitle(QStringLiteral("Language Edit"));
}
