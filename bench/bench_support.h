#pragma once
// What the benchmarks of the started program share: a program folder of its own, the event
// loop run for a while or until a condition, medians, the processor time and the memory of
// this process, and a line that prints a figure beside its goal.
#include "dsp/device_images.h"
#include "dsp/memory_pools.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

inline bool run_until(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// As run_until, but asleep in the event loop as the program is between events (no spinning
// beside the program): `done` is checked after every wake-up, and at least every 50 ms.
inline bool wait_until(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer t;
    t.start();
    QTimer check;
    check.start(50);
    while (!done()) {
        if (t.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The environment of a started program run as a child of a bench: offscreen, its own runtime
// folder and program folder, every message box answered, no debug-log file.
inline QProcessEnvironment program_environment(const QString& runtime, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("TESSALY_HOME", home);
    env.insert("TESSALY_AUTO_ANSWER", "1");
    env.remove("TESSALY_DEBUG_LOG");
    return env;
}

// Runs this bench again with `args` and takes its standard output; false (said on stderr) when
// it fails or outlasts `limit_ms`.
inline bool run_child(const QProcessEnvironment& env, const QStringList& args, QByteArray* out, int limit_ms)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(limit_ms) || p.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time of this process (user and system), in seconds.
inline double cpu_seconds_self()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times this process has gone to sleep of its own accord (each sleep ends in a wake-up).
inline long voluntary_switches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// Processor time of the calling thread, in milliseconds (steadier than the wall clock on a
// machine with other work).
inline double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline int64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Resident memory of this process now, in KiB.
inline long resident_kib()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak of this process's resident memory (VmHWM) set back to what is resident now.
inline void reset_peak_resident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The peak of this process's resident memory since it started or was last set back, in KiB.
inline long peak_resident_kib()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A program folder of its own: the build's installation files linked in (the program writes
// its working files there).
inline void link_installation(const QString& from, const QString& to)
{
    const QDir installed(from);
    for (const QString& name : installed.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(installed.filePath(name), QDir(to).filePath(name));
}

// One figure beside its goal: "name: value unit (goal ...): met".
inline void report(const char* name, double value, const char* unit, const char* goal, bool met)
{
    std::printf("%-66s %10.3f %-4s goal %-14s %s\n", name, value, unit, goal, met ? "met" : "NOT MET");
    std::fflush(stdout);
}

// Empties a made-up DSP table's command lists (their first word zero): the simulator stores a
// DSP table only when its lists name functions it runs.
inline void empty_command_lists(QByteArray& dsp)
{
    for (int word : {device_image::kDspListStartWord, device_image::kDspListStartWord + int(pool_layout::cmd_rt_size)})
        if (2 * word + 1 < dsp.size())
            dsp[2 * word] = dsp[2 * word + 1] = 0;
}

} // namespace bench
