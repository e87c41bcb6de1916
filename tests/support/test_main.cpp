// Entry of every test executable: a real QApplication (offscreen unless told otherwise),
// a private runtime folder, and a private program folder whose installation files are links
// to the build's, so that files the program writes there (working files, logs) never meet
// those of another test process. Only the installation files are linked (the entries of the
// source tree's data folder): files a program run left beside the build's executables, such
// as preset working files, would otherwise be shared by every test process.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void link_installation(const QString& from, const QString& to)
{
    const QDir installed(from);
    const QDir data(QStringLiteral(TESSALY_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(installed.filePath(name), QDir(to).filePath(name));
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("TESSALY_HOME")) {
        link_installation(QStringLiteral(TESSALY_BIN_DIR), home.path());
        qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
