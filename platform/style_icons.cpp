#include "platform/style_icons.h"

#include <QFile>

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

constexpr int kSizes[] = {16, 24, 32, 128};

} // namespace

QIcon style_icon(const QStyle* style, QStyle::StandardPixmap which)
{
    for (const style_picture_s& p : kPictures) {
        if (p.which != which)
            continue;
        QIcon icon;
        for (int size : kSizes) {
            if (p.small_only && size > kSizes[0])
                break;
            const QString file =
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(p.name)).arg(size);
            if (QFile::exists(file))
                icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull())
            return icon;
        break;
    }
    return style ? style->standardIcon(which) : QIcon();
}

} // namespace platform
