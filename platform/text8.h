#pragma once
// 8-bit texts and the text files only this program reads. The fields of the binary files and
// frames hold one byte per character in Windows-ANSI (code page 1252); the five bytes the code
// page leaves undefined stand for U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte
// string decodes and encodes back exactly. A typed text that such a field cannot hold is
// refused at entry, naming the characters. Text files of our own are written as UTF-8; one that
// is not valid UTF-8 (written by an older installation) is read as Windows-ANSI.
#include <QByteArray>
#include <QString>

namespace platform {

// The characters of `text` that an 8-bit field cannot hold, each once, in order of first use;
// empty when it holds them all.
QString chars_outside_8bit(const QString& text);
// The Windows-ANSI bytes of a text the caller has checked with chars_outside_8bit (a character
// it would have named becomes "?").
QByteArray to_8bit(const QString& text);
// Windows-ANSI bytes as text; to_8bit gives the same bytes back.
QString from_8bit(const QByteArray& bytes);
// "<what> cannot hold these characters: "Ж", "Ω". Please type it without them." for a
// message box at entry.
QString not_storable_message(const QString& what, const QString& chars);
// "<what> cannot hold more than <max_chars> characters (this one has <chars>). Please type a
// shorter one." for a typed text longer than its 8-bit field (one byte a character).
QString too_long_message(const QString& what, qsizetype max_chars, qsizetype chars);
// "<what> cannot be longer than <max_bytes> bytes (this one has <bytes>). Please choose a file
// with a shorter path." for a path longer than the field that stores its bytes.
QString path_too_long_message(const QString& what, qsizetype max_bytes, qsizetype bytes);

// A file name stored as bytes (the processor's preset file, the name in a table image), as
// shown: UTF-8 when the bytes are valid UTF-8 (this program stores the file system's bytes),
// else Windows-ANSI (a name an older installation stored).
QString shown_file_name(const QByteArray& bytes);

// Whether the bytes are valid UTF-8.
bool is_valid_utf8(const QByteArray& bytes);
// The text of our own text file as UTF-8 bytes: kept when valid UTF-8, else read as
// Windows-ANSI.
QByteArray utf8_from_text_file(const QByteArray& bytes);

} // namespace platform
