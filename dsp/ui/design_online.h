#pragma once
// The on-line values of one design window: MCU values refresh their rows' controls at once,
// DSP values (meter reports and words read back) wait in the display queue for the window's
// display timer (Tm_display), which refreshes their rows. Equaliser bands and graph windows
// of the rows hear of their new values through the signals. The window owns one; the shell's
// design for the link hands it the values.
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
    // What to read back after a synchronisation.
    read_variable_request_s read_variables() const;
    // The display timer's handler.
    void Tm_displayTimer();
    // The design was replaced or is closing: values waiting for the timer are dropped.
    void clear();

    const DisplayQueue& queue() const { return queue_; }
    // Check boxes of the developer test window that switch the value debug lines on.
    value_debug_flags_s debug;

signals:
    // A row with an equaliser band took a value (redraw: at once; otherwise the display tick,
    // which ends with eq_recalc_all when the EQ refresh flag was set).
    void eq_band_changed(int row, int band, eq_band_call call, float value, bool redraw);
    void eq_recalc_all();
    // A row with a curve binding took a value: its graph window recomputes.
    void curve_changed(int row);

private:
    void refresh(int row, bool redraw, bool* touched);

    TDSPDForm& window_;
    DisplayQueue queue_;
};
