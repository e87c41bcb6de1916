// The splash window of start-up (TLogoForm).
#include "app/logo_form.h"

#include "platform/clock_timer.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LogoForm"));
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 400, 300);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(0, kClientHeight - kProgressHeight, kClientWidth, kProgressHeight);

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.center().x() - kClientWidth / 2, r.center().y() - kClientHeight / 2);
    }

    // The handler is attached before the timer is enabled, so the first tick already reaches
    // Timer1Timer.
    Timer1 = new platform::ClockTimer(this, kTimerMs, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });
    Timer1->set_enabled(true);
}

bool TLogoForm::load_picture(const QString& path)
{
    // A Windows bitmap, read as one: no image plugin is loaded to guess the format.
    QImageReader reader(path, "bmp");
    // With auto-detection off, only the BMP reader is tried, so a file of another format fails and
    // returns false instead of being decoded.
    reader.setAutoDetectImageFormat(false);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    const QSize size = img.size();
    Image1->setPixmap(QPixmap::fromImage(std::move(img)));
    // The label starts at 400×300 and then takes the picture's own size.
    Image1->resize(size); // auto-sized
    // Lowering the label keeps the progress bar drawn above the picture where the two overlap.
    Image1->lower();
    return true;
}

void TLogoForm::advance(int percent)
{
    // The value is capped at the maximum: at 90, advance(20) gives 100, not 110.
    ProgressBar1->setValue(std::min(ProgressBar1->maximum(), ProgressBar1->value() + percent));
}

void TLogoForm::set_startup_done()
{
    startup_done_ = true;
    // Disabling and then enabling restarts the interval, so the next tick comes a full 50 ms after
    // this call and not at the old schedule.
    Timer1->set_enabled(false);
    Timer1->set_enabled(true);
}

void TLogoForm::Timer1Timer()
{
    // Before set_startup_done, a tick returns with the timer left running, so the splash stays and
    // later ticks keep testing.
    if (!startup_done_)
        return;
    Timer1->set_enabled(false);
    emit finished();
    hide();
    // deleteLater instead of delete, because this runs inside the timer's own handler on an object
    // the timer belongs to.
    deleteLater();
}
