// The simulator as the start script runs it: a separate process that prints its device
// path first and answers there; the port can be closed and opened again.
#include "comm/frame.h"
#include "platform/serial_port.h"
#include "support/file_bytes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
QByteArray exchange(platform::SerialPort& port, const QByteArray& out, int want)
{
    port.write(out);
    QByteArray in;
    for (int i = 0; i < 100 && in.size() < want; ++i)
        if (port.wait_for_ready_read(50))
            in += port.read_all();
    return in;
}
} // namespace

TEST(ProcsimTool, PrintsItsPortFirstAndAnswersAcrossReopens)
{
    const QString exe = QStringLiteral(TESSALY_BIN_DIR "/procsim");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "procsim is not built";
    QProcess sim;
    sim.start(exe, {QStringLiteral("--type"), QStringLiteral("BRX")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/dev/pts/"))) << qPrintable(path);

    for (int round = 0; round < 2; ++round) {
        platform::SerialPort port;
        port.set_port_name(path);
        ASSERT_TRUE(port.open()) << qPrintable(port.error_text());
        const QByteArray answer = exchange(port, hex("aa c3 00 b0 73"), 9);
        QByteArray want = hex("aa c7 00 b0") + QByteArray("BRX", 3) + QByteArray(1, '\0');
        want.append(char(frame::checksum(want.mid(1))));
        EXPECT_EQ(answer, want) << round;
        const QByteArray ack = exchange(port, hex("aa c4 00 d0 01 95"), 7);
        ASSERT_EQ(ack.size(), 7) << round;
        EXPECT_EQ(ack.left(2), hex("aa c5")) << round;
        EXPECT_EQ(ack.mid(3, 3), hex("c0 00 00")) << round; // accepted, echo 0
        port.close();
    }
    sim.kill();
    sim.waitForFinished();
}

// Paced as a serial line of 115200 baud (ten bits a byte, about 87 us), the simulator takes a
// frame only once the line has carried it and answers no faster than the line carries the
// answer, whole and in order.
TEST(ProcsimTool, PacedLikeTheSerialLine)
{
    const QString exe = QStringLiteral(TESSALY_BIN_DIR "/procsim");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "procsim is not built";
    QProcess sim;
    sim.start(exe, {QStringLiteral("--baud"), QStringLiteral("115200")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    platform::SerialPort port;
    port.set_port_name(path);
    ASSERT_TRUE(port.open()) << qPrintable(port.error_text());
    // 200 frames out (6 bytes) and their acknowledgements back (7 bytes): 2600 bytes, which
    // take at least 2600 x 10 / 115200 s = 225 ms on the line.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 200; ++i) {
        QByteArray on_line = hex("aa c4 00 d0 01");
        on_line[2] = char(i);
        on_line.append(char(frame::checksum(on_line.mid(1))));
        const QByteArray ack = exchange(port, on_line, 7);
        ASSERT_EQ(ack.size(), 7) << i;
        ASSERT_EQ(uint8_t(ack[5]), uint8_t(i)) << "the echo of frame " << i;
    }
    EXPECT_GE(t.elapsed(), 225);
    port.close();
    sim.kill();
    sim.waitForFinished();
}
