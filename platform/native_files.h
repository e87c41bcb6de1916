#pragma once
// Files named by outside input (documents, preset manager files, working files, pictures) and
// the path bytes that files store.
//
// Stored paths are kept as the bytes they were read as. A path becomes a QString through
// path_from_bytes, which decodes the system's encoding (UTF-8) and keeps every byte that is not
// part of a valid sequence as a lone low surrogate (U+DC80 + byte - 0x80); path_bytes turns it
// back into the very same bytes. Such a name reaches the file system only through the helpers
// below, which open files by those bytes.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The bytes of a stored path as a path text; path_bytes(path_from_bytes(b)) == b for any b.
QString path_from_bytes(const QByteArray& bytes);
// The file-system bytes of a path text (the inverse of path_from_bytes).
QByteArray path_bytes(const QString& path);
// True when the path holds bytes the system's encoding cannot express (kept as surrogates),
// so the class library's file classes cannot open it.
bool path_has_raw_bytes(const QString& path);

// Reads a whole file that must be a regular file of at most max_bytes bytes. A FIFO, a device,
// a folder or a socket is refused without blocking, and so is a larger file (a link to
// /dev/zero included). On failure returns false and, when error is given, a sentence naming the
// file and the reason ("Cannot open file "x". It is not a regular file (a FIFO).").
bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& bytes, QString* error);

// The first `want` bytes of a regular file of at most max_bytes bytes (all of a shorter one),
// refused as read_regular_file refuses.
bool read_regular_file_start(const QString& path, qint64 max_bytes, qint64 want, QByteArray& bytes, QString* error);

// Whether path names a regular file that read_regular_file would open (it is not read).
// False with the same sentence otherwise.
bool check_regular_file(const QString& path, qint64 max_bytes, QString* error);

// Writes bytes to a file in full or not at all: a temporary file beside it is written and
// renamed over it, so the old file stays when writing fails (a full disk too). The temporary
// file has no name while it is written (where the file system allows; else it is made as
// ".tessaly-made-" and six letters, locked, and renamed ".tessaly-save-" and six letters), so a
// program ended during the save leaves nothing behind; leftovers of such saves in the folder
// (".tessaly-save-" files that nobody holds locked) are removed first, never the file of a save
// still running. A path that is a symbolic link (or a chain of them, relative or not) writes the
// file the link names, the temporary file beside it, and the link stays; a link whose target is
// not there yet makes the target. An existing file is replaced only when it is a regular file
// the program may write (a read-only file, a folder, a FIFO or a device is refused and kept).
// On failure returns false with a sentence naming the file and the system's reason.
// `access`: keep gives the new file the old one's permissions (those a new file gets when there
// is none); owner_only makes it, and the temporary file from its creation, readable and
// writable by its owner alone (0600), whatever the old file's permissions were.
enum class file_access { keep, owner_only };
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error,
                           file_access access = file_access::keep);
// Removes the temporary files of saves into `folder` (empty: the current folder) whose
// program ended before they were done; those of saves still running stay. Returns how many.
int remove_stale_save_files(const QString& folder);

// For tests. Whether a save may use an unnamed temporary file where the file system has them
// (the default); false makes every save take the named one, as on network shares.
void set_unnamed_save_files(bool allowed);
// For tests: called by a save with the path of its named temporary file the moment that file
// is made in the folder (before it is written), where another program's save may look into the
// folder. Null: nothing is called (the default).
using save_file_made_hook = void (*)(const QString& temporary_file);
void set_save_file_made_hook(save_file_made_hook hook);
// For tests: changes the bytes a save of a design, a BRIX system, a preset slot's working file
// or a preset manager file is about to write, before they are read back and written, standing
// in for a writer that makes a file its reader refuses. Null: the writer's bytes (the default).
using saved_bytes_hook = std::function<void(QByteArray& bytes)>;
void set_saved_bytes_hook(saved_bytes_hook hook);
// The bytes of such a save as that hook leaves them (unchanged without one).
void alter_saved_bytes(QByteArray& bytes);

// The canonical path of a file by its bytes (symbolic links, "." and ".." resolved), or an
// empty text when it does not exist.
QString canonical_file_path(const QString& path);
// What a symbolic link points to, as a path (relative targets joined to the link's folder);
// empty when path is no symbolic link.
QString symbolic_link_target(const QString& path);

} // namespace platform
