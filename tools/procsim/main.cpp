// The processor simulator: opens a pseudo-terminal, prints its device path as the first
// line, and answers there as the processor does until it is ended.
#include "tools/procsim/procsim_paced.h"
#include "tools/procsim/procsim_pty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

// Runs the processor simulator: parses the options that choose its faults and behaviour, opens
// either a plain pseudo-terminal or, when --baud is above zero, a paced one that runs the
// simulator in a thread of its own, applies the options to that simulator, prints the device path
// and enters the event loop. In the threaded case every touch of the simulator, at set-up and on
// each meter tick, goes through paced.with_sim. The path is printed only after set-up, so a client
// that waits for it meets a simulator already configured.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Serial-side simulator of the audio processor"));
    p.addHelpOption();
    const QCommandLineOption no_ack(QStringLiteral("no-ack"), QStringLiteral("Acknowledge nothing."));
    const QCommandLineOption busy(QStringLiteral("busy"), QStringLiteral("Answer every frame with busy."));
    const QCommandLineOption again(QStringLiteral("send-again"), QStringLiteral("Ask for every frame again."));
    const QCommandLineOption bad(QStringLiteral("bad-checksum"), QStringLiteral("Send frames with wrong checksums."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing, not even the probe."));
    const QCommandLineOption no_preset(QStringLiteral("no-preset"), QStringLiteral("Hold no preset (status 21)."));
    const QCommandLineOption empty_presets(QStringLiteral("empty-presets"),
                                           QStringLiteral("Report presets that hold nothing (status 21, no tables)."));
    const QCommandLineOption refuse(QStringLiteral("refuse-tables"), QStringLiteral("Refuse every table store."));
    const QCommandLineOption refuse_dsp(QStringLiteral("refuse-dsp-tables"), QStringLiteral("Refuse every DSP table store."));
    const QCommandLineOption refuse_mcu(QStringLiteral("refuse-mcu-tables"), QStringLiteral("Refuse every MCU table store."));
    const QCommandLineOption no_store_answer(QStringLiteral("no-store-answer"),
                                             QStringLiteral("Acknowledge stored tables, answer nothing."));
    const QCommandLineOption device_error(QStringLiteral("device-error"),
                                          QStringLiteral("Answer every frame with this error status (hex)."),
                                          QStringLiteral("status"));
    const QCommandLineOption advanced(QStringLiteral("advanced"), QStringLiteral("Advanced hardware versions."));
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("Device type answered to the probe."),
                                  QStringLiteral("ORV|BRX"), QStringLiteral("ORV"));
    const QCommandLineOption presets(QStringLiteral("presets"), QStringLiteral("File that keeps the presets."),
                                     QStringLiteral("file"));
    const QCommandLineOption meters(QStringLiteral("meters"), QStringLiteral("Report moving meter values every N ms."),
                                    QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption refuse_preset(QStringLiteral("refuse-preset"), QStringLiteral("Refuse every preset change."));
    const QCommandLineOption ttl(QStringLiteral("ttl-preset"),
                                 QStringLiteral("Preset changes are under TTL control, holding this preset."),
                                 QStringLiteral("preset"));
    const QCommandLineOption no_tables(QStringLiteral("no-tables"), QStringLiteral("Acknowledge table requests, send nothing."));
    const QCommandLineOption tables_late(QStringLiteral("tables-late"),
                                         QStringLiteral("Send the tables after the system words."));
    const QCommandLineOption control_version(QStringLiteral("control-version"),
                                             QStringLiteral("Build word of the control firmware version."),
                                             QStringLiteral("n"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Carry the bytes both ways no faster than a serial line of this speed."),
                                  QStringLiteral("bits per second"), QStringLiteral("0"));
    // An option left out of this list is unknown to the parser, so process() rejects it on the
    // command line even though its QCommandLineOption exists above.
    p.addOptions({baud, no_ack, busy, again, bad, silent, no_preset, refuse, device_error, advanced, type, presets, meters,
                  refuse_preset, ttl, no_tables, tables_late, control_version, refuse_dsp, refuse_mcu, no_store_answer, empty_presets});
    p.process(app);

    // Behind a line of a given speed the simulator runs in a thread of its own, so that it
    // answers when a processor would, whatever this event loop does.
    const int baud_rate = p.value(baud).toInt();
    ProcSimPty pty;
    PacedProcSim paced;
    const bool own_thread = baud_rate > 0;
    // Only one of the two objects is opened; the other stays unopened, and every later call picks
    // the same one by own_thread.
    if (own_thread ? !paced.open(baud_rate) : !pty.open()) {
        std::fprintf(stderr, "procsim: cannot open a pseudo-terminal: %s\n",
                     qPrintable(own_thread ? paced.error_text() : pty.error_text()));
        return 1;
    }
    // Captures the parser by reference, so it must run before main returns; it is called once, on
    // whichever simulator was opened.
    const auto set_up = [&](ProcSim& sim) {
        if (p.isSet(no_ack)) sim.faults.no_ack = -1;
        if (p.isSet(busy)) sim.faults.busy = -1;
        if (p.isSet(again)) sim.faults.send_again = -1;
        if (p.isSet(bad)) sim.faults.bad_checksum = -1;
        if (p.isSet(silent)) sim.faults.silent = true;
        if (p.isSet(no_preset)) sim.faults.no_preset = true;
        if (p.isSet(empty_presets)) sim.report_empty_presets = true;
        if (p.isSet(refuse)) sim.faults.refuse_tables = -1;
        if (p.isSet(refuse_dsp)) sim.faults.refuse_dsp_tables = -1;
        if (p.isSet(refuse_mcu)) sim.faults.refuse_mcu_tables = -1;
        if (p.isSet(no_store_answer)) sim.faults.no_dsp_store_answer = sim.faults.no_mcu_store_answer = true;
        if (p.isSet(device_error)) {
            sim.faults.device_error = -1;
            // Read as hex: "--device-error 1f" gives 31; text that does not parse gives 0, and the
            // cast keeps the low byte, so "1ff" gives 0xFF.
            sim.faults.device_error_status = uint8_t(p.value(device_error).toUInt(nullptr, 16));
        }
        sim.set_hardware(p.isSet(advanced));
        // Set only when the option is given; a non-number gives 0, and a value above 65535 keeps
        // only its low 16 bits.
        if (p.isSet(control_version)) sim.set_mcu_word(0x1024, uint16_t(p.value(control_version).toUInt()));
        if (p.isSet(refuse_preset)) sim.faults.refuse_preset_change = true;
        if (p.isSet(ttl)) sim.ttl_preset_lock = p.value(ttl).toInt();
        if (p.isSet(no_tables)) sim.faults.no_tables = true;
        if (p.isSet(tables_late)) sim.upload_order = ProcSimUploadOrder::SystemWordsFirst;
        // Always assigned: without --type it takes the default "ORV"; any other text is passed on
        // as given, unchecked against ORV or BRX.
        sim.device_type = p.value(type).toLatin1();
        if (p.isSet(presets)) {
            QString why;
            // A file that cannot be used is reported on stderr but does not stop the simulator.
            if (!sim.use_preset_file(p.value(presets), &why))
                std::fprintf(stderr, "procsim: %s The presets are kept in memory only; the file is left alone.\n",
                             qPrintable(why));
        }
    };
    // In its own thread the simulator is set up through with_sim rather than by a direct
    // reference.
    if (own_thread)
        paced.with_sim([&](ProcSim& s) { set_up(s); });
    else
        set_up(pty.sim());
    // Flushed at once because a reader on a pipe would otherwise wait for a full buffer before
    // seeing the path.
    std::printf("%s\n", qPrintable(own_thread ? paced.device_path() : pty.device_path()));
    std::fflush(stdout);

    QTimer meter_timer;
    // The default 0, a negative value or text that toInt cannot read all leave the timer stopped,
    // so meters never move on their own.
    const int meter_ms = p.value(meters).toInt();
    if (meter_ms > 0) {
        QObject::connect(&meter_timer, &QTimer::timeout, [&] {
            const auto move = [](ProcSim& sim) {
                // Meters move only while the simulator reports itself on line; ticks before that
                // do nothing.
                if (sim.on_line)
                    sim.move_meters();
            };
            if (own_thread)
                paced.with_sim(move);
            else
                move(pty.sim());
        });
        meter_timer.start(meter_ms);
    }
    // The process lives until the event loop is ended, which nothing here does, so the simulator
    // is stopped from outside.
    return app.exec();
}
