/*
 * Exports a private per-user folder under the temporary root as XDG_RUNTIME_DIR when the session
 * names none, and only after the folder passes the ownership and permission check.
 */
#include "platform/runtime_dir.h"

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr mode_t kPrivate = S_IRWXU;

QByteArray temp_root()
{
    QByteArray t = qgetenv("TMPDIR");
    // A relative or empty TMPDIR falls back to /tmp; trailing slashes are then cut, so
    // "/var/tmp//" becomes "/var/tmp".
    if (t.isEmpty() || t[0] != '/')
        t = "/tmp";
    while (t.size() > 1 && t.endsWith('/'))
        t.chop(1);
    return t;
}

// A folder (not a link) owned by this user that nobody else may enter.
bool is_private_dir(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
} // namespace

bool ensure_runtime_dir()
{
    if (!qgetenv("XDG_RUNTIME_DIR").isEmpty())
        return true;
    const QByteArray dir = temp_root() + "/tessaly-runtime-" + QByteArray::number(uint(::getuid()));
    // An existing folder passes here; is_private_dir then checks it with lstat, so a link put in
    // its place fails.
    if (::mkdir(dir.constData(), kPrivate) != 0 && errno != EEXIST)
        return false;
    if (!is_private_dir(dir))
        return false;
    return qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace platform
