#pragma once
// Pictures of windows for a look: <build>/gallery/<name>.png.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline QString gallery_dir()
{
    const QString dir = QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/../gallery");
    QDir().mkpath(dir);
    return dir;
}

inline bool save_gallery(QWidget* w, const QString& name)
{
    return w && w->grab().save(gallery_dir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}
