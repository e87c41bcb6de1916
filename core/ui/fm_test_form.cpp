// The hidden developer test window (TFm_test).
#include "core/ui/fm_test_form.h"

TFm_test::TFm_test(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_test"));
    setWindowTitle(QStringLiteral("test"));
}
