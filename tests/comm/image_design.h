#pragma once
// A design for the link whose DSP and MCU images are made up by the test: the layouts the
// processor expects (slot, length word, function set 13 ... / 2048 bytes), with bytes that
// differ from pair to pair so that a swapped or shifted pair shows.
#include "recording_design.h"

#include <QByteArray>
#include <vector>

namespace image_design {

inline void put_word(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

inline QByteArray ramp(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// Slot, (length - 4) / 2, function set 13, rate 0, then the command lists (empty) and the
// parameter words: 1574 + 2 x param_words bytes.
inline QByteArray dsp_image(int slot, int param_words)
{
    QByteArray b = ramp(1574 + 2 * param_words, 3 + slot);
    put_word(b, 0, uint16_t(slot));
    put_word(b, 2, uint16_t((b.size() - 4) / 2));
    put_word(b, 4, 13);
    put_word(b, 6, 0);
    // Both command lists end at once (the processor refuses a table that names a function it
    // does not run).
    put_word(b, 2 * 19, 0);
    put_word(b, 2 * (19 + 512), 0);
    return b;
}

inline QByteArray mcu_image(int slot)
{
    QByteArray b = ramp(2048, 11 + slot);
    put_word(b, 0, uint16_t(slot));
    return b;
}

// The E2 frames of an image: index, then the pairs high byte first, ten bytes a frame.
inline std::vector<QByteArray> e2_frames(const QByteArray& image)
{
    std::vector<QByteArray> out;
    int index = 0;
    for (qsizetype pos = 0; pos < image.size(); pos += 10, ++index) {
        QByteArray f;
        f.append(char(0xE2));
        f.append(char(index & 0xFF));
        for (qsizetype i = pos; i < pos + 10 && i < image.size(); i += 2) {
            if (i + 1 < image.size())
                f.append(image[i + 1]);
            f.append(image[i]);
        }
        out.push_back(f);
    }
    return out;
}

} // namespace image_design

// The images are the test's; with `per_slot` they are made for the current preset slot.
struct ImageDesign : RecordingDesign {
    QByteArray dsp;
    QByteArray mcu;
    bool per_slot = false;
    int dsp_builds = 0;
    void build_dsp_table(QByteArray* out) override
    {
        ++dsp_builds;
        *out = per_slot ? image_design::dsp_image(preset_slot, 100) : dsp;
    }
    void build_mcu_table(QByteArray* out) override { *out = per_slot ? image_design::mcu_image(preset_slot) : mcu; }
};
