/*
 * Defines the global Preset window pointer and builds that window's name and title.
 */
#include "core/fm_preset_form.h"

TFm_preset* Fm_preset = nullptr;

TFm_preset::TFm_preset(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fm_preset"));
    setWindowTitle(QStringLiteral("Preset"));
}
