#pragma once
// 8-bit texts and the text files only this program reads. The fields of the binary files and
// frames hold one byte per character (the byte is the character's code, 0 to 255); a typed
// text that such a field cannot hold is refused at entry, naming the characters. Text files of
// our own are written as UTF-8; one that is not valid UTF-8 (written by an older installation)
// is read as Windows-ANSI.
#include <QByteArray>
#include <QString>

namespace platform {

// The characters of `text` that an 8-bit field cannot hold, each once, in order of first use;
// empty when it holds them all.
QString chars_outside_8bit(const QString& text);
// The bytes of a text the caller has checked with chars_outside_8bit.
inline QByteArray to_8bit(const QString& text) { return text.toLatin1(); }
inline QString from_8bit(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
// "<what> cannot hold these characters: "Ж", "€". Please type it without them." for a
// message box at entry.
QString not_storable_message(const QString& what, const QString& chars);

// Whether the bytes are valid UTF-8.
bool is_valid_utf8(const QByteArray& bytes);
// Windows-ANSI (code page 1252) bytes as text.
QString from_windows_ansi(const QByteArray& bytes);
// The text of our own text file as UTF-8 bytes: kept when valid UTF-8, else read as
// Windows-ANSI.
QByteArray utf8_from_text_file(const QByteArray& bytes);

} // namespace platform
