#include "designer/group_tree_form.h"

TGroupTree::TGroupTree(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GroupTree"));
    setWindowTitle(QStringLiteral("GroupTree"));
}
