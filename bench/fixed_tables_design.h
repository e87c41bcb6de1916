#pragma once
// A compiled single-processor design whose images are fixed made-up tables, for the benchmarks
// that store into the processor simulator: a 1774-byte DSP table whose command lists are empty
// (so the simulator stores it) and a 2048-byte MCU table.
#include "bench_support.h"

#include "comm/link_design_port.h"

#include <QByteArray>

namespace bench {

constexpr int kFixedDspBytes = 1774;
constexpr int kFixedMcuBytes = 2048;

// Bytes of a made-up pattern, for preset slot 0.
inline QByteArray pattern_table(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + seed);
    b[0] = 0; // preset slot 0
    b[1] = 0;
    return b;
}

struct FixedTablesDesign : LinkDesignPort {
    QByteArray dsp = [] {
        QByteArray b = pattern_table(kFixedDspBytes, 3);
        empty_command_lists(b);
        return b;
    }();
    QByteArray mcu = pattern_table(kFixedMcuBytes, 11);
    int editor_kind() const override { return 1; }
    bool design_window_open() const override { return true; }
    bool any_design_open() const override { return true; }
    bool design_compiled() const override { return true; }
    int current_preset_slot() const override { return 0; }
    bool dsp_test_running() const override { return false; }
    void build_dsp_table(QByteArray* out) override { *out = dsp; }
    void build_mcu_table(QByteArray* out) override { *out = mcu; }
    void build_display_table(QByteArray*) override {}
    bool compare_dsp_table(int, const QByteArray&, int) override { return false; }
    bool compare_mcu_table(const QByteArray&, int) override { return false; }
    bool reverse_dsp_table(const QByteArray&, int) override { return false; }
    bool reverse_mcu_table(const QByteArray&, int) override { return false; }
    void display_resend(const QString&) override {}
    void clear_display_list() override {}
    variable_reads_s read_variables() override { return {}; }
    void mcu_value(uint16_t, uint16_t) override {}
    void display_values(int, int, const QByteArray&) override {}
    void set_variables(const uint16_t*, const uint16_t*, int) override {}
};

} // namespace bench
