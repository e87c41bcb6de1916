/*
 * A link design for tests whose answers come from public fields and functions a test sets, and
 * which records each call the link makes with values. The queries return the plain fields, and
 * both compare methods pass the call on to a test-supplied function. Table builders leave their
 * output untouched and both reverse methods refuse. MCU values, display values and variable writes
 * are appended to vectors, and list clears and variable reads are counted, so a test can check
 * afterwards what the link handed over and in what order.
 */
#pragma once
// A design for the link that records what the link hands it and answers as a test says.
#include "comm/link_design_port.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct RecordingDesign : LinkDesignPort {
    int kind = 2;                 // editor_kind: no design until a test says otherwise
    bool window_open = false;
    bool compiled = false;
    int preset_slot = 0;
    bool dsp_test = false;
    // With neither function set, compare_dsp_table and compare_mcu_table return false, so a table
    // counts as different unless a test installs one of these.
    std::function<bool(int, const QByteArray&, int)> compare_dsp;
    std::function<bool(const QByteArray&, int)> compare_mcu;

    struct display_call_s {
        int count;
        int first;
        QByteArray values;
    };
    std::vector<std::pair<uint16_t, uint16_t>> mcu_in;
    std::vector<display_call_s> display_calls;
    std::vector<std::pair<uint16_t, uint16_t>> variables;
    int clear_calls = 0;

    int editor_kind() const override { return kind; }
    bool design_window_open() const override { return window_open; }
    // Both report window_open, so a test cannot have an open design without an open design window.
    bool any_design_open() const override { return window_open; }
    bool design_compiled() const override { return compiled; }
    int current_preset_slot() const override { return preset_slot; }
    bool dsp_test_running() const override { return dsp_test; }
    void build_dsp_table(QByteArray*) override {}
    void build_mcu_table(QByteArray*) override {}
    void build_display_table(QByteArray*) override {}
    bool compare_dsp_table(int dsp, const QByteArray& t, int n) override { return compare_dsp && compare_dsp(dsp, t, n); }
    bool compare_mcu_table(const QByteArray& t, int n) override { return compare_mcu && compare_mcu(t, n); }
    bool reverse_dsp_table(const QByteArray&, int) override { return false; }
    bool reverse_mcu_table(const QByteArray&, int) override { return false; }
    void display_resend(const QString&) override {}
    void clear_display_list() override { ++clear_calls; }
    // Returned whole by every read_variables call; read_calls counts those calls, so a test sees
    // how often the link asked.
    variable_reads_s reads;
    int read_calls = 0;
    variable_reads_s read_variables() override
    {
        ++read_calls;
        return reads;
    }
    void mcu_value(uint16_t a, uint16_t v) override { mcu_in.emplace_back(a, v); }
    void display_values(int c, int f, const QByteArray& v) override { display_calls.push_back({c, f, v}); }
    // Appends the pairs (a[i], v[i]) in index order; an n of zero or less records nothing.
    void set_variables(const uint16_t* a, const uint16_t* v, int n) override
    {
        for (int i = 0; i < n; ++i)
            variables.emplace_back(a[i], v[i]);
    }
};
