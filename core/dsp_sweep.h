#pragma once
// The sweep of the DSP test window: up to three DSP variables counted like an odometer
// (variable 3 fastest, each wrapping from its maximum back to its minimum and carrying into the
// one before it) while a fourth address is watched; the sweep stops when every present
// variable wrapped in one step, or when the watched value leaves the ticked limits. Plain code:
// the window reads its fields into sweep_fields_s, sends the values the steps give and reads
// the watched address.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kSweepVariables = 3;

// The texts of the window's fields, as typed.
struct sweep_fields_s {
    std::array<QString, kSweepVariables> address, min, max, step;
    QString interval;     // ms
    QString read_address;
    QString check_min, check_max;
};

// What "Go" read.
struct sweep_settings_s {
    std::array<uint16_t, kSweepVariables> address{};
    std::array<float, kSweepVariables> min{}, max{}, step{};
    int32_t interval_ms = 0;
    uint16_t read_address = 0;
    float check_min = 0.0f, check_max = 0.0f;
};

// Reads the fields: addresses (0..65535) and the interval as integers (decimal, or hexadecimal
// after "$" or "0x"), the others as decimal numbers. Refused, with a message naming the field,
// for a text that is not a number, an address out of range, an interval below 1 ms, a step of
// 0 or less, or a maximum below its minimum.
std::optional<sweep_settings_s> read_sweep_fields(const sweep_fields_s& fields, QString* message);

// A variable's parameter row as the sweep sees it: its limits.
struct sweep_row_s {
    float min_value = 0.0f;
    float max_value = 0.0f;
};

// One step: which variables took a new value, and whether the sweep has run through.
struct sweep_step_s {
    std::array<bool, kSweepVariables> stepped{};
    bool finished = false;
};

class DspSweep {
public:
    // Starts a sweep: each variable with a row counts from its minimum; the range is cut to the
    // row's limits, so no value outside them is ever given. A variable without a row is left
    // out (it counts as wrapped). Refused, with a message, when a variable's range lies wholly
    // outside its row's limits.
    bool start(const sweep_settings_s& settings, const std::array<std::optional<sweep_row_s>, kSweepVariables>& rows,
               QString* message);
    // One step of the odometer.
    sweep_step_s step();

    bool present(int v) const { return present_[static_cast<size_t>(v)]; }
    float value(int v) const { return value_[static_cast<size_t>(v)]; }
    float min(int v) const { return min_[static_cast<size_t>(v)]; }
    float max(int v) const { return max_[static_cast<size_t>(v)]; }

private:
    std::array<bool, kSweepVariables> present_{};
    std::array<float, kSweepVariables> value_{}, min_{}, max_{}, step_{};
};

// Whether a watched value stops the sweep: below the check minimum (when ticked) or above the
// check maximum (when ticked); a value equal to a limit does not.
bool sweep_stops_at(float value, bool check_min, float min, bool check_max, float max);
