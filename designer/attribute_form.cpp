#include "designer/attribute_form.h"

#include <QListWidget>
#include <QVBoxLayout>

TAttribute::TAttribute(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Attribute"));
    setWindowTitle(QStringLiteral("Properties"));
    RzListBox1 = new QListWidget(this);
    RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(RzListBox1);
}
