/*
 * Builds icons for a fixed table of standard pixmaps from the PNG files in Qt's common style
 * resources, and falls back to the style's standardIcon for other pixmaps. style_icon gathers the
 * existing files of the matching entry and wraps them in a StylePictureEngine. That engine lists
 * their sizes at once but reads the files into a QIcon only when a picture is painted, made or
 * measured.
 */
#include "platform/style_icons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

#include <utility>
#include <vector>

namespace platform {

namespace {

struct style_picture_s {
    QStyle::StandardPixmap which;
    const char* name;
    bool small_only = false; // the style shows only the 16-pixel picture
};

constexpr style_picture_s kPictures[] = {
    {QStyle::SP_FileIcon, "file"},
    {QStyle::SP_DialogOpenButton, "standardbutton-open"},
    {QStyle::SP_DialogSaveButton, "standardbutton-save"},
    {QStyle::SP_DialogCancelButton, "standardbutton-cancel"},
    {QStyle::SP_BrowserReload, "refresh"},
    {QStyle::SP_ArrowUp, "up"},
    {QStyle::SP_ArrowDown, "down"},
    {QStyle::SP_FileDialogContentsView, "filecontents"},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed"},
    {QStyle::SP_FileDialogInfoView, "fileinfo"},
    {QStyle::SP_FileDialogNewFolder, "newdirectory"},
    {QStyle::SP_TrashIcon, "trash"},
    {QStyle::SP_DriveNetIcon, "networkdrive", true},
    {QStyle::SP_DriveHDIcon, "harddrive", true},
};

// Ascending, so the small_only cut-off after the first size keeps only the 16-pixel file.
constexpr int kSizes[] = {16, 24, 32, 128};

// The pictures of one icon, read from their files when a size is first drawn (reading every
// size of every button's picture while windows are made costs start-up time; most are never
// drawn, or at one size only).
class StylePictureEngine : public QIconEngine {
public:
    explicit StylePictureEngine(std::vector<std::pair<int, QString>> files) : files_(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The normal, off sizes come from the file list without reading a file; any other mode or
        // state loads the pictures first.
        if (mode != QIcon::Normal || state != QIcon::Off)
            return loaded().availableSizes(mode, state);
        QList<QSize> sizes;
        for (const auto& f : files_)
            sizes << QSize(f.first, f.first);
        return sizes;
    }
    // Needs no loading: style_icon never builds the engine with an empty list.
    bool isNull() override { return files_.empty(); }
    QString key() const override { return QStringLiteral("StylePictureEngine"); }
    QIconEngine* clone() const override { return new StylePictureEngine(*this); }

private:
    // Adds each file at its size to icon_ the first time a picture is needed; later calls find
    // icon_ filled and return it.
    const QIcon& loaded()
    {
        if (icon_.isNull())
            for (const auto& f : files_)
                icon_.addFile(f.second, QSize(f.first, f.first));
        return icon_;
    }

    std::vector<std::pair<int, QString>> files_;
    QIcon icon_;
};

} // namespace

QIcon style_icon(const QStyle* style, QStyle::StandardPixmap which)
{
    for (const style_picture_s& p : kPictures) {
        if (p.which != which)
            continue;
        std::vector<std::pair<int, QString>> files;
        for (int size : kSizes) {
            if (p.small_only && size > kSizes[0])
                break;
            const QString file =
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(p.name)).arg(size);
            // Only files present in the resources are listed, so a size the library lacks is left
            // out.
            if (QFile::exists(file))
                files.emplace_back(size, file);
        }
        if (!files.empty())
            return QIcon(new StylePictureEngine(std::move(files)));
        // Each picture appears once in the table, so the search ends at its entry; an entry with
        // no files falls through to the style.
        break;
    }
    // A null style gives a null icon.
    return style ? style->standardIcon(which) : QIcon();
}

} // namespace platform
