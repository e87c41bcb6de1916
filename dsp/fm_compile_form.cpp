/*
 * Holds the global Compile window pointer, and builds that window as a top-level Qt window with a
 * name and title.
 */
#include "dsp/fm_compile_form.h"

TFm_compile* Fm_compile = nullptr;

TFm_compile::TFm_compile(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_compile"));
    setWindowTitle(QStringLiteral("Compile"));
}
