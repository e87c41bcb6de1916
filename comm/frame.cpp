/*
 * Builds outgoing frames with their checksum and formats bytes as hex text for the frame log.
 */
#include "comm/frame.h"

namespace frame {

uint8_t checksum(const uint8_t* p, int n)
{
    unsigned s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i];
    return static_cast<uint8_t>(s & 0xFF);
}

QByteArray build(uint8_t sequence, const QByteArray& payload)
{
    QByteArray f;
    f.reserve(payload.size() + 4);
    f.append(char(kStart));
    f.append(char(kLengthBase + payload.size() + 2));
    f.append(char(sequence));
    f.append(payload);
    // The checksum covers L through the last payload byte, not AA. Payload D0 02 under sequence 05
    // gives AA C4 05 D0 02 9B, since C4+05+D0+02 = 0x19B.
    f.append(char(checksum(reinterpret_cast<const uint8_t*>(f.constData()) + 1, int(f.size()) - 1)));
    return f;
}

QString hex_with_code(const uint8_t* p, int n, int code_at)
{
    static const char* digits = "0123456789ABCDEF";
    QString s;
    s.reserve(n * 4);
    for (int i = 0; i < n; ++i) {
        // A code_at of -1 marks no byte, and every byte is followed by a space, so the text ends
        // with one.
        if (i == code_at)
            s += QLatin1Char('@');
        s += QLatin1Char(digits[p[i] >> 4]);
        s += QLatin1Char(digits[p[i] & 15]);
        s += QLatin1Char(' ');
    }
    return s;
}

} // namespace frame
