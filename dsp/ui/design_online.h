#pragma once
// The on-line values of one design window: MCU values are set in their rows at once (origin
// device), DSP values (meter reports and words read back) are stored and wait in the display
// queue for the window's display timer (Tm_display), which announces their rows (origin
// device_tick). The rows' controls, equaliser bands and graph windows follow the design
// context's signal. The window owns one; the shell's design for the link hands it the values.
#include "dsp/online_values.h"

#include <QObject>

class TDSPDForm;

class DesignOnline : public QObject {
    Q_OBJECT
public:
    explicit DesignOnline(TDSPDForm& window);

    // One MCU value of unit 0; true when an entry matched.
    bool mcu_value(uint16_t address, uint16_t value);
    // A meter report: values for the display-list positions first .. first + count - 1, two
    // bytes each, high first. The display timer is enabled.
    void display_values(int count, int first, const QByteArray& values);
    // DSP words read back (after a synchronisation); the EQ refresh flag is set.
    void set_variables(const uint16_t* addresses, const uint16_t* values, int count);
    // One DSP word for the DSP test window: `w` as it arrived (high byte first, taken as a
    // little-endian word) goes through the decoding of a meter value into its rows, which the
    // display timer refreshes. True when a variable entry matched.
    bool display_word(uint16_t address, uint16_t w);
    // The whole word at a DSP address composed from the compiled fields and the rows' current
    // values (what a one-bit row sends).
    uint16_t dsp_word_value(uint16_t address) const;
    // What to read back after a synchronisation.
    read_variable_request_s read_variables() const;
    // The display timer's handler.
    void Tm_displayTimer();
    // The design was replaced or is closing: values waiting for the timer are dropped.
    void clear();

    const DisplayQueue& queue() const { return queue_; }
    // Check boxes of the developer test window that switch the value debug lines on.
    value_debug_flags_s debug;
    // The rows the user set that the processor has not confirmed yet, which reported and
    // read-back words leave alone (the shell's; null: none).
    void set_unconfirmed_writes(UnconfirmedWrites* w) { unconfirmed_ = w; }

signals:
    // A display tick showed a row of an equaliser band while the EQ refresh flag was set (the
    // values read back after a synchronisation): every equaliser window recomputes and redraws.
    void eq_recalc_all();

private:
    void refresh(int row, bool* touched);

    // The design as decoding sees it.
    online_design_s decoding(const OnlineRows& rows);

    TDSPDForm& window_;
    DisplayQueue queue_;
    UnconfirmedWrites* unconfirmed_ = nullptr;
};
