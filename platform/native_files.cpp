#include "platform/native_files.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char16_t kRawByteBase = 0xDC00; // a byte b >= 0x80 that is no valid UTF-8 is U+DC00 + b

bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at p (at most n bytes there), 0 when there is none.
int sequence_length(const uint8_t* p, qsizetype n)
{
    const uint8_t b0 = p[0];
    int len = 0;
    uint8_t lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0; // no overlong forms
        if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (int k = 2; k < len; ++k)
        if (!continuation(p[k])) return 0;
    return len;
}

void append_utf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool raw_byte_char(char16_t c) { return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF; }

QString system_reason(int error_number) { return QString::fromLocal8Bit(std::strerror(error_number)); }

QString open_failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
}

QString kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("no ordinary file");
}

QString size_text(qint64 bytes)
{
    if (bytes > 0 && bytes % (1024 * 1024) == 0) return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes > 0 && bytes % 1024 == 0) return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Checks an open descriptor: a regular file within the bound.
bool check_open_file(int fd, const QString& path, qint64 max_bytes, QString* error)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        if (error) *error = open_failure(path, system_reason(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = open_failure(path, QStringLiteral("It is not a regular file (%1).").arg(kind_of(st.st_mode)));
        return false;
    }
    if (st.st_size > max_bytes) {
        if (error) *error = open_failure(path, QStringLiteral("It is larger than %1.").arg(size_text(max_bytes)));
        return false;
    }
    return true;
}

// Opens for reading without blocking on a FIFO and without taking a terminal.
int open_for_reading(const QString& path, QString* error)
{
    const QByteArray name = path_bytes(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && error) *error = open_failure(path, system_reason(errno));
    return fd;
}

} // namespace

QString path_from_bytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        const int len = sequence_length(p + i, n - i);
        if (len == 0) {
            out.append(QChar(static_cast<char16_t>(kRawByteBase + b)));
            ++i;
            continue;
        }
        char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
            out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
        } else {
            out.append(QChar(static_cast<char16_t>(c)));
        }
        i += len;
    }
    return out;
}

QByteArray path_bytes(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            append_utf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
            ++i;
        } else if (raw_byte_char(c)) {
            out.append(static_cast<char>(c - kRawByteBase));
        } else if (QChar::isSurrogate(c)) {
            append_utf8(out, 0xFFFD); // a lone surrogate that stands for no byte
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

bool path_has_raw_bytes(const QString& path)
{
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) return true;
    }
    return false;
}

namespace {

// Reads an open regular file up to `want` bytes (want < 0: all of it, refused when it grew
// past max_bytes meanwhile); closes it.
bool read_open_file(int fd, const QString& path, qint64 max_bytes, qint64 want, QByteArray& bytes, QString* error)
{
    // Read up to one byte past the bound: a file that grew meanwhile is refused too.
    QByteArray out;
    char chunk[65536];
    for (;;) {
        const qint64 room = want < 0 ? qint64(sizeof chunk) : std::min<qint64>(sizeof chunk, want - out.size());
        if (room <= 0) break;
        const ssize_t got = ::read(fd, chunk, static_cast<size_t>(room));
        if (got < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            if (error) *error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, system_reason(e));
            return false;
        }
        if (got == 0) break;
        out.append(chunk, static_cast<qsizetype>(got));
        if (out.size() > max_bytes) {
            ::close(fd);
            if (error) *error = open_failure(path, QStringLiteral("It is larger than %1.").arg(size_text(max_bytes)));
            return false;
        }
    }
    ::close(fd);
    bytes = std::move(out);
    return true;
}

bool open_and_read(const QString& path, qint64 max_bytes, qint64 want, QByteArray& bytes, QString* error)
{
    bytes.clear();
    const int fd = open_for_reading(path, error);
    if (fd < 0) return false;
    if (!check_open_file(fd, path, max_bytes, error)) {
        ::close(fd);
        return false;
    }
    return read_open_file(fd, path, max_bytes, want, bytes, error);
}

} // namespace

bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& bytes, QString* error)
{
    return open_and_read(path, max_bytes, -1, bytes, error);
}

bool read_regular_file_start(const QString& path, qint64 max_bytes, qint64 want, QByteArray& bytes, QString* error)
{
    return open_and_read(path, max_bytes, std::max<qint64>(0, want), bytes, error);
}

bool check_regular_file(const QString& path, qint64 max_bytes, QString* error)
{
    const int fd = open_for_reading(path, error);
    if (fd < 0) return false;
    const bool ok = check_open_file(fd, path, max_bytes, error);
    ::close(fd);
    return ok;
}

namespace {

constexpr char kSaveTempPrefix[] = ".tessaly-save-";
// A named temporary file is made under this prefix, which sweeps pass by, and takes the one
// above once it is locked.
constexpr char kMadeTempPrefix[] = ".tessaly-made-";

std::atomic<bool> g_unnamed_save_files{true};
std::atomic<save_file_made_hook> g_save_file_made_hook{nullptr};
saved_bytes_hook g_saved_bytes_hook;

// A name for a temporary file beside the target: the prefix and six random letters.
QByteArray temp_name(const QByteArray& folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + kSaveTempPrefix;
    for (int i = 0; i < 6; ++i)
        name.append(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

// Gives the open unnamed file a name in its folder (the file stays locked); empty on failure
// with errno set.
QByteArray name_unnamed_file(int fd, const QByteArray& folder)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray name = temp_name(folder);
        if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Where the file system has no unnamed files: a named file for a save, made under a name that
// sweeps pass by, locked, and only then named as a save's temporary file, so that a sweep never
// finds the file of a running save unlocked. (A program ended in the instant between making and
// locking the file leaves it, empty, under the first name: no sweep can tell it from the file of
// a save just starting.) Returns the open descriptor and sets `name`; -1 with errno set on
// failure (nothing is left in the folder).
int make_named_save_file(const QByteArray& folder, QByteArray& name)
{
    QByteArray made = folder + kMadeTempPrefix + "XXXXXX";
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (const save_file_made_hook hook = g_save_file_made_hook) hook(path_from_bytes(made));
    ::flock(fd, LOCK_EX);
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray candidate = temp_name(folder);
        int renamed = ::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, candidate.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EEXIST) continue;
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) // no such rename here (NFS)
            renamed = ::rename(made.constData(), candidate.constData());
        if (renamed != 0) break;
        name = candidate;
        return fd;
    }
    const int e = errno;
    ::close(fd);
    ::unlink(made.constData());
    errno = e;
    return -1;
}

constexpr int kMaxSymbolicLinks = 40; // as many as the system follows in one path

// The file a save into `path` replaces: the path itself, or, through a symbolic link, its target
// (a relative target read from the link's folder), through every link of a chain, also when the
// last target does not exist yet. Empty with errno set when the links go round or one cannot
// be read.
QByteArray save_target(const QByteArray& path)
{
    QByteArray p = path;
    for (int links = 0; links <= kMaxSymbolicLinks; ++links) {
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        QByteArray target(std::max<qsizetype>(qsizetype(st.st_size), PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0) return {};
        if (n >= target.size()) {
            errno = ENAMETOOLONG;
            return {};
        }
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = p.lastIndexOf('/');
            if (slash >= 0) target.prepend(p.left(slash + 1));
        }
        p = target;
    }
    errno = ELOOP;
    return {};
}

} // namespace

void set_unnamed_save_files(bool allowed) { g_unnamed_save_files = allowed; }

void set_save_file_made_hook(save_file_made_hook hook) { g_save_file_made_hook = hook; }

void set_saved_bytes_hook(saved_bytes_hook hook) { g_saved_bytes_hook = std::move(hook); }

