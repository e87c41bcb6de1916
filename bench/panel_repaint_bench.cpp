// Repaint of a 200-control panel in the started program: the heavy mixed design of the open
// benchmark made in the program (offscreen), its Monitor window with 200 mirrors of every
// control class shown, then the whole window repainted many times: the panel with every control
// in view (the window's own repaint alone leaves the panel's controls out) and the scroll bars. Median and 90th percentile of the wall clock, and the median of the thread's
// processor time; goal: a repaint under 4 ms.
#include "bench_support.h"
#include "heavy_design.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "designer/image_form.h"
#include "platform/heap_reserve.h"
#include "support/msgbox_recorder.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {
constexpr int kRepaints = 200;
constexpr double kGoalMs = 4.0;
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
        int controls = 0;
        QWidget* panel = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->parent() == panel)
                ++controls;
            return false;
        }
    } counter;
    counter.panel = panel;
    app.installEventFilter(&counter);
    panel->update();
    monitor->repaint();
    app.removeEventFilter(&counter);
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRepaints; ++i) {
        QElapsedTimer t;
        const double c0 = bench::thread_cpu_ms();
        t.start();
        panel->update();
        monitor->repaint();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(bench::thread_cpu_ms() - c0);
    }
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[sorted.size() * 9 / 10];
    const double m = bench::median(wall), mc = bench::median(cpu);
    std::printf("panel: %zu controls on the Monitor window (%d x %d), %d of them painted by each repaint\n",
                monitor->placed_controls().size(), monitor->width(), monitor->height(), counter.controls);
    bench::report("repaint of the 200-control Monitor window, median", m, "ms", "< 4 ms", m < kGoalMs);
    bench::report("repaint of the 200-control Monitor window, 90th percentile", p90, "ms", "", true);
    bench::report("repaint of the 200-control Monitor window, thread processor time", mc, "ms", "", true);
    shell.destroy_startup_windows();
    return 0;
}
