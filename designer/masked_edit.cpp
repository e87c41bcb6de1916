/*
 * Makes a named line edit in password mode whose stylesheet sets the mask character, with
 * input-method composition turned off.
 */
#include "designer/masked_edit.h"

#include <QLineEdit>

QLineEdit* make_masked_edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}
