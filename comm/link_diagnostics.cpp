/*
 * Keeps the frame log and the lamp states for the link window, with the engine's switch deciding
 * whether logging happens. Lines are only added, saved or cleared while the engine's frame logging
 * is on, and each new line or lamp change is signalled.
 */
#include "comm/link_diagnostics.h"

#include "comm/frame_engine.h"
#include "platform/native_files.h"
#include "platform/paths.h"


LinkDiagnostics::LinkDiagnostics(FrameEngine& engine, QObject* parent) : QObject(parent), engine_(engine)
{
    setObjectName(QStringLiteral("link_diagnostics"));
}

void LinkDiagnostics::log_line(const QString& text)
{
    if (!engine_.frame_log_on())
        return;
    lines_ << text;
    emit frame_logged(text);
}

bool LinkDiagnostics::frame_log_on() const { return engine_.frame_log_on(); }

void LinkDiagnostics::set_frame_log_on(bool on) { engine_.set_frame_log_on(on); }

bool LinkDiagnostics::save_frame_log() const
{
    if (!engine_.frame_log_on())
        return false;
    QByteArray bytes;
    for (const QString& l : lines_)
        bytes += l.toLatin1() + '\n';
    // Each line is converted to Latin-1 and ended with a newline, and the whole log goes to
    // CMD_MSG.TXT in the program folder in one call.
    return platform::write_file_atomically(platform::program_file(QStringLiteral("CMD_MSG.TXT")), bytes, nullptr);
}

void LinkDiagnostics::clear_frame_log()
{
    if (engine_.frame_log_on())
        lines_.clear();
}

void LinkDiagnostics::set_led(LinkLed which, bool lit)
{
    led_s& l = leds_[size_t(which)];
    l.lit = lit;
    // The signal carries both the lamp's lit state and its type, so either setter reports the
    // whole lamp.
    emit led_changed(which, l.lit, l.type);
}

void LinkDiagnostics::set_led_type(LinkLed which, int type)
{
    led_s& l = leds_[size_t(which)];
    l.type = type;
    emit led_changed(which, l.lit, l.type);
}
