// Documents that ask for more than the program makes, opened with File Open in the started
// program (offscreen, the Monitor window showing, its heap reserved as the entry does): panel
// pictures each declaring 4096 x 4096 (8, 16 and 1000 of them, the file missing or one small
// file shared by all; sixteen cover as many pixels as a design's pictures may), 25 group
// windows each with a floor plan of 1024 x 768 of its own (all made), a group button of
// 20000 x 20000 on the Monitor window, labels of the longest text (4096 bytes: 1,000 of
// them, as many as a design may hold, and one more), 4096 labels each in a font of its own, and
// picture files that ask their decoder for much: JPEGs of 4096 x 4096 holding thousands of
// scans without data, and as many as are read, progressive JPEGs of 170 bytes declaring
// 4096 x 4096, and, beside them, an encoder's progressive JPEG and a PNG of 16 bits a channel of
// that size.
// Each runs in a fresh child; the clock stops when the first turn of the event loop after the
// open is done and the Monitor window is drawn, the resident memory is taken at the same
// moment. Goals for each: opened or refused within 1 s, adding under 100 MiB; for the picture
// files also the peak of the resident memory during the open, under 150 MiB above what it was
// before (decoding one picture takes at most 128 MiB). Then the Monitor
// window is redrawn after each of five scroll steps down (each showing labels not drawn before:
// their fonts are looked up, their texts measured or laid out) and five back up (over labels
// drawn before): goal for the slowest of each, under 50 ms.
#include "bench_support.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/globe.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "platform/heap_reserve.h"
#include "platform/native_files.h"
#include "support/bitmap_bytes.h"
#include "support/msgbox_recorder.h"
#include "support/zone_windows.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

namespace {
constexpr int kChildLimitMs = 600000;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMiB = 100.0;
constexpr double kGoalPeakMiB = 150.0;
constexpr double kGoalRedrawSeconds = 0.05;
constexpr int kScrollSteps = 5;

// The slowest redraws of the Monitor window after a scroll step: five pages down (what shows
// was not drawn before), then back up (all of it was).
struct redraws_s {
    double new_pages = -1.0, pages_again = -1.0;
};
redraws_s slowest_scroll_redraws(TImageForm* monitor)
{
    redraws_s out;
    auto* scroll = monitor->findChild<QScrollArea*>(QStringLiteral("PanelScroll"));
    if (!scroll)
        return out;
    QScrollBar* bar = scroll->verticalScrollBar();
    for (const int direction : {1, -1}) {
        double slowest = 0.0;
        for (int k = 0; k < kScrollSteps; ++k) {
            QElapsedTimer t;
            t.start();
            bar->setValue(bar->value() + direction * bar->pageStep());
            monitor->repaint();
            slowest = std::max(slowest, double(t.nsecsElapsed()) / 1e9);
        }
        (direction > 0 ? out.new_pages : out.pages_again) = slowest;
    }
    return out;
}

int opener(int argc, char** argv, const QString& path)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    shell.windows.MainForm->ShowImageControlWindow1->trigger();
    QCoreApplication::processEvents();
    const long before = bench::resident_kib();
    bench::reset_peak_resident();
    QElapsedTimer t;
    t.start();
    const bool opened = shell.windows.MainForm->documents().load_design_file(path);
    double seconds = 0.0;
    long after = 0;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        // The Monitor window drawn as the user sees it, its pictures included.
        if (TImageForm* monitor = shell.windows.MainForm->monitor_window()) {
            monitor->repaint();
            // Every group window made and drawn too.
            GroupWindows& groups = monitor->groups();
            for (const panel_control_id id : groups.levels().all_buttons())
                if (TBoxForm* w = groups.window(id) ? groups.window(id) : groups.make_window(id))
                    w->grab();
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        after = bench::resident_kib();
        loop.quit();
    });
    loop.exec();
    const redraws_s redraw = shell.windows.MainForm->monitor_window()
                                 ? slowest_scroll_redraws(shell.windows.MainForm->monitor_window())
                                 : redraws_s{};
    const long peak = bench::peak_resident_kib();
    std::printf("opened=%d\nloop_s=%.6f\ngrowth_kib=%ld\npeak_growth_kib=%ld\nredraw_new_s=%.6f\nredraw_again_s=%.6f\n"
                "message=%s\n",
                opened ? 1 : 0, seconds, after - before, peak - before, redraw.new_pages, redraw.pages_again,
                boxes.calls.empty() ? "" : qPrintable(boxes.calls[0].text.left(160)));
    std::fflush(stdout);
    shell.destroy_startup_windows();
    return 0;
}

