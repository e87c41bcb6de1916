#pragma once
// Typed texts that go into an 8-bit field: a text holding characters the field cannot hold is
// refused at entry with a message naming them, and nothing is stored.
#include <QString>

class QWidget;

// False after the message box (caption, stop icon) when `text` holds characters an 8-bit field
// cannot hold; `what` names the field ("The group name").
bool accept_8bit_entry(QWidget* parent, const QString& caption, const QString& what, const QString& text);
