// The program's all-or-nothing write took the place of the class library's save file
// (QSaveFile) and keeps what users and their files relied on: an ordinary save gives the same
// bytes with the same permissions (a new file those the umask leaves, an existing one its own);
// through a symbolic link, or a chain of them, relative or not, it writes the file the link
// names and the link stays; a link whose target is not there yet makes the target; what it
// cannot write (a folder, a folder that is not there, a file or a folder the user may not
// write) it refuses, keeping what was there. Each case is made twice, saved once by each
// writer, and the two folders compared; as the superuser, who may write anything, the cases
// run once more as an ordinary user.
#include "platform/native_files.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kOrdinaryUser = 65534; // "nobody"

bool put_file(const QByteArray& path, const QByteArray& bytes, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::fchmod(fd, mode) == 0 && ::close(fd) == 0 && ok;
}

// A folder as text, one line per entry in name order, folders entered: a link with what it
// holds (the folder's own path in it shown as "<folder>"), a folder, a regular file with its
// permissions and bytes (anything else is not opened).
QString folder_as_text(const QByteArray& folder, const QByteArray& base, const QByteArray& prefix = {})
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    QStringList lines;
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        const QString shown = QString::fromLocal8Bit(QByteArray(prefix + name));
        if (S_ISLNK(st.st_mode)) {
            char text[4096];
            const ssize_t n = ::readlink(path.constData(), text, sizeof text);
            lines << shown + QStringLiteral(" -> ")
                         + QString::fromLocal8Bit(QByteArray(text, int(std::max<ssize_t>(n, 0))).replace(base, "<folder>"));
        } else if (S_ISDIR(st.st_mode)) {
            lines << shown + QStringLiteral("/ %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
            lines << folder_as_text(path, base, prefix + name + '/');
        } else if (!S_ISREG(st.st_mode)) {
            lines << shown + QStringLiteral(" (no regular file)");
        } else {
            QFile f(QString::fromLocal8Bit(path));
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
            lines << shown + QStringLiteral(" %1 ").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                         + QString::fromLocal8Bit(bytes);
        }
    }
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

bool save_with_qsavefile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

struct save_case_s {
    const char* what;
    mode_t umask;
    // The superuser may write any file: QSaveFile then gave the file its owner's write bit,
    // where the program keeps the file's permissions. Compared for ordinary users only.
    bool ordinary_users_only;
    const char* saved; // the path saved into, from the case's folder
    std::function<bool(const QByteArray& folder)> make;
};

const QByteArray kOlder = "an older and longer design, which the save replaces";
const QByteArray kSaved = "the design saved";

const std::vector<save_case_s>& save_cases()
{
    static const std::vector<save_case_s> cases = {
        {"a new file", 022, false, "doc.orv", [](const QByteArray&) { return true; }},
        {"a new file under a strict umask", 077, false, "doc.orv", [](const QByteArray&) { return true; }},
        {"an older file for the owner and the group", 022, false, "doc.orv",
         [](const QByteArray& f) { return put_file(f + "/doc.orv", kOlder, 0640); }},
        {"an older file readable by all, under a strict umask", 077, false, "doc.orv",
         [](const QByteArray& f) { return put_file(f + "/doc.orv", kOlder, 0644); }},
        {"an older file the group may write", 002, false, "doc.orv",
         [](const QByteArray& f) { return put_file(f + "/doc.orv", kOlder, 0664); }},
        {"an older file with its set-user and set-group bits", 022, false, "doc.orv",
         [](const QByteArray& f) { return put_file(f + "/doc.orv", kOlder, 06754); }},
        {"a link by a full path", 022, false, "doc.orv",
         [](const QByteArray& f) {
             return put_file(f + "/real.orv", kOlder, 0640) && ::symlink(QByteArray(f + "/real.orv").constData(), QByteArray(f + "/doc.orv").constData()) == 0;
         }},
        {"a relative link", 022, false, "doc.orv",
         [](const QByteArray& f) {
             return put_file(f + "/real.orv", kOlder, 0604) && ::symlink("real.orv", QByteArray(f + "/doc.orv").constData()) == 0;
         }},
        {"a chain of two links, the second in a folder of its own", 022, false, "doc.orv",
         [](const QByteArray& f) {
             return put_file(f + "/real.orv", kOlder, 0644) && ::mkdir(QByteArray(f + "/sub").constData(), 0755) == 0
                    && ::symlink("../real.orv", QByteArray(f + "/sub/second.orv").constData()) == 0
                    && ::symlink("sub/second.orv", QByteArray(f + "/doc.orv").constData()) == 0;
         }},
        {"a link into another folder", 022, false, "doc.orv",
         [](const QByteArray& f) {
             return ::mkdir(QByteArray(f + "/other").constData(), 0755) == 0 && put_file(f + "/other/real.orv", kOlder, 0644)
                    && ::symlink("other/real.orv", QByteArray(f + "/doc.orv").constData()) == 0;
         }},
        {"a link whose target is not there yet", 022, false, "doc.orv",
         [](const QByteArray& f) { return ::symlink("real.orv", QByteArray(f + "/doc.orv").constData()) == 0; }},
        {"a link into a folder that is not there", 022, false, "doc.orv",
         [](const QByteArray& f) { return ::symlink("none/real.orv", QByteArray(f + "/doc.orv").constData()) == 0; }},
        {"a folder", 022, false, "doc.orv", [](const QByteArray& f) { return ::mkdir(QByteArray(f + "/doc.orv").constData(), 0755) == 0; }},
        {"a folder that is not there", 022, false, "none/doc.orv", [](const QByteArray&) { return true; }},
        {"a file the user may not write", 022, true, "doc.orv",
         [](const QByteArray& f) { return put_file(f + "/doc.orv", kOlder, 0444); }},
        {"a file in a folder the user may not write", 022, false, "sub/doc.orv",
         [](const QByteArray& f) {
             return ::mkdir(QByteArray(f + "/sub").constData(), 0755) == 0 && put_file(f + "/sub/doc.orv", kOlder, 0644)
                    && ::chmod(QByteArray(f + "/sub").constData(), 0555) == 0;
         }},
    };
    return cases;
}

