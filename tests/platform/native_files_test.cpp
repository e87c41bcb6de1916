// Files named by outside input: path bytes kept as bytes, and files opened only when they are
// regular files within a size bound.
#include "platform/native_files.h"
#include "platform/picture_file.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a file by the bytes of its name.
bool write_raw(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// The names in a folder, by their bytes.
QList<QByteArray> entries_of(const QByteArray& folder)
{
    QList<QByteArray> out;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out << QByteArray(e->d_name);
        ::closedir(d);
    }
    return out;
}

QByteArray read_raw(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0) return "(missing)";
    QByteArray out;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, n);
    ::close(fd);
    return out;
}

} // namespace

TEST(PathBytes, EveryByteSequenceComesBackUnchanged)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char16_t* text; // the path text, as UTF-16
        bool raw;
    };
    const Case cases[] = {
        {"plain", "/d/knob.bmp", u"/d/knob.bmp", false},
        {"UTF-8 letter", hex("2f 4b 6e c3 b6 70 66 65"), u"/Kn\u00f6pfe", false},
        {"four-byte sequence", hex("2f f0 9f 8e b9"), u"/\U0001F3B9", false},
        {"Windows-ANSI letter", hex("4b 6e f6 70 66 65"), u"Kn\xDCF6pfe", true},
        {"lone continuation byte", hex("61 80 62"), u"a\xDC80" u"b", true},
        {"overlong slash", hex("c0 af"), u"\xDCC0\xDCAF", true},
        {"encoded surrogate", hex("ed a0 80"), u"\xDCED\xDCA0\xDC80", true},
        {"above U+10FFFF", hex("f5 80 80 80"), u"\xDCF5\xDC80\xDC80\xDC80", true},
        {"sequence cut off", hex("78 e2 82"), u"x\xDCE2\xDC82", true},
        {"raw byte after a four-byte letter", hex("f0 9f 8e b9 ff"), u"\U0001F3B9\xDCFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = platform::path_from_bytes(c.bytes);
        EXPECT_EQ(path, QString::fromUtf16(c.text));
        EXPECT_EQ(platform::path_bytes(path), c.bytes);
        EXPECT_EQ(platform::path_has_raw_bytes(path), c.raw);
    }
    // A path typed by the user (valid UTF-16) gives its UTF-8 bytes.
    EXPECT_EQ(platform::path_bytes(QStringLiteral("/Kn\u00f6pfe/a.bmp")), hex("2f 4b 6e c3 b6 70 66 65 2f 61 2e 62 6d 70"));
}

