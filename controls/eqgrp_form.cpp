/*
 * Makes a top-level window with an object name and an empty title.
 */
#include "controls/eqgrp_form.h"

TEQGrp_Form::TEQGrp_Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("EQGrp_Form"));
    setWindowTitle(QStringLiteral(""));
}
