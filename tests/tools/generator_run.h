#pragma once
// The generators' checks: a generator of tools/ run into a fresh folder, and the files it wrote.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

// A file's bytes; empty when it cannot be read.
inline QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the generator `name` (from the build's bin folder) with the folder `out` as its one
// argument, without a display (and with the variables of `extra` set); empty when it ran and
// succeeded, else what went wrong.
inline std::string run_generator(const char* name, const QString& out, const QProcessEnvironment& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSALY_BIN_DIR) + QLatin1Char('/') + QLatin1String(name), {out});
    if (!p.waitForFinished(60000))
        return std::string(name) + " did not finish: " + p.errorString().toStdString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::string(name) + " failed: " + p.readAllStandardError().toStdString();
    return {};
}

// Every file below the folder, relative to it.
inline QStringList files_below(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    return out;
}