TEST(RegularFiles, WhatIsNoRegularFileOrTooLargeIsRefusedWithoutBeingRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath("small.orv");
    ASSERT_TRUE(write_raw(QFile::encodeName(small), "0123456789"));
    const QString fifo = dir.filePath("pipe.orv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.orv");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath("folder.orv");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.orv"));
    const QString missing = dir.filePath("missing.orv");

    struct Case {
        const char* what;
        QString path;
        qint64 bound;
        const char* reason; // empty: read
    };
    const Case cases[] = {
        {"a regular file within the bound", small, 10, ""},
        {"a FIFO", fifo, 10, "It is not a regular file (a FIFO)."},
        {"a link to /dev/zero", zero, 10, "It is not a regular file (a character device)."},
        {"a folder", folder, 10, "It is not a regular file (a folder)."},
        {"one byte over the bound", small, 9, "It is larger than 9 bytes."},
        {"a file that is not there", missing, 10, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        QByteArray bytes = "old";
        QString error;
        const bool ok = platform::read_regular_file(c.path, c.bound, bytes, &error);
        QString checked;
        EXPECT_EQ(platform::check_regular_file(c.path, c.bound, &checked), ok);
        if (*c.reason == 0) {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(bytes, QByteArray("0123456789"));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_EQ(error, QStringLiteral("Cannot open file \"%1\". %2").arg(c.path, QLatin1String(c.reason)));
            EXPECT_EQ(checked, error);
        }
        EXPECT_LT(clock.elapsed(), 5000) << "nothing blocks";
    }
    // The bounds in megabytes are named so.
    QString error;
    QByteArray bytes;
    EXPECT_FALSE(platform::read_regular_file(zero, 64LL * 1024 * 1024, bytes, &error));
    EXPECT_FALSE(platform::read_regular_file(small, 0, bytes, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("It is larger than 0 bytes."))) << error.toStdString();
}

TEST(RegularFiles, AFileNamedByBytesOfAnotherEncodingIsReadWrittenAndResolved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Kn\xf6pfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray name = folder + "/Sch\xe4" "del.orv";
    ASSERT_TRUE(write_raw(name, "first"));
    const QString path = platform::path_from_bytes(name);
    EXPECT_TRUE(platform::path_has_raw_bytes(path));

    QByteArray bytes;
    QString error;
    ASSERT_TRUE(platform::read_regular_file(path, 100, bytes, &error)) << error.toStdString();
    EXPECT_EQ(bytes, QByteArray("first"));

    // Written in full by its bytes: the same file, no second one beside it.
    ASSERT_TRUE(platform::write_file_atomically(path, "second", &error)) << error.toStdString();
    EXPECT_EQ(read_raw(name), QByteArray("second"));
    EXPECT_EQ(entries_of(folder), QList<QByteArray>{name.mid(folder.size() + 1)});

    // A spelling with "." and ".." resolves to the same file.
    const QString other = platform::path_from_bytes(folder + "/./../Kn\xf6pfe/Sch\xe4" "del.orv");
    EXPECT_EQ(platform::canonical_file_path(other), platform::canonical_file_path(path));
    EXPECT_EQ(platform::path_bytes(platform::canonical_file_path(path)).right(name.size() - name.lastIndexOf('/')),
              name.mid(name.lastIndexOf('/')));

    // A write into a folder that is not there fails with the system's reason.
    EXPECT_FALSE(platform::write_file_atomically(platform::path_from_bytes(folder + "/no/x.orv"), "x", &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(platform::path_from_bytes(folder + "/no/x.orv"), QString::fromLocal8Bit(std::strerror(ENOENT))));
    ::unlink(name.constData());
    ::rmdir(folder.constData());
}

// A save killed while it writes leaves no temporary file behind that the next save into the
// folder does not remove: the name holds bytes of another encoding, as in the documents of
// older installations, and each save is killed while its 64 MB are being written.
TEST(RegularFiles, SavesKilledWhileWritingLeaveNoTemporaryFileBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Kn\xf6pfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray name = folder + "/Sch\xe4" "del.orv";
    const QString path = platform::path_from_bytes(name);
    ASSERT_TRUE(write_raw(name, "the document"));
    const QByteArray big(64 * 1024 * 1024, 'x');
    const auto temporaries = [&] {
        int n = 0;
        for (const QByteArray& e : entries_of(folder))
            n += e.startsWith(".tessaly-save-") ? 1 : 0;
        return n;
    };
    // The child's open files that lie in the folder (an unnamed one shows as "#<inode>").
    const auto writing = [&](pid_t child) {
        const QByteArray fds = "/proc/" + QByteArray::number(child) + "/fd";
        for (const QByteArray& fd : entries_of(fds)) {
            char target[4096];
            const ssize_t n = ::readlink((fds + '/' + fd).constData(), target, sizeof target - 1);
            if (n > 0 && QByteArray(target, n).startsWith(folder + '/')) return true;
        }
        return temporaries() > 0;
    };
    for (int kill_no = 0; kill_no < 3; ++kill_no) {
        SCOPED_TRACE(kill_no);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QString error;
            for (;;) platform::write_file_atomically(path, big, &error);
        }
        QElapsedTimer clock;
        clock.start();
        while (!writing(child) && clock.elapsed() < 20000) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    // Whatever a killed save left, the next save removes; the document is whole.
    QString error;
    ASSERT_TRUE(platform::write_file_atomically(path, "saved again", &error)) << error.toStdString();
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(entries_of(folder), QList<QByteArray>{name.mid(folder.size() + 1)});
    EXPECT_EQ(read_raw(name), QByteArray("saved again"));
    ::unlink(name.constData());
    ::rmdir(folder.constData());
}

// A file written for its owner only is so from the creation of its temporary file on: every
// look at the file being written (through the writer's open files) finds it readable and
// writable by its owner alone, though the file it replaces was readable by everyone; and the
// file that takes the old one's place is so too.
TEST(RegularFiles, AFileForItsOwnerOnlyIsNeverReadableByOthersWhileItIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray name = folder + "/AUD.DAT";
    ASSERT_TRUE(write_raw(name, "older accounts"));
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    const mode_t mask = ::umask(0); // nothing of the new file's mode is masked off
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray big(8 * 1024 * 1024, 'a');
        QString error;
        for (;;) platform::write_file_atomically(platform::path_from_bytes(name), big, &error,
                                                 platform::file_access::owner_only);
    }
    ::umask(mask);
    // The modes of the child's open files in the folder (an unnamed one shows as "#<inode>"),
    // until some were seen and a save has replaced the older file.
    QList<int> seen;
    const QByteArray fds = "/proc/" + QByteArray::number(child) + "/fd";
    struct stat older {};
    ASSERT_EQ(::stat(name.constData(), &older), 0);
    const auto replaced = [&] {
        struct stat now {};
        return ::stat(name.constData(), &now) == 0 && now.st_ino != older.st_ino;
    };
    QElapsedTimer clock;
    clock.start();
    while ((seen.size() < 20 || !replaced()) && clock.elapsed() < 20000) {
        for (const QByteArray& fd : entries_of(fds)) {
            char target[4096];
            const QByteArray link = fds + '/' + fd;
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            struct stat st {};
            if (n > 0 && QByteArray(target, n).startsWith(folder + '/') && ::stat(link.constData(), &st) == 0)
                seen << int(st.st_mode & 07777);
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(seen.isEmpty()) << "the file being written was never seen";
    for (int mode : seen)
        EXPECT_EQ(mode, 0600);
    ASSERT_TRUE(replaced());
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file replaced by a save";
}

// What a killed save leaves (a temporary file nobody holds) goes with the next save into the
// folder; the file of a save that is still running (held locked by its writer) stays, and so
// do other files whose names only look alike.
TEST(RegularFiles, TheNextSaveRemovesLeftoversButNotTheFileOfARunningSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray left = folder + "/.tessaly-save-AbC123";
    const QByteArray running = folder + "/.tessaly-save-xYz789";
    const QByteArray alike = folder + "/tessaly-save-keep";
    const QByteArray link = folder + "/.tessaly-save-link12";
    ASSERT_TRUE(write_raw(left, QByteArray(2 * 1024 * 1024, 'l')));
    ASSERT_TRUE(write_raw(running, "being written"));
    ASSERT_TRUE(write_raw(alike, "a file of the user"));
    ASSERT_EQ(::symlink(alike.constData(), link.constData()), 0);
    const int held = ::open(running.constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const QByteArray name = folder + "/Sch\xe4" "del.orv";
    QString error;
    ASSERT_TRUE(platform::write_file_atomically(platform::path_from_bytes(name), "document", &error))
        << error.toStdString();
    QList<QByteArray> entries = entries_of(folder);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (QList<QByteArray>{".tessaly-save-link12", ".tessaly-save-xYz789", "Sch\xe4" "del.orv",
                                          "tessaly-save-keep"}));
    ::close(held);
    // Its writer gone, the running save's file is a leftover too.
    EXPECT_EQ(platform::remove_stale_save_files(platform::path_from_bytes(folder)), 1);
    EXPECT_EQ(read_raw(alike), QByteArray("a file of the user"));
}

TEST(RegularFiles, PicturesAreReadOnlyFromRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bmp = dir.filePath("face.bmp");
    QImage face(4, 3, QImage::Format_RGB32);
    face.fill(Qt::red);
    ASSERT_TRUE(face.save(bmp, "BMP"));
    const QString fifo = dir.filePath("face_fifo.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = dir.filePath("text.bmp");
    ASSERT_TRUE(write_raw(QFile::encodeName(text), "not a picture"));

    QImage image;
    QString error;
    ASSERT_TRUE(platform::read_picture_file(bmp, image, &error, "BMP")) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgb());

    EXPECT_FALSE(platform::read_picture_file(fifo, image, &error));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(error, QStringLiteral("Cannot open file \"%1\". It is not a regular file (a FIFO).").arg(fifo));

    EXPECT_FALSE(platform::read_picture_file(text, image, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot load the picture \"%1\": ").arg(text))) << error.toStdString();
}
