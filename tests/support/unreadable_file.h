#pragma once
// Something at a path that exists but cannot be opened as a file by this process: a file
// without read permission, or for root (who reads any file) a folder in its place.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

class UnreadableFile {
public:
    explicit UnreadableFile(const QString& path) : path_(path)
    {
        QFile::remove(path_);
        if (::geteuid() == 0) {
            made_ = QDir().mkdir(path_);
            return;
        }
        QFile f(path_);
        made_ = f.open(QIODevice::WriteOnly) && f.write("\0\1\0\0\0", 5) == 5;
        f.close();
        made_ = made_ && f.setPermissions(QFileDevice::Permissions());
    }
    ~UnreadableFile()
    {
        if (QFileInfo(path_).isDir()) {
            QDir().rmdir(path_);
            return;
        }
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path_);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool made() const { return made_; }
    // What a reader says of it.
    static QString reason()
    {
        return ::geteuid() == 0 ? QStringLiteral("not a regular file") : QStringLiteral("Permission denied");
    }
    // Whether it still stands as made (nobody wrote over it).
    bool unchanged() const
    {
        const QFileInfo info(path_);
        if (::geteuid() == 0)
            return info.isDir();
        return info.isFile() && info.size() == 5 && !info.isReadable();
    }

private:
    QString path_;
    bool made_ = false;
};
