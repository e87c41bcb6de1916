/*
 * Global DebugForm1 window pointer, and a constructor making a titled top-level window.
 */
#include "core/debug_form1.h"

TDebugForm1* DebugForm1 = nullptr;

TDebugForm1::TDebugForm1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DebugForm1"));
    setWindowTitle(QStringLiteral("DebugForm1"));
}
