#include "platform/serial_port.h"

#include "platform/raw_line.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace platform {

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::readyRead, this, [this] {
        if (on_receive_ && port_->bytesAvailable() > 0)
            on_receive_(port_->readAll());
    });
}

SerialPort::~SerialPort() { close(); }

bool SerialPort::open()
{
    close();
    error_.clear();
    port_->setPortName(name_);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        return false;
    }
    const bool ok = port_->setBaudRate(kBaudRate) && port_->setDataBits(QSerialPort::Data8)
                    && port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop)
                    && port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        error_ = port_->errorString();
        port_->close();
        return false;
    }
    // Pseudo-terminals have no modem lines: failures here are expected and harmless.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clearError();
    // QSerialPort leaves some flags as it found them; a pseudo-terminal needs them as much as a port.
    platform::make_raw_line(int(port_->handle()));
    port_->clear();
    return true;
}

void SerialPort::close()
{
    if (port_ && port_->isOpen())
        port_->close();
}

bool SerialPort::is_open() const { return port_ && port_->isOpen(); }

bool SerialPort::write(const QByteArray& bytes)
{
    if (!is_open())
        return false;
    if (port_->write(bytes) != bytes.size())
        return false;
    // QSerialPort only buffers a write until the event loop comes round; the bytes go to the
    // line now (what the line cannot take yet still goes out from the event loop).
    port_->flush();
    return true;
}

QByteArray SerialPort::read_all() { return is_open() ? port_->readAll() : QByteArray(); }

qint64 SerialPort::bytes_available() const { return is_open() ? port_->bytesAvailable() : 0; }

bool SerialPort::read_byte(uint8_t* byte)
{
    if (!is_open() || port_->bytesAvailable() <= 0)
        return false;
    char c = 0;
    if (port_->getChar(&c)) {
        *byte = static_cast<uint8_t>(c);
        return true;
    }
    return false;
}

bool SerialPort::wait_for_ready_read(int ms) { return is_open() && port_->waitForReadyRead(ms); }

QStringList environment_serial_ports()
{
    QStringList list;
    const QString env = QString::fromLocal8Bit(qgetenv("TESSALY_PORTS"));
    for (const QString& p : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!list.contains(p))
            list << p;
    return list;
}

QStringList system_serial_ports()
{
    QStringList list;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString p = info.systemLocation();
        if (!p.isEmpty() && !list.contains(p))
            list << p;
    }
    return list;
}

QStringList merge_port_lists(const QStringList& first, const QStringList& then)
{
    QStringList list = first;
    for (const QString& p : then)
        if (!list.contains(p))
            list << p;
    return list;
}

QStringList enumerate_serial_ports() { return merge_port_lists(environment_serial_ports(), system_serial_ports()); }

} // namespace platform