void alter_saved_bytes(QByteArray& bytes)
{
    if (g_saved_bytes_hook) g_saved_bytes_hook(bytes);
}

int remove_stale_save_files(const QString& folder)
{
    const QByteArray dir = path_bytes(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* d = ::opendir(dir.constData());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kSaveTempPrefix, sizeof kSaveTempPrefix - 1) != 0) continue;
        const QByteArray path = dir + '/' + e->d_name;
        struct stat named {};
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A save that is running holds its file locked; one whose program ended holds nothing.
        // Locked, the name must still be that file's.
        struct stat opened {}, still {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev && ::lstat(path.constData(), &still) == 0
            && still.st_ino == opened.st_ino && still.st_dev == opened.st_dev && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error, file_access access)
{
    const auto fail = [&](const char* what, int e) {
        if (error) *error = QStringLiteral("%1 file \"%2\". %3").arg(QLatin1String(what), path, system_reason(e));
        return false;
    };
    // Through a symbolic link the save replaces the file the link names, which its temporary
    // file lies beside; the link stays.
    const QByteArray target = save_target(path_bytes(path));
    if (target.isEmpty()) return fail("Cannot write", errno);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    // A file that is there is replaced only when it is a regular file the user may write.
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("Cannot write", EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        if (error) *error = QStringLiteral("Cannot write file \"%1\". It is not a regular file (%2).").arg(path, kind_of(st.st_mode));
        return false;
    }
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) return fail("Cannot write", errno);
    // What saves cut short by the end of their program left in the folder goes first.
    remove_stale_save_files(slash < 0 ? QString() : path_from_bytes(slash == 0 ? QByteArray("/") : target.left(slash)));
    // The new file takes the old one's read, write and run permissions (not its set-user,
    // set-group or sticky bits), or those a new file gets.
    mode_t mode = 0;
    if (access == file_access::owner_only) {
        mode = S_IRUSR | S_IWUSR;
    } else if (exists) {
        mode = st.st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // An unnamed file while it is written, so a save cut short leaves nothing behind; where the
    // file system has none, a named one, locked from the moment it has its name until the save
    // ends, so that a later save knows it for a leftover only once its program has ended.
    QByteArray temp;
    int fd = -1;
    errno = EOPNOTSUPP;
    if (g_unnamed_save_files)
        fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
    } else {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail("Cannot create", errno);
        fd = make_named_save_file(folder, temp);
        if (fd < 0) return fail("Cannot create", errno);
    }
    ::fchmod(fd, mode);
    const auto give_up = [&](const char* what, int e) {
        ::close(fd);
        if (!temp.isEmpty()) ::unlink(temp.constData());
        return fail(what, e);
    };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return give_up("Cannot write", n < 0 ? errno : ENOSPC);
        done += n;
    }
    if (::fsync(fd) != 0) return give_up("Cannot write", errno);
    if (temp.isEmpty()) {
        temp = name_unnamed_file(fd, folder);
        if (temp.isEmpty()) return give_up("Cannot write", errno);
    }
    if (::rename(temp.constData(), target.constData()) != 0) return give_up("Cannot write", errno);
    if (::close(fd) != 0) return fail("Cannot write", errno);
    return true;
}

QString canonical_file_path(const QString& path)
{
    if (path.isEmpty()) return {};
    char* resolved = ::realpath(path_bytes(path).constData(), nullptr);
    if (!resolved) return {};
    const QString out = path_from_bytes(QByteArray(resolved));
    std::free(resolved);
    return out;
}

QString symbolic_link_target(const QString& path)
{
    const QByteArray link = path_bytes(path);
    struct stat st {};
    if (::lstat(link.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    if (n <= 0 || n >= target.size()) return {};
    target.truncate(n);
    if (!target.startsWith('/')) {
        const qsizetype slash = link.lastIndexOf('/');
        if (slash >= 0) target.prepend(link.left(slash + 1));
    }
    return path_from_bytes(target);
}

} // namespace platform