design_document_s with_pictures(int count, const QByteArray& path)
{
    design_document_s d;
    d.monitor.pictures.assign(size_t(count), picture_record_s{path, 0, 0, 4096, 4096});
    return d;
}

// One picture of the file `bytes` written to `path`, drawn at `size`.
design_document_s with_picture_file(const QString& path, const QByteArray& bytes, QSize size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    design_document_s d;
    d.monitor.pictures = {picture_record_s{platform::path_bytes(path), 0, 0, size.width(), size.height()}};
    return d;
}

// A picture of 4096 x 4096 as an encoder writes it: lines on white.
QImage drawn_picture()
{
    QImage img(4096, 4096, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < 4096; i += 37)
        p.drawLine(0, i, 4095, 4095 - i);
    return img;
}

// 25 group windows on the Monitor window, each with a floor plan of 1024 x 768 of its own.
design_document_s with_zone_windows(const QString& folder)
{
    design_document_s d;
    d.monitor.levels = {zone_window_buttons(25, [&](int k) {
        QImage plan(1024, 768, QImage::Format_RGB32);
        plan.fill(QColor(10 * k, 200 - 5 * k, 120));
        const QString path = folder + QStringLiteral("/plan%1.png").arg(k + 1);
        plan.save(path, "PNG");
        return platform::path_bytes(path);
    })};
    return d;
}

// `count` labels of `bytes` bytes each, one below the other, 30 pixels apart, each with a text of
// its own (its number, then letters), so that every label that shows is laid out.
design_document_s with_labels(int count, int bytes)
{
    design_document_s d;
    for (int k = 0; k < count; ++k) {
        label_record_s l;
        l.left = 20;
        l.top = 20 + 30 * (k % 1000);
        l.width = 60;
        l.height = 13;
        l.text = QByteArray::number(k + 1) + ' ';
        for (int i = int(l.text.size()); i < bytes; ++i)
            l.text.append(char('A' + (i + k) % 26));
        l.brush_colour = 0xFFFFFF;
        l.rect_left = l.left;
        l.rect_top = l.top;
        l.rect_right = l.left + 7 * bytes;
        l.rect_bottom = l.top + 25;
        d.monitor.labels.push_back(l);
    }
    return d;
}

// The most labels a design holds, each in a font of its own that the system does not have
// (found by the system's substitutes), sixteen a row, the rows 30 pixels apart.
design_document_s with_label_fonts(int count)
{
    design_document_s d;
    for (int k = 0; k < count; ++k) {
        label_record_s l;
        l.left = 20 + 110 * (k % 16);
        l.top = 20 + 30 * (k / 16);
        l.width = 60;
        l.height = 13;
        l.text = "Label " + QByteArray::number(k + 1);
        l.font_name = "Label Font " + QByteArray::number(k + 1);
        l.font_style = 1 + k % 3;
        l.brush_colour = 0xFFFFFF;
        l.rect_left = l.left;
        l.rect_top = l.top;
        l.rect_right = l.left + 80;
        l.rect_bottom = l.top + 23;
        d.monitor.labels.push_back(l);
    }
    return d;
}

