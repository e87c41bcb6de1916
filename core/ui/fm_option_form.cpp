#include "core/ui/fm_option_form.h"


TFm_option::TFm_option(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_option"));
    setWindowTitle(QStringLiteral("Options"));
}
