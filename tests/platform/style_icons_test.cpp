// The style pictures taken without the icon theme look as the style's own icons do where the
// theme has none (as offscreen, where the tests run).
#include "platform/style_icons.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

TEST(StyleIcons, EachPictureIsTheStylesOwnAtEveryButtonSize)
{
    const QStyle::StandardPixmap used[] = {
        QStyle::SP_FileIcon,         QStyle::SP_DialogOpenButton,       QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogCancelButton, QStyle::SP_BrowserReload,        QStyle::SP_ArrowUp,
        QStyle::SP_ArrowDown,        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogInfoView, QStyle::SP_FileDialogNewFolder,  QStyle::SP_TrashIcon,
        QStyle::SP_DriveNetIcon,     QStyle::SP_DriveHDIcon,
    };
    const QStyle* style = QApplication::style();
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the comparison needs a desktop without icon theme";
    for (QStyle::StandardPixmap which : used) {
        const QIcon ours = platform::style_icon(style, which);
        const QIcon theirs = style->standardIcon(which);
        ASSERT_FALSE(ours.isNull()) << which;
        for (int size : {16, 24, 32}) {
            const QImage a = ours.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage b = theirs.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(a, b) << "picture " << which << " at " << size << " " << a.width() << "x" << a.height() << " vs " << b.width() << "x" << b.height();
            // A button that the rights switch off shows the style's greyed picture.
            const QImage da = ours.pixmap(QSize(size, size), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage db = theirs.pixmap(QSize(size, size), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(da, db) << "disabled picture " << which << " at " << size;
        }
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << which;
    }
    // A picture outside the table is the style's own icon.
    EXPECT_FALSE(platform::style_icon(style, QStyle::SP_MediaPlay).isNull());
}
