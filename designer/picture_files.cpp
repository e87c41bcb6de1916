/*
 * Locates the files that picture records name and checks the design's picture files against the
 * pixel bound. find_picture_file tries the stored path, then the file name in the document's
 * folder, then in the program folder. PictureFileFinder caches both the lookups and the header
 * sizes, including failures, so each path is searched and each header read once.
 * picture_files_refusal runs the Monitor pictures and then every group button's pictures through
 * one finder and one ledger, and stops at the first file that does not fit. The two message
 * builders shorten lists of names or reasons to kPictureNamesShown entries.
 */
#include "designer/picture_files.h"

#include "core/document_reader.h"
#include "platform/native_files.h"
#include "platform/paths.h"
#include "platform/picture_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Whether a file is there to be read as a picture (its bytes named: a kept path may hold
// bytes the system's encoding cannot express).
bool picture_file_there(const QString& path)
{
    // The check gets the picture byte bound and no place for a reason; only its yes or no is used.
    return platform::check_regular_file(path, platform::kMaxPictureFileBytes, nullptr);
}

} // namespace

QString find_picture_file(const QString& stored, const QString& document_path)
{
    // The stored path is tried as it stands first; an empty one goes straight to the name search.
    if (!stored.isEmpty() && picture_file_there(stored))
        return stored;
    const QString name = platform::file_name_part(stored);
    // A stored path with no file name part cannot be looked for in another folder.
    if (name.isEmpty())
        return {};
    QStringList folders;
    // Without a document path only the program folder is searched.
    if (!document_path.isEmpty())
        folders << QFileInfo(document_path).absolutePath();
    folders << platform::program_dir();
    // The document's folder comes before the program folder, and the first regular file found
    // wins.
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (picture_file_there(candidate))
            return candidate;
    }
    return {};
}

QString PictureFileFinder::file(const QByteArray& stored_path)
{
    // Keyed by the raw stored bytes; a miss is cached as an empty string, so a missing file is not
    // searched for again.
    const auto it = files_.constFind(stored_path);
    if (it != files_.constEnd())
        return *it;
    const QString found = find_picture_file(platform::path_from_bytes(stored_path), document_path_);
    files_.insert(stored_path, found);
    return found;
}

QSize PictureFileFinder::size(const QString& file, QString* error)
{
    auto it = sizes_.constFind(file);
    // Failures are cached as well, with the size reset to invalid, so a half-read size is never
    // returned.
    if (it == sizes_.constEnd()) {
        size_s s;
        if (!platform::read_picture_size(file, s.size, &s.error))
            s.size = QSize();
        it = sizes_.insert(file, s);
    }
    // The reason is written only for an invalid size and a non-null pointer; a cached failure
    // gives the same reason on every call.
    if (!it->size.isValid() && error)
        *error = it->error;
    return it->size;
}

QString picture_file_refusal(int number, const QString& window, const QString& file, QSize size,
                             const PictureFileLedger& files)
{
    // For picture 2 of "group window 3" the sentence names only the file's name part, its header
    // size, and the ledger's total with this file added.
    return QStringLiteral("picture %1 of %2: the file \"%3\" (%4 x %5) brings the design's picture files to %6 "
                          "pixels (at most %7)")
        .arg(number)
        .arg(window, platform::file_name_part(file))
        .arg(size.width())
        .arg(size.height())
        .arg(files.pixels_with(file, size))
        .arg(kMaxDesignPictureFilePixels);
}

QString picture_files_refusal(const monitor_section_s& section, const QString& document_path)
{
    // One finder and one ledger span every window, so a file shown in several windows is counted
    // once.
    PictureFileFinder finder(document_path);
    PictureFileLedger files;
    // Counts a window's pictures; the refusal of the first that goes over, or empty.
    const auto count = [&](const std::vector<picture_record_s>& pictures, const QString& window) -> QString {
        int number = 0;
        for (const picture_record_s& p : pictures) {
            ++number;
            const QString file = finder.file(p.path);
            // Missing files and files the ledger already holds add nothing.
            if (file.isEmpty() || files.holds(file))
                continue;
            const QSize size = finder.size(file);
            // A file whose header cannot be read counts nothing, as the header says.
            if (!size.isValid())
                continue;
            // The fit is checked before the add, so the refusal reports the total the file would
            // bring.
            if (!files.fits(file, size))
                return picture_file_refusal(number, window, file, size, files);
            files.add(file, size);
        }
        return {};
    };
    QString refusal = count(section.pictures, QStringLiteral("the Monitor window"));
    for (const auto& level : section.levels)
        for (const group_button_record_s& b : level) {
            // Checked before each group button, so counting stops after the first window that
            // refuses; the final return covers the last one.
            if (!refusal.isEmpty())
                return refusal;
            refusal = count(b.pictures, QStringLiteral("group window %1").arg(b.window_number));
        }
    return refusal;
}

QString missing_pictures_message(QStringList names)
{
    // Duplicates go first, so a file missing from several pictures is named and counted once.
    names.removeDuplicates();
    if (names.size() == 1)
        return QStringLiteral("The picture file \"%1\" was not found; the panel shows a placeholder in its place.")
            .arg(names.front());
    // With 8 distinct names and 5 shown, the first 5 are quoted and joined, and " and 3 more"
    // follows.
    const qsizetype more = std::max<qsizetype>(0, names.size() - kPictureNamesShown);
    const QString shown = QStringLiteral("\"%1\"").arg(names.mid(0, kPictureNamesShown).join(QStringLiteral("\", \"")));
    return QStringLiteral("The picture files %1%2 were not found; the panel shows placeholders in their place.")
        .arg(shown, more > 0 ? QStringLiteral(" and %1 more").arg(more) : QString());
}

QString refused_pictures_message(QStringList reasons)
{
    reasons.removeDuplicates();
    // With 7 distinct reasons, 5 lines are shown and then "And 2 more picture files are not
    // shown."
    const qsizetype more = std::max<qsizetype>(0, reasons.size() - kPictureNamesShown);
    QString text = reasons.mid(0, kPictureNamesShown).join(QLatin1Char('\n'));
    if (more > 0)
        text += QStringLiteral("\nAnd %1 more picture files are not shown.").arg(more);
    return text;
}
