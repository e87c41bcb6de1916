#pragma once
// Typed texts that go into a stored field: a text the field cannot hold (characters outside its
// 8 bits, more characters or bytes than its reader takes) is refused at entry with a message
// naming the characters or the limit, and nothing is stored.
#include <QString>

class QWidget;

// False after the message box (caption, stop icon) when `text` holds characters an 8-bit field
// cannot hold, or more than `max_chars` of them (a byte each in the field); `what` names the
// field ("The group name").
bool accept_8bit_entry(QWidget* parent, const QString& caption, const QString& what, const QString& text,
                       qsizetype max_chars);
// False after the message box (caption, stop icon) when the bytes of `path` are more than
// `max_bytes`; `what` names the field ("The picture's path").
bool accept_path_entry(QWidget* parent, const QString& caption, const QString& what, const QString& path,
                       qsizetype max_bytes);
