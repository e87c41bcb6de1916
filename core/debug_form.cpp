/*
 * Global Debug View window pointer, and a constructor making a titled top-level window.
 */
#include "core/debug_form.h"

TDebugForm* DebugForm = nullptr;

TDebugForm::TDebugForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Debug View"));
}
