#pragma once
// The program's serial port: the only holder of a QSerialPort. Opens raw (115200 8N1,
// no echo, no line editing, no flow control, DTR and RTS off), drops whatever waited in
// the line before the open, and reports received bytes through a callback.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QSerialPort;

namespace platform {

constexpr int kBaudRate = 115200;

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    void set_port_name(const QString& name) { name_ = name; }
    QString port_name() const { return name_; }

    // Opens the named device; false (and an error text) when it cannot be opened or set.
    bool open();
    void close();
    bool is_open() const;
    QString error_text() const { return error_; }

    // Writes the bytes to the line at once (what it cannot take yet follows from the event
    // loop); false when the port is closed.
    bool write(const QByteArray& bytes);
    // Reads what has arrived so far (without waiting).
    QByteArray read_all();
    qint64 bytes_available() const;
    // Reads one byte when one is waiting.
    bool read_byte(uint8_t* byte);
    // Waits up to ms for bytes to arrive (for tools, not for the GUI paths).
    bool wait_for_ready_read(int ms);

    // Called from the event loop with the bytes received (unless reading is manual).
    void set_receive_handler(std::function<void(const QByteArray&)> h) { on_receive_ = std::move(h); }

private:
    QSerialPort* port_ = nullptr;
    QString name_;
    QString error_;
    std::function<void(const QByteArray&)> on_receive_;
};

// Device paths from TESSALY_PORTS (':'-separated) first, then the system's serial ports.
QStringList enumerate_serial_ports();
// The device paths of TESSALY_PORTS alone (cheap: no system query).
QStringList environment_serial_ports();
// The system's serial ports alone. It queries the device manager and may take a fifth of a
// second; safe to call from a worker thread.
QStringList system_serial_ports();
// `first` followed by the names of `then` that it does not hold yet.
QStringList merge_port_lists(const QStringList& first, const QStringList& then);

} // namespace platform
