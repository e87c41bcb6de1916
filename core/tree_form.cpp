/*
 * Defines the global Components window pointer and gives the window its name and title.
 */
#include "core/tree_form.h"

TTreeForm* TreeForm = nullptr;

TTreeForm::TTreeForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TreeForm"));
    setWindowTitle(QStringLiteral("Components"));
}
