#pragma once
// A password entry that shows "*" for every character typed.
#include <QString>

class QLineEdit;
class QWidget;

QLineEdit* make_masked_edit(QWidget* parent, const QString& name);
