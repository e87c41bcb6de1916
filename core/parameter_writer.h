#pragma once
// Where the model's parameter and display-list writes go: the link object implements it, the
// shell passes it in, and tests pass a recording writer. Every method does nothing and
// returns 0 while the program is off line.
#include <cstdint>

class ParameterWriter {
public:
    virtual ~ParameterWriter() = default;

    // F2 writes of DSP words of unit `dsp`; the count of words queued.
    virtual int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values) = 0;
    // F2 writes of MCU words; the count of words queued.
    virtual int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values) = 0;
    // Whether a write of this DSP word of unit `dsp` waits to go out or for the processor's
    // acknowledgement (a writer that cannot tell: false).
    virtual bool dsp_write_waiting(int dsp, uint16_t address) const
    {
        (void)dsp;
        (void)address;
        return false;
    }
};

// The link side of the display list: whether meters may be registered now (on line, no
// synchronisation running, no preset change of going on line pending) and the frames that
// add and delete display-list positions.
class DisplayListSync {
public:
    virtual ~DisplayListSync() = default;

    virtual bool may_register_meters() const = 0;
    virtual void send_display_add(int start_index, int word_count, const uint16_t* addresses) = 0;
    virtual void send_display_delete(int pair_count, const uint8_t* pairs) = 0;
};
