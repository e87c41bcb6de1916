#pragma once
// What the link needs of the open design: its kind, the images and table compares of DSP0,
// the rebuild from the processor's tables, the display list and the values read back for it.
// The shell implements it over the design window; tests pass a recording implementation.
// The link asks for the images, compares, rebuilds and display-list steps only while a
// single-processor design (editor_kind 1) has its window open, and hands values over only
// for a single-processor design.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What the design reads back after a synchronisation: every variable DSP address once, and
// the MCU addresses of its external-input rows.
struct variable_reads_s {
    std::vector<uint16_t> dsp_addresses;
    std::vector<uint16_t> mcu_addresses;
};

class LinkDesignPort {
public:
    virtual ~LinkDesignPort() = default;

    // --- the open document
    // 1 single-processor design, 0 BRIX system, 2 no design.
    virtual int editor_kind() const = 0;
    // The single-processor design's window is open.
    virtual bool design_window_open() const = 0;
    // A design window of either kind (single-processor design or BRIX system) is open.
    virtual bool any_design_open() const = 0;
    // The open design has been compiled.
    virtual bool design_compiled() const = 0;
    // The preset slot (0..2) the program works on.
    virtual int current_preset_slot() const = 0;
    // The DSP test window's read test runs (it takes the DSP values read back).
    virtual bool dsp_test_running() const = 0;

    // --- images and tables
    // The DSP0 image, the MCU table and the display table of the compiled design into *out
    // (left as it is when there is none). The DSP0 image and the MCU table hold the values the
    // rows hold now (set since the compile too), as the compile writes them.
    virtual void build_dsp_table(QByteArray* out) = 0;
    virtual void build_mcu_table(QByteArray* out) = 0;
    virtual void build_display_table(QByteArray* out) = 0;
    // True when the processor's table (its first `length` bytes) matches the design's.
    virtual bool compare_dsp_table(int dsp, const QByteArray& table, int length) = 0;
    virtual bool compare_mcu_table(const QByteArray& table, int length) = 0;
    // Rebuilds the design from the processor's tables; false when a table is refused.
    virtual bool reverse_dsp_table(const QByteArray& table, int length) = 0;
    virtual bool reverse_mcu_table(const QByteArray& table, int length) = 0;

    // --- display list and values
    // The processor asks for the display list again: it is cleared and every open panel
    // window registers its meters again.
    virtual void display_resend(const QString& system_file_name) = 0;
    virtual void clear_display_list() = 0;
    // The addresses the design reads back after a synchronisation (the link reads them).
    virtual variable_reads_s read_variables() = 0;
    // An MCU word of unit 0 read from the processor.
    virtual void mcu_value(uint16_t address, uint16_t value) = 0;
    // Display (meter) values from a display-list position on, two bytes each, high first.
    virtual void display_values(int count, int first_position, const QByteArray& values) = 0;
    // DSP words read back (a read-back of every variable has completed).
    virtual void set_variables(const uint16_t* addresses, const uint16_t* values, int count) = 0;
};

// Whether the logged-in user may modify designs: such a user is offered to overwrite or
// retrieve a preset that differs from the processor's, any other is refused the connection.
// The shell implements it over the session; without one the link takes the user as allowed.
class LinkUserPort {
public:
    virtual ~LinkUserPort() = default;
    virtual bool may_modify_design() const = 0;
};
