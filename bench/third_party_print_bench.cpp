// Printing the "3rd Party Control" table: "Print" of the window with 460, 1,840 and 4,600 rows
// (11, 41 and 101 pages: the grid's title row and 46 rows a page), each printed to a PDF file, timed from the press to the end of the
// print-out. Medians of several prints, in processor time of this thread (steadier than the
// wall clock on a shared machine), the wall clock beside it. Goals: the time growing in
// proportion to the rows (4,600 against 460: under 15 times for 10 times the rows), and 4,600
// rows under 3 s (about 20 ms a page go to drawing the page itself).
#include "bench_support.h"
#include "comm/third_party_fixture.h"

#include "comm/link_session.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/third_party_print.h"
#include "core/design_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 3;
constexpr double kGoalSeconds = 3.0;
constexpr double kGoalGrowth = 15.0;
constexpr int kRowCounts[] = {460, 1840, 4600};

struct print_figure_s {
    double cpu_seconds = 0.0;
    double wall_seconds = 0.0;
    int pages = 0;
};

// "Print" of a window whose table has `rows` parameter rows, to a PDF file; false when the
// file did not come out with every page.
bool time_print(int rows, const QString& pdf, print_figure_s* figure)
{
    DesignContext ctx;
    ctx.set_design_compiled(1);
    ctx.editor_kind = document_kind::single_design;
    for (int i = 0; i < rows; ++i) {
        parameterlist r = dsp_row(0x100 + i);
        r.display_text = "Gain of channel " + QByteArray::number(i + 1);
        ctx.parameter_table.push_back(r);
    }
    FakeFacts facts;
    LinkSession link;
    TFm_amx window(ctx, link);
    window.table().fill_table(&facts);
    window.show();
    if (window.table().click_select(1) != ThirdPartyTable::click_result::selected
        || window.table().begin_store().isEmpty())
        return false;
    window.store_result(0);
    window.ask_print_path = [&pdf] { return pdf; };
    int pages = 0;
    QObject::connect(&window, &TFm_amx::page_printed, [&pages](int) { ++pages; });
    std::vector<double> cpu, wall;
    for (int run = 0; run < kRuns; ++run) {
        QFile::remove(pdf);
        pages = 0;
        QElapsedTimer t;
        t.start();
        const double cpu0 = bench::thread_cpu_ms();
        window.Bt_print->click();
        cpu.push_back((bench::thread_cpu_ms() - cpu0) / 1e3);
        wall.push_back(double(t.nsecsElapsed()) / 1e9);
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly) || f.readAll().count("/Type /Page\n") != pages
            || pages != third_party_page_count(rows + 1))
            return false;
    }
    figure->cpu_seconds = bench::median(cpu);
    figure->wall_seconds = bench::median(wall);
    figure->pages = pages;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<print_figure_s> figures;
    for (int rows : kRowCounts) {
        print_figure_s f;
        if (!time_print(rows, dir.filePath(QStringLiteral("table.pdf")), &f)) {
            std::fprintf(stderr, "the print-out of %d rows is not whole\n", rows);
            return 1;
        }
        std::printf("%d rows, %d pages: %.3f s of processor time, %.3f s on the wall clock\n", rows, f.pages,
                    f.cpu_seconds, f.wall_seconds);
        figures.push_back(f);
    }
    const double largest = figures.back().cpu_seconds;
    const double growth = figures.front().cpu_seconds > 0 ? largest / figures.front().cpu_seconds : 0.0;
    bench::report("3rd Party print of 4,600 rows to PDF (processor time)", largest, "s", "< 3", largest < kGoalSeconds);
    bench::report("3rd Party print, 4,600 rows against 460 (10 times the rows)", growth, "x", "< 15",
                  growth < kGoalGrowth);
    return 0;
}
