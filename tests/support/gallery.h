#pragma once
// Pictures of windows for a look: <build>/gallery/<name>.png; on a screen of another size than
// the offscreen platform's own 800 x 600 (the screen-size runs of the window layout tests) in
// <build>/gallery/<width>x<height>/.
#include "core/ui/window_frames.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <vector>

inline QString gallery_dir()
{
    QString dir = QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/../gallery");
    if (const QScreen* s = QGuiApplication::primaryScreen(); s && s->geometry().size() != QSize(800, 600))
        dir += QStringLiteral("/%1x%2").arg(s->geometry().width()).arg(s->geometry().height());
    QDir().mkpath(dir);
    return dir;
}

inline bool save_gallery(QWidget* w, const QString& name)
{
    return w && w->grab().save(gallery_dir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The whole screen as the program leaves it: every window that shows at its place, with a
// plain title bar drawn above its client area (the main window first, `front` last, the others
// between them).
inline bool save_screen_gallery(const QString& name, const QWidget* main = nullptr, const QWidget* front = nullptr)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    QImage img(screen->geometry().size(), QImage::Format_RGB32);
    img.fill(QColor(0x5a, 0x6a, 0x7a));
    QPainter p(&img);
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
            windows.push_back(w);
    }
    std::stable_partition(windows.begin(), windows.end(), [main](const QWidget* w) { return w == main; });
    std::stable_partition(windows.begin(), windows.end(), [front](const QWidget* w) { return w != front; });
    for (QWidget* w : windows) {
        const QRect frame = window_frame(w);
        const QRect client = w->geometry();
        p.fillRect(frame, QColor(0x2b, 0x3e, 0x5c));
        p.setPen(Qt::white);
        p.drawText(QRect(frame.left() + 6, frame.top(), frame.width() - 12, client.top() - frame.top()),
                   Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        p.drawPixmap(client.topLeft(), w->grab());
    }
    p.end();
    return img.save(gallery_dir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}
