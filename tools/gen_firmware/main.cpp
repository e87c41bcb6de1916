// Writes the five default firmware files of the installation (data/mcu_update,
// mcu_update_clr, update_advance, update_advance_clr, dsp_update) under the given source
// root. They are test fixtures for the processor simulator and its loader: made-up bytes in
// the files' forms, not firmware that any processor runs.
#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

// Made-up bytes, the same on every run.
QByteArray fixture_bytes(int count, uint32_t seed)
{
    QByteArray out;
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        out.append(char((x >> 16) & 0xFF));
    }
    return out;
}

QByteArray segment_text(uint16_t address, const QByteArray& bytes)
{
    QByteArray t = "@" + QByteArray::number(address, 16).toUpper().rightJustified(4, '0') + "\r\n";
    for (qsizetype i = 0; i < bytes.size(); i += 16)
        t += bytes.mid(i, 16).toHex(' ').toUpper() + "\r\n";
    return t;
}

// A program image at 0x8000 and a vector table at 0xFFE0; the clear-data file first
// overwrites the data area at 0x1200.
QByteArray mcu_file(uint32_t seed, bool clear)
{
    QByteArray t;
    if (clear)
        t += segment_text(0x1200, QByteArray(256, char(0xFF)));
    t += segment_text(0x8000, fixture_bytes(1200, seed));
    t += segment_text(0xFFE0, fixture_bytes(32, seed + 100));
    return t + "q\r\n";
}

QByteArray dsp_file()
{
    const QByteArray b = fixture_bytes(128, 7);
    QByteArray t;
    for (qsizetype i = 0; i < b.size(); i += 2) {
        const int16_t word = int16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8));
        t += QByteArray::number(word) + "\r\n";
    }
    return t;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "gen_firmware: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_firmware <source-root>\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/data/");
    if (!QDir().mkpath(data))
        return 1;
    const bool ok = write(data + "mcu_update", mcu_file(1, false)) && write(data + "mcu_update_clr", mcu_file(1, true))
                    && write(data + "update_advance", mcu_file(2, false))
                    && write(data + "update_advance_clr", mcu_file(2, true)) && write(data + "dsp_update", dsp_file());
    return ok ? 0 : 1;
}
