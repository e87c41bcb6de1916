#pragma once
// The identify probe's own short-lived port: a raw handle on the device (115200 8N1, no
// flow control, no echo, DTR and RTS off), opened, written five bytes, polled one byte at a
// time and closed for every probe. It takes no lock file and runs no notifier, so probing
// a port all the time while off line, or a port that cannot be opened, costs next to
// nothing. The protocol link itself uses the serial component (platform::SerialPort).
#include <QByteArray>
#include <QString>
#include <cstdint>

class ProbeLine {
public:
    ProbeLine() = default;
    ~ProbeLine() { close(); }
    ProbeLine(const ProbeLine&) = delete;
    ProbeLine& operator=(const ProbeLine&) = delete;

    void set_port_name(const QString& name) { name_ = name; }
    QString port_name() const { return name_; }

    // Opens the named device and sets its line; false (nothing left open) when the device
    // cannot be opened or is no serial line.
    bool open();
    void close();
    bool is_open() const { return fd_ >= 0; }

    // Writes the bytes; false when closed or not all could be written.
    bool write(const QByteArray& bytes);
    // Bytes waiting to be read (0 when closed).
    qint64 bytes_available() const;
    // Reads one byte when one is waiting.
    bool read_byte(uint8_t* byte);
    // The open device's descriptor (-1 when closed), for a readiness notifier.
    int handle() const { return fd_; }

private:
    QString name_;
    int fd_ = -1;
};
