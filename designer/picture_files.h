#pragma once
// The picture files a design's picture records name: where each is found (its stored path,
// else its file name beside the document, else in the program folder), the size its header
// declares, and the bound on the files a design shows together (each counted once, however
// many pictures show it): kMaxDesignPictureFilePixels.
#include "core/doc/doc_panel_sections.h"
#include "designer/panel/picture_file_ledger.h"

#include <QHash>
#include <QSize>
#include <QString>

// The file a picture stored as `stored` shows: the stored path, else its file name in the
// document's folder, else in the program folder. Empty when none of them holds a regular file.
QString find_picture_file(const QString& stored, const QString& document_path);

// Finds the files of picture records and reads their headers, each once.
class PictureFileFinder {
public:
    explicit PictureFileFinder(const QString& document_path) : document_path_(document_path) {}
    // The file a record's stored path names (empty: missing).
    QString file(const QByteArray& stored_path);
    // The size a file's header declares; invalid, with the reason, for a file that is no
    // picture the panels read (unreadable, or larger than a picture may be).
    QSize size(const QString& file, QString* error = nullptr);

private:
    struct size_s {
        QSize size;
        QString error;
    };
    QString document_path_;
    QHash<QByteArray, QString> files_;
    QHash<QString, size_s> sizes_;
};

// The sentence that names a picture whose file takes the design's files beyond the bound:
// "picture 2 of group window 3: the file "x.bmp" (4096 x 4096) brings ...".
QString picture_file_refusal(int number, const QString& window, const QString& file, QSize size,
                             const PictureFileLedger& files);

// Whether the files the pictures of a Monitor section show (its group windows' included, read
// from their headers, nothing decoded) stay within kMaxDesignPictureFilePixels; otherwise the
// sentence naming the first picture whose file goes over. Missing and unreadable files count
// nothing.
QString picture_files_refusal(const monitor_section_s& section, const QString& document_path);

// Messages about the pictures of an opened document name a few files and count the others, each
// file once: at most kPictureNamesShown names or sentences.
inline constexpr int kPictureNamesShown = 5;
// "The picture file "a.bmp" was not found; ..." for the file names of pictures not found.
QString missing_pictures_message(QStringList names);
// The sentences of pictures refused (one per line), then how many more files are not shown.
QString refused_pictures_message(QStringList reasons);
