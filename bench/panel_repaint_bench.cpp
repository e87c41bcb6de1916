// Repaint of a 200-control panel in the started program: the heavy mixed design of the open
// benchmark made in the program (offscreen), its Monitor window with 200 mirrors of every
// control class shown, then the whole window repainted many times: the panel with every control
// in view (the window's own repaint alone leaves the panel's controls out) and the scroll bars. Median and 90th percentile of the wall clock, and the median of the thread's
// processor time; goal: a repaint under 4 ms. Then the same panel with pictures under its
// controls, as designs hold them: a floor plan of 1024 x 768 stretched to the window, a dozen
// icons at their own size and a dozen photos shrunk; and again with the floor plan stretched
// to 1920 x 1080, beyond the window.
#include "bench_support.h"
#include "heavy_design.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "designer/image_form.h"
#include "platform/heap_reserve.h"
#include "support/msgbox_recorder.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace {
constexpr int kRepaints = 200;
constexpr double kGoalMs = 4.0;
constexpr double kPicturesGoalMs = 8.0;

// A picture file of `size` in `folder`, with a pattern so that it is no plain colour.
QByteArray repaint_picture_file(const QString& folder, const QString& name, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(220, 230, 240));
    QPainter p(&img);
    p.setPen(QColor(40, 60, 90));
    for (int x = 0; x < size.width(); x += 16)
        p.drawLine(x, 0, x, size.height() - 1);
    for (int y = 0; y < size.height(); y += 16)
        p.drawLine(0, y, size.width() - 1, y);
    p.end();
    const QString path = folder + QLatin1Char('/') + name;
    img.save(path, "BMP");
    return QFile::encodeName(path);
}

struct repaint_figures_s {
    double median = 0, p90 = 0, cpu = 0;
};

repaint_figures_s measure_repaints(QWidget* panel, QWidget* window)
{
    panel->update();
    window->repaint(); // the first paint makes what later ones reuse
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRepaints; ++i) {
        QElapsedTimer t;
        const double c0 = bench::thread_cpu_ms();
        t.start();
        panel->update();
        window->repaint();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(bench::thread_cpu_ms() - c0);
    }
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    return {bench::median(wall), sorted[sorted.size() * 9 / 10], bench::median(cpu)};
}
// The controls a repaint leaves out, by class: how many mark themselves opaque, and how many lie
// wholly inside another shown control.
void print_unpainted_census(QWidget* panel, const QSet<QObject*>& painted)
{
    const QList<QWidget*> controls = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    struct census_s {
        int left_out = 0, opaque = 0, under_another = 0;
    };
    std::map<std::string, census_s> by_class;
    for (QWidget* w : controls) {
        if (!w->isVisible() || painted.contains(w)) continue;
        census_s& c = by_class[w->metaObject()->className()];
        ++c.left_out;
        if (w->testAttribute(Qt::WA_OpaquePaintEvent)) ++c.opaque;
        for (QWidget* other : controls)
            if (other != w && other->isVisible() && other->geometry().contains(w->geometry())) {
                ++c.under_another;
                break;
            }
    }
    for (const auto& [name, c] : by_class)
        std::printf("  not painted: %d %s (%d of them opaque, %d wholly inside another control)\n", c.left_out,
                    name.c_str(), c.opaque, c.under_another);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime, home, files;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("TESSALY_AUTO_ANSWER", "1");
    qunsetenv("TESSALY_DEBUG_LOG");
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    if (!bench::make_heavy_document(shell, files.filePath(QStringLiteral("heavy.orv")))) {
        std::fprintf(stderr, "the design could not be made: %s\n", boxes.describe().c_str());
        return 1;
    }
    TImageForm* monitor = shell.windows.MainForm->monitor_window();
    monitor->resize(1440, 680); // every control in view
    monitor->show();
    monitor->raise();
    bench::run_until([&] { return monitor->isVisible(); }, 2000);
    bench::run_for(50);
    QWidget* panel = monitor->findChild<QScrollArea*>(QStringLiteral("PanelScroll"))->widget();
    // Counts what one repaint paints.
    struct PaintCounter : QObject {
        QSet<QObject*> painted;
        QWidget* panel = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->parent() == panel)
                painted.insert(o);
            return false;
        }
    } counter;
    counter.panel = panel;
    app.installEventFilter(&counter);
    panel->update();
    monitor->repaint();
    app.removeEventFilter(&counter);
    const repaint_figures_s plain = measure_repaints(panel, monitor);
    std::printf("panel: %zu controls on the Monitor window (%d x %d), %lld of them painted by each repaint\n",
                monitor->placed_controls().size(), monitor->width(), monitor->height(),
                static_cast<long long>(counter.painted.size()));
    print_unpainted_census(panel, counter.painted);
    bench::report("repaint of the 200-control Monitor window, median", plain.median, "ms", "< 4 ms",
                  plain.median < kGoalMs);
    bench::report("repaint of the 200-control Monitor window, 90th percentile", plain.p90, "ms", "", true);
    bench::report("repaint of the 200-control Monitor window, thread processor time", plain.cpu, "ms", "", true);

    // The same panel with pictures under its controls.
    const QString folder = files.path();
    const QByteArray plan = repaint_picture_file(folder, QStringLiteral("plan.bmp"), {1024, 768});
    const QByteArray icon = repaint_picture_file(folder, QStringLiteral("icon.bmp"), {64, 64});
    const QByteArray photo = repaint_picture_file(folder, QStringLiteral("photo.bmp"), {300, 200});
    for (const QSize background : {QSize(1440, 680), QSize(1920, 1080)}) {
        std::vector<picture_record_s> pictures{{plan, 0, 0, background.width(), background.height()}};
        for (int k = 0; k < 12; ++k) {
            pictures.push_back({icon, 20 + 110 * k, 20, 20 + 110 * k + 64, 84});
            pictures.push_back({photo, 20 + 110 * k, 400, 20 + 110 * k + 100, 467});
        }
        monitor->widgets().load_items(pictures, {}, {});
        monitor->widgets().sync();
        bench::run_for(20);
        const repaint_figures_s f = measure_repaints(panel, monitor);
        const QByteArray what = QStringLiteral("repaint with a floor plan stretched to %1 x %2 and 24 small pictures")
                                    .arg(background.width())
                                    .arg(background.height())
                                    .toUtf8();
        bench::report((what + ", median").constData(), f.median, "ms", "< 8 ms", f.median < kPicturesGoalMs);
        bench::report((what + ", 90th percentile").constData(), f.p90, "ms", "", true);
        bench::report((what + ", thread processor time").constData(), f.cpu, "ms", "", true);
        // Emptied for the next case: the pictures alone go.
        for (const panel_picture_s& p : std::vector<panel_picture_s>(monitor->editor().model().pictures()))
            monitor->editor().model().remove_picture(p.id);
        monitor->widgets().sync();
    }
    shell.destroy_startup_windows();
    return 0;
}
