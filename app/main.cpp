// The program's entry: title of the edition, single instance, start-up, message loop.
#include "core/build_config.h"
#include "app/program_end.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/debug_log.h"
#include "platform/heap_reserve.h"
#include "platform/library_warm_up.h"
#include "platform/msgbox.h"
#include "platform/runtime_dir.h"
#include "platform/single_instance.h"

#include <QApplication>

namespace {
constexpr int kExitStartFailed = 1;
} // namespace

int main(int argc, char** argv)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve);
    platform::ensure_runtime_dir();
    // The libraries' one-time reading runs beside the application's connection to the display.
    const auto font_config = platform::LibraryWarmUp::font_config();
    QApplication app(argc, argv);
    const auto picture_formats = platform::LibraryWarmUp::picture_formats();
    app.setQuitOnLastWindowClosed(false);
    // The title names the single-instance lock only: a display name would be appended to
    // every window caption by the window system's integration.
    const auto title = application_title(build::edition());

    platform::SingleInstance instance(title.value_or(QApplication::applicationName()));
    if (!instance.acquire()) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("This application is runing ."),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK);
        instance.ask_running_copy_to_raise();
        return 0;
    }
    ProgramShell shell;
    instance.set_raise_handler([&shell] { raise_running_copy(shell); });
    QString error;
    if (!shell.run_startup(&error)) {
        // A start that failed ends with a failure code, after the message naming the file.
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK);
        shell.destroy_startup_windows();
        return kExitStartFailed;
    }
    end_program_with_main_window(shell);
    platform::debug_log(QStringLiteral("start-up complete"));
    const int rc = app.exec();
    shell.destroy_startup_windows();
    return rc;
}
