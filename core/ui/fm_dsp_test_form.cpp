// The hidden DSP test window (TFm_dsp_test).
#include "core/ui/fm_dsp_test_form.h"

TFm_dsp_test::TFm_dsp_test(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_dsp_test"));
    setWindowTitle(QStringLiteral("Dsp test"));
}
