/*
 * Builds a top-level window whose object name and title are both Grp_form.
 */
#include "controls/grp_form.h"

TGrp_form::TGrp_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Grp_form"));
    setWindowTitle(QStringLiteral("Grp_form"));
}
