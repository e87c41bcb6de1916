// The language editor's progress window (TProgress_Form).
#include "admin/ui/progress_form.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The bar and the window get the same fixed size, so the window is exactly the bar, with no margin
// around it.
constexpr int kBarWidth = 431;
constexpr int kBarHeight = 41;
} // namespace

// The window flags make this a frameless window that stays on top, even with a parent. The bar
// runs 0 to 100 and shows its value as a percent, e.g. 37 reads "37%".
TProgress_Form::TProgress_Form(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Progress_Form"));
    setWindowTitle(QStringLiteral("Progress_Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);
    RzProgressBar1->setFormat(QStringLiteral("%p%"));
    RzProgressBar1->setFixedSize(kBarWidth, kBarHeight);
    layout->addWidget(RzProgressBar1);
    setFixedSize(kBarWidth, kBarHeight);
}

// The window is centred again on every show, at the primary screen's free area less half its own
// size. With no primary screen it stays where it was.
void TProgress_Form::showEvent(QShowEvent* e)
{
    // Centred on the desktop.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QWidget::showEvent(e);
}
