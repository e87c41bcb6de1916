#include "core/ui/fm_option_form.h"

TFm_option* Fm_option = nullptr;
int32_t option_request_state = 0;

TFm_option::TFm_option(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_option"));
    setWindowTitle(QStringLiteral("Options"));
}
