#pragma once
// The folders of one test process: a private runtime folder, and a private program folder whose
// installation files are links to the build's, so that files the program writes there (working
// files, logs) never meet those of another test process. Only the installation files are linked
// (the entries of the source tree's data folder): files a program run left beside the build's
// executables, such as preset working files, would otherwise be shared by every test process.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Links the installation files of the build's program folder `from` into the folder `to`.
inline void link_installation(const QString& from, const QString& to)
{
    const QDir installed(from);
    const QDir data(QStringLiteral(TESSALY_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(installed.filePath(name), QDir(to).filePath(name));
}

class TestProcessFolders {
public:
    // Sets XDG_RUNTIME_DIR, and TESSALY_HOME unless it is set already.
    TestProcessFolders()
    {
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("TESSALY_HOME")) {
            link_installation(QStringLiteral(TESSALY_BIN_DIR), home_.path());
            qputenv("TESSALY_HOME", home_.path().toLocal8Bit());
        }
    }
    TestProcessFolders(const TestProcessFolders&) = delete;
    TestProcessFolders& operator=(const TestProcessFolders&) = delete;

private:
    QTemporaryDir runtime_;
    QTemporaryDir home_;
};