// Every case made in two fresh folders under root and saved once by each writer; the cases in
// which the two differ, one description each (empty when none differs).
QString differences_from_qsavefile(const QByteArray& root)
{
    QStringList out;
    int n = 0;
    for (const save_case_s& c : save_cases()) {
        if (c.ordinary_users_only && ::geteuid() == 0) continue;
        const QByteArray by_qt = root + "/qt" + QByteArray::number(n);
        const QByteArray by_us = root + "/us" + QByteArray::number(n);
        ++n;
        if (::mkdir(by_qt.constData(), 0755) != 0 || ::mkdir(by_us.constData(), 0755) != 0 || !c.make(by_qt)
            || !c.make(by_us)) {
            out << QStringLiteral("%1: cannot be made (%2)").arg(QLatin1String(c.what), QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        const mode_t mask = ::umask(c.umask);
        const bool qt_saved = save_with_qsavefile(QString::fromLocal8Bit(QByteArray(by_qt + '/' + c.saved)), kSaved);
        QString error;
        const bool we_saved =
            platform::write_file_atomically(platform::path_from_bytes(QByteArray(by_us + '/' + c.saved)), kSaved, &error);
        ::umask(mask);
        ::chmod((by_qt + "/sub").constData(), 0755);
        ::chmod((by_us + "/sub").constData(), 0755);
        const QString qt_folder = folder_as_text(by_qt, by_qt);
        const QString our_folder = folder_as_text(by_us, by_us);
        if (qt_saved != we_saved || qt_folder != our_folder)
            out << QStringLiteral("%1:\n  QSaveFile %2:\n%3\n  ours %4 (%5):\n%6")
                       .arg(QLatin1String(c.what), qt_saved ? QStringLiteral("saved") : QStringLiteral("refused"),
                            qt_folder, we_saved ? QStringLiteral("saved") : QStringLiteral("refused"), error,
                            our_folder);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(SaveAsBefore, EachCaseGivesWhatTheClassLibrarysSaveFileGave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(root.constData(), 0755), 0);
    EXPECT_EQ(differences_from_qsavefile(root).toStdString(), "");
    if (::geteuid() != 0)
        return;

    // As an ordinary user, for whom read-only files and folders are what they say.
    const QByteArray user_root = root + "/user";
    ASSERT_EQ(::mkdir(user_root.constData(), 0755), 0);
    ASSERT_EQ(::chown(user_root.constData(), kOrdinaryUser, kOrdinaryUser), 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        QByteArray report;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0)
            report = "cannot become an ordinary user";
        else
            report = differences_from_qsavefile(user_root).toLocal8Bit();
        const bool sent = ::write(pipe_ends[1], report.constData(), size_t(report.size())) == report.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    QByteArray report;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0) report.append(chunk, int(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(report.toStdString(), "") << "as an ordinary user";
}

// What the write refuses it names with the reason, and the thing at the path stays as it was:
// a folder, a FIFO (never written into nor replaced by a file), a link that leads round in a
// circle, a link into a folder that is not there.
TEST(SaveAsBefore, WhatCannotBeWrittenIsRefusedWithItsReasonAndKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray f = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir(QByteArray(f + "/folder.orv").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo(QByteArray(f + "/pipe.orv").constData(), 0644), 0);
    ASSERT_EQ(::symlink("round.orv", QByteArray(f + "/round.orv").constData()), 0);
    ASSERT_EQ(::symlink("there.orv", QByteArray(f + "/back.orv").constData()), 0);
    ASSERT_EQ(::symlink("back.orv", QByteArray(f + "/there.orv").constData()), 0);
    ASSERT_EQ(::symlink("none/real.orv", QByteArray(f + "/nowhere.orv").constData()), 0);
    const QString before = folder_as_text(f, f);
    const auto reason = [](int e) { return QString::fromLocal8Bit(std::strerror(e)); };
    struct Case {
        const char* name;
        QString error; // after the path in quotes
    };
    const Case cases[] = {
        {"folder.orv", reason(EISDIR)},
        {"pipe.orv", QStringLiteral("It is not a regular file (a FIFO).")},
        {"round.orv", reason(ELOOP)},
        {"there.orv", reason(ELOOP)},
        {"nowhere.orv", reason(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = platform::path_from_bytes(QByteArray(f + '/' + c.name));
        QString error;
        EXPECT_FALSE(platform::write_file_atomically(path, kSaved, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot ")) && error.endsWith(QStringLiteral(" file \"%1\". %2").arg(path, c.error)))
            << error.toStdString();
    }
    EXPECT_EQ(folder_as_text(f, f), before);
}