design_document_s with_large_group_button()
{
    design_document_s d;
    group_button_record_s b;
    b.top = 10;
    b.left = 10;
    b.width = b.height = 20000;
    b.caption = "Large";
    b.group_number = b.member_number = b.window_number = 1;
    b.window_width = 150;
    b.window_height = 200;
    d.monitor.levels = {{b}};
    return d;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--open")
        return opener(argc, argv, QString::fromLocal8Bit(argv[2]));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir runtime, home, files;
    bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
    const QProcessEnvironment env = bench::program_environment(runtime.path(), home.path());
    const QString small = files.filePath(QStringLiteral("small.bmp"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    if (!img.save(small, "BMP"))
        return 1;
    const QByteArray shared = platform::path_bytes(small), missing = "/nowhere/missing.bmp";
    const QSize large(4096, 4096);
    const auto file = [&](const char* name) { return files.filePath(QString::fromLatin1(name)); };
    const struct {
        const char* what;
        design_document_s doc;
        bool redraw = false; // the Monitor window's redraws after scroll steps are reported
        bool peak = false;   // the peak of the resident memory during the open is reported
    } cases[] = {
        {"8 pictures of 4096 x 4096, file missing", with_pictures(8, missing)},
        {"8 pictures of 4096 x 4096, one small file", with_pictures(8, shared)},
        {"16 pictures of 4096 x 4096, one small file", with_pictures(16, shared)},
        {"1000 pictures of 4096 x 4096, file missing", with_pictures(1000, missing)},
        {"1000 pictures of 4096 x 4096, one small file", with_pictures(1000, shared)},
        {"16 pictures of 4096 x 4096 (the bound), file missing", with_pictures(16, missing)},
        {"17 pictures of 4096 x 4096, one small file", with_pictures(17, shared)},
        {"25 group windows, each a 1024 x 768 file of its own", with_zone_windows(files.path())},
        {"a group button of 20000 x 20000", with_large_group_button()},
        {"1000 labels of 4096 bytes", with_labels(1000, 4096), true},
        {"1024 labels of 4096 bytes (the bound)", with_labels(1024, 4096), true},
        {"1025 labels of 4096 bytes", with_labels(1025, 4096)},
        {"4096 labels in 4096 fonts", with_label_fonts(4096), true},
        {"a JPEG of 4096 x 4096 holding 2,000 scans without data (20 KB)",
         with_picture_file(file("scans2000.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x22, 2000), large),
         false, true},
        {"a JPEG of 4096 x 4096 holding 20,000 scans without data (200 KB)",
         with_picture_file(file("scans20000.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x22, 20000), large),
         false, true},
        {"a grey JPEG of 4096 x 4096 holding 256 scans without data (the bound)",
         with_picture_file(file("scans256.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 1, 0x11, 256), large),
         false, true},
        {"the same holding 3 scans",
         with_picture_file(file("scans3.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 1, 0x11, 3), large), false,
         true},
        {"a progressive JPEG of 170 bytes declaring 4096 x 4096",
         with_picture_file(file("tiny444.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x11, 3), large), false,
         true},
        {"the same, its colours at half resolution (decoded)",
         with_picture_file(file("tiny420.jpg"), progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x22, 3), large), false,
         true},
        {"an encoder's progressive JPEG of 4096 x 4096 (10 scans)",
         with_picture_file(file("written.jpg"), jpeg_of(drawn_picture(), true), large), false, true},
        {"a PNG of 4096 x 4096, 16 bits a channel",
         with_picture_file(file("deep.png"), png_of_16_bits(4096, 4096, QColor(20, 160, 90)), large), false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = files.filePath(QStringLiteral("hostile%1.orv").arg(++n));
        QString error;
        if (!save_file_bytes(path, write_design_document(c.doc), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QByteArray out;
        if (!bench::run_child(env, {QStringLiteral("--open"), path}, &out, kChildLimitMs))
            return 1;
        double s = -1, kib = 0, peak_kib = 0, redraw_new = -1, redraw_again = -1;
        int opened = -1;
        QByteArray message;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("opened="))
                opened = line.mid(7).toInt();
            else if (line.startsWith("loop_s="))
                s = line.mid(7).toDouble();
            else if (line.startsWith("growth_kib="))
                kib = line.mid(11).toDouble();
            else if (line.startsWith("peak_growth_kib="))
                peak_kib = line.mid(16).toDouble();
            else if (line.startsWith("redraw_new_s="))
                redraw_new = line.mid(13).toDouble();
            else if (line.startsWith("redraw_again_s="))
                redraw_again = line.mid(15).toDouble();
            else if (line.startsWith("message="))
                message = line.mid(8);
        }
        std::printf("%s: %s %s\n", c.what, opened == 1 ? "opened" : "refused", message.constData());
        bench::report("  to the end of the first loop turn", s, "s", "< 1 s", s >= 0 && s < kGoalSeconds);
        bench::report("  memory the open adds", kib / 1024.0, "MiB", "< 100 MiB", kib / 1024.0 < kGoalMiB);
        if (c.peak)
            bench::report("  peak memory during the open, above what was before", peak_kib / 1024.0, "MiB",
                          "< 150 MiB", peak_kib / 1024.0 < kGoalPeakMiB);
        if (c.redraw) {
            bench::report("  slowest redraw, a scroll step to a new page", redraw_new, "s", "< 0.05 s",
                          redraw_new >= 0 && redraw_new < kGoalRedrawSeconds);
            bench::report("  slowest redraw, a scroll step back", redraw_again, "s", "< 0.05 s",
                          redraw_again >= 0 && redraw_again < kGoalRedrawSeconds);
        }
    }
    return 0;
}
