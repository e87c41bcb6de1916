#pragma once
// Bytes as the tests write and compare them: from hex text, as hex text, and a file's whole
// contents.
#include <QByteArray>
#include <QFile>
#include <QString>

// "12 00 ff" -> bytes; spaces and line breaks are ignored.
inline QByteArray hex(const char* text)
{
    QByteArray h(text);
    h.replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(h);
}

// Bytes -> "12 00 FF".
inline QByteArray hex_text(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

// A file's bytes; empty when it cannot be read.
inline QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
