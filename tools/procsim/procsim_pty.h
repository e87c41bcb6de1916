#pragma once
// A simulated processor on a pseudo-terminal: the simulator reads and writes the master
// side; the program opens the slave device like a serial port. The simulator keeps its
// own handle of the slave side open, so the program can close and reopen the port.
#include "tools/procsim/procsim_core.h"
#include "tools/procsim/procsim_pty_pair.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QSocketNotifier;
class QTimer;

class ProcSimPty : public QObject {
    Q_OBJECT
public:
    explicit ProcSimPty(QObject* parent = nullptr);
    ~ProcSimPty() override;

    // Creates the pseudo-terminal; false with error_text() on failure.
    bool open();
    QString device_path() const { return pty_.path; }
    QString error_text() const { return pty_.error; }
    ProcSim& sim() { return sim_; }

    // Reads what the program wrote and lets the simulator answer (also run by the
    // event loop whenever bytes wait).
    void poll();

    // The device goes away for the program: its port can no longer be opened. The device
    // name stays taken until this object goes, so no other pseudo-terminal of the system
    // takes it (and answers under it) meanwhile.
    void unplug();

    // Paces both directions as a serial line of `baud` (ten bits a byte) would: a byte the
    // program wrote reaches the simulator only once the line could have carried it, and the
    // simulator's bytes go out no faster than the line carries them. 0 (the default): at once.
    void set_pace(int baud);
    // Paces what the simulator sends at a line speed (bytes per second; 0: at once, the
    // default), as a serial line of that speed would carry it.
    void set_line_rate(int bytes_per_second);
    // Bytes sent but still waiting for the paced line.
    qsizetype line_backlog() const { return paced_.size(); }

signals:
    void bytes_received(int count);

private:
    void write_out(const QByteArray& bytes);
    void write_raw(const QByteArray& bytes);
    void pace();
    // Hands over what the line paced by set_pace has carried by now, both ways.
    void pace_step();

    ProcSim sim_;
    PtyPair pty_;
    QSocketNotifier* notifier_ = nullptr;
    // Pacing: bytes waiting on each side and when the line is free again (ns of clock_).
    int64_t byte_ns_ = 0;
    QByteArray inbox_, outbox_;
    int64_t in_free_ns_ = 0, out_free_ns_ = 0;
    std::vector<int64_t> inbox_due_, outbox_due_;
    QElapsedTimer clock_;
    QTimer* pace_timer_ = nullptr;
    int line_rate_ = 0;
    QByteArray paced_;          // bytes waiting for the line
    QElapsedTimer line_clock_;  // since the line last ran dry
    qint64 line_sent_ = 0;      // bytes the line carried since then
    QTimer* line_timer_ = nullptr;
};
