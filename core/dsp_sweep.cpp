/*
 * Turns the window's typed fields into checked sweep settings, cuts each variable's range to its
 * row's limits, and advances the variables like an odometer from the last to the first. The
 * settings read_sweep_fields returns feed start, which fills the per-variable state (present,
 * value, range, step) that each call to step then moves on. sweep_stops_at judges a watched value
 * on its own, apart from the stepping state.
 */
#include "core/dsp_sweep.h"

#include "core/developer_dumps.h"

#include <algorithm>

namespace {

// Index 0 gives "Variable1", so messages count variables from 1.
QString variable_name(int v) { return QStringLiteral("Variable%1").arg(v + 1); }

// Bounds are inclusive and `out` is left untouched on failure; for example "0" with low 1 sets
// "Timer interval: 0 is outside 1 .. 2147483647".
bool read_integer(const QString& text, const QString& field, int32_t low, int32_t high, int32_t* out, QString* message)
{
    const std::optional<int32_t> v = integer_field(text);
    if (!v) {
        *message = field + QStringLiteral(": ") + not_an_integer_text(text);
        return false;
    }
    if (*v < low || *v > high) {
        *message = QStringLiteral("%1: %2 is outside %3 .. %4").arg(field).arg(*v).arg(low).arg(high);
        return false;
    }
    *out = *v;
    return true;
}

// Parses as double and narrows to float; no range check is made here.
bool read_decimal(const QString& text, const QString& field, float* out, QString* message)
{
    const std::optional<double> v = decimal_field(text);
    if (!v) {
        *message = QStringLiteral("%1: '%2' is not a valid floating point value").arg(field, text);
        return false;
    }
    *out = static_cast<float>(*v);
    return true;
}

} // namespace

// Stops at the first bad field, so the message names only that one; each variable is checked
// address, min, max, step, then its step and order rules, before the four common fields.
std::optional<sweep_settings_s> read_sweep_fields(const sweep_fields_s& f, QString* message)
{
    QString sink;
    // The local sink lets callers pass a null message.
    QString& why = message ? *message : sink;
    sweep_settings_s s;
    for (int v = 0; v < kSweepVariables; ++v) {
        const size_t i = static_cast<size_t>(v);
        const QString name = variable_name(v);
        int32_t address = 0;
        if (!read_integer(f.address[i], name + QStringLiteral(" Address"), 0, 0xFFFF, &address, &why)
            || !read_decimal(f.min[i], name + QStringLiteral(" Min"), &s.min[i], &why)
            || !read_decimal(f.max[i], name + QStringLiteral(" Max"), &s.max[i], &why)
            || !read_decimal(f.step[i], name + QStringLiteral(" Step"), &s.step[i], &why))
            return std::nullopt;
        s.address[i] = static_cast<uint16_t>(address);
        // Written as a negated comparison so that a NaN step is refused too, since every
        // comparison with NaN is false.
        if (!(s.step[i] > 0.0f)) {
            why = name + QStringLiteral(" Step: the step must be greater than 0");
            return std::nullopt;
        }
        // Equal limits are accepted and give a single value.
        if (s.max[i] < s.min[i]) {
            why = name + QStringLiteral(" Max: the maximum must not be below the minimum");
            return std::nullopt;
        }
    }
    int32_t read_address = 0;
    // The interval goes straight into the settings; its range 1..INT32_MAX refuses 0 and negative
    // times.
    if (!read_integer(f.interval, QStringLiteral("Timer interval"), 1, INT32_MAX, &s.interval_ms, &why)
        || !read_integer(f.read_address, QStringLiteral("Read Address"), 0, 0xFFFF, &read_address, &why)
        || !read_decimal(f.check_min, QStringLiteral("Read Min"), &s.check_min, &why)
        || !read_decimal(f.check_max, QStringLiteral("Read Max"), &s.check_max, &why))
        return std::nullopt;
    s.read_address = static_cast<uint16_t>(read_address);
    return s;
}

// The check pass runs over all variables before any state is written, so a refusal leaves the
// previous sweep unchanged.
bool DspSweep::start(const sweep_settings_s& s, const std::array<std::optional<sweep_row_s>, kSweepVariables>& rows,
                     QString* message)
{
    for (int v = 0; v < kSweepVariables; ++v) {
        const size_t i = static_cast<size_t>(v);
        if (!rows[i])
            continue;
        // Example: settings 0..10 with row 2..20 give 2..10; settings 30..40 with the same row
        // give low 30 above high 20 and are refused.
        const float low = std::max(s.min[i], rows[i]->min_value);
        const float high = std::min(s.max[i], rows[i]->max_value);
        if (high < low) {
            if (message)
                *message = QStringLiteral("%1: %2 .. %3 lies outside the limits of its row (%4 .. %5)")
                               .arg(variable_name(v))
                               .arg(double(s.min[i]))
                               .arg(double(s.max[i]))
                               .arg(double(rows[i]->min_value))
                               .arg(double(rows[i]->max_value));
            return false;
        }
    }
    for (int v = 0; v < kSweepVariables; ++v) {
        const size_t i = static_cast<size_t>(v);
        // A variable without a row keeps the settings' range, though step never moves it.
        present_[i] = rows[i].has_value();
        min_[i] = present_[i] ? std::max(s.min[i], rows[i]->min_value) : s.min[i];
        max_[i] = present_[i] ? std::min(s.max[i], rows[i]->max_value) : s.max[i];
        step_[i] = s.step[i];
        value_[i] = min_[i];
    }
    return true;
}

// Walks from the last variable to the first; an absent variable counts as wrapped and passes the
// carry on, so the last present one steps every call. Example with three ranges 0..1 step 1: 0,0,0
// → 0,0,1 → 0,1,0 → … → 1,1,1 → 0,0,0 finished.
sweep_step_s DspSweep::step()
{
    sweep_step_s r;
    bool carry = true; // the variable after this one wrapped (variable 3 always steps)
    bool all_wrapped = true;
    for (int v = kSweepVariables - 1; v >= 0; --v) {
        const size_t i = static_cast<size_t>(v);
        bool wrapped = false;
        if (!present_[i]) {
            wrapped = true;
        } else if (carry) {
            value_[i] += step_[i];
            if (value_[i] > max_[i]) {
                value_[i] = min_[i];
                wrapped = true;
            }
            // Set even when the value wrapped back to its minimum, since a new value must still be
            // sent.
            r.stepped[i] = true;
        }
        carry = wrapped;
        // With no variable present every one counts as wrapped, so the first step already reports
        // finished.
        all_wrapped = all_wrapped && wrapped;
    }
    r.finished = all_wrapped;
    return r;
}

bool sweep_stops_at(float value, bool check_min, float min, bool check_max, float max)
{
    // Limits are inclusive: with limits 0 and 5 a value of 5 does not stop, 5.1 does; the negated
    // minimum test also stops on NaN.
    return (check_min && !(value >= min)) || (check_max && value > max);
}
