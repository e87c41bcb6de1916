// The DSP test window's sweep: its fields and their refusals, the odometer over up to three
// variables, the cut to the rows' limits, and the stop rule of the watched value.
#include "core/dsp_sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The window's defaults.
sweep_fields_s default_fields()
{
    sweep_fields_s f;
    for (int v = 0; v < kSweepVariables; ++v) {
        f.address[size_t(v)] = QStringLiteral("0");
        f.min[size_t(v)] = QStringLiteral("-99999");
        f.max[size_t(v)] = QStringLiteral("100000");
        f.step[size_t(v)] = QStringLiteral("1");
    }
    f.interval = QStringLiteral("50");
    f.read_address = QStringLiteral("0");
    f.check_min = QStringLiteral("-130");
    f.check_max = QStringLiteral("30");
    return f;
}

sweep_settings_s settings(std::array<float, 3> min, std::array<float, 3> max, std::array<float, 3> step)
{
    sweep_settings_s s;
    s.min = min;
    s.max = max;
    s.step = step;
    s.interval_ms = 50;
    return s;
}

constexpr sweep_row_s kWide{-1000.0f, 1000.0f};

// The values of the present variables after each step, "v1 v2 v3" with "-" for an absent one,
// and "!" when the step finished the sweep.
std::vector<std::string> run(DspSweep& sweep, int steps)
{
    std::vector<std::string> out;
    for (int i = 0; i < steps; ++i) {
        const sweep_step_s s = sweep.step();
        std::string line;
        for (int v = 0; v < kSweepVariables; ++v) {
            line += sweep.present(v) ? std::to_string(int(sweep.value(v))) : "-";
            line += v + 1 < kSweepVariables ? " " : "";
        }
        out.push_back(line + (s.finished ? "!" : ""));
        if (s.finished)
            break;
    }
    return out;
}

} // namespace

TEST(DspSweep, TheDefaultsAreRead)
{
    QString message;
    const auto s = read_sweep_fields(default_fields(), &message);
    ASSERT_TRUE(s) << message.toStdString();
    EXPECT_EQ(s->min[0], -99999.0f);
    EXPECT_EQ(s->max[2], 100000.0f);
    EXPECT_EQ(s->step[1], 1.0f);
    EXPECT_EQ(s->interval_ms, 50);
    EXPECT_EQ(s->check_min, -130.0f);
    EXPECT_EQ(s->check_max, 30.0f);

    sweep_fields_s f = default_fields();
    f.address[2] = QStringLiteral("$1D2A");
    f.read_address = QStringLiteral("0x1D30");
    const auto hex = read_sweep_fields(f, &message);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->address[2], 0x1D2A);
    EXPECT_EQ(hex->read_address, 0x1D30);
}

TEST(DspSweep, FieldsThatMakeNoSweepAreRefused)
{
    struct case_s {
        const char* what;
        std::function<void(sweep_fields_s&)> change;
        const char* message;
    };
    const case_s cases[] = {
        {"step 0", [](sweep_fields_s& f) { f.step[2] = "0"; }, "Variable3 Step: the step must be greater than 0"},
        {"negative step", [](sweep_fields_s& f) { f.step[0] = "-1"; }, "Variable1 Step: the step must be greater than 0"},
        {"max below min", [](sweep_fields_s& f) { f.min[1] = "5"; f.max[1] = "4"; },
         "Variable2 Max: the maximum must not be below the minimum"},
        {"interval 0", [](sweep_fields_s& f) { f.interval = "0"; }, "Timer interval: 0 is outside 1 .. 2147483647"},
        {"interval text", [](sweep_fields_s& f) { f.interval = "fast"; },
         "Timer interval: 'fast' is not a valid integer value"},
        {"address text", [](sweep_fields_s& f) { f.address[0] = "abc"; },
         "Variable1 Address: 'abc' is not a valid integer value"},
        {"address too big", [](sweep_fields_s& f) { f.address[1] = "70000"; },
         "Variable2 Address: 70000 is outside 0 .. 65535"},
        {"min text", [](sweep_fields_s& f) { f.min[2] = "low"; },
         "Variable3 Min: 'low' is not a valid floating point value"},
        {"step empty", [](sweep_fields_s& f) { f.step[1] = ""; },
         "Variable2 Step: '' is not a valid floating point value"},
        {"check max text", [](sweep_fields_s& f) { f.check_max = "x"; },
         "Read Max: 'x' is not a valid floating point value"},
        {"read address negative", [](sweep_fields_s& f) { f.read_address = "-1"; },
         "Read Address: -1 is outside 0 .. 65535"},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        sweep_fields_s f = default_fields();
        c.change(f);
        QString message;
        EXPECT_FALSE(read_sweep_fields(f, &message));
        EXPECT_EQ(message.toStdString(), c.message);
    }
}

TEST(DspSweep, TheVariablesCountLikeAnOdometer)
{
    using rows_t = std::array<std::optional<sweep_row_s>, kSweepVariables>;
    struct case_s {
        const char* what;
        sweep_settings_s settings;
        rows_t rows;
        std::vector<std::string> steps;
    };
    const case_s cases[] = {
        // Variable 3 alone: 1, 2, then back to 0, which ends the sweep.
        {"variable 3 alone", settings({0, 0, 0}, {0, 0, 2}, {1, 1, 1}), {std::nullopt, std::nullopt, kWide},
         {"- - 1", "- - 2", "- - 0!"}},
        // Variables 2 and 3: 2 steps when 3 wraps; both wrap together at the end.
        {"variables 2 and 3", settings({0, 0, 0}, {0, 1, 1}, {1, 1, 1}), {std::nullopt, kWide, kWide},
         {"- 0 1", "- 1 0", "- 1 1", "- 0 0!"}},
        // Variables 1 and 3 with 2 absent: the absent one counts as wrapped, so 1 steps each time.
        {"variables 1 and 3", settings({0, 0, 0}, {1, 0, 2}, {1, 1, 1}), {kWide, std::nullopt, kWide},
         {"1 - 1", "0 - 2", "1 - 0", "0 - 1", "1 - 2", "0 - 0!"}},
        // Steps that do not land on the maximum wrap once they pass it.
        {"uneven step", settings({0, 0, 10}, {0, 0, 20}, {1, 1, 4}), {std::nullopt, std::nullopt, kWide},
         {"- - 14", "- - 18", "- - 10!"}},
        // No variable: the first step ends the sweep.
        {"none", settings({0, 0, 0}, {1, 1, 1}, {1, 1, 1}), {}, {"- - -!"}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        DspSweep sweep;
        QString message;
        ASSERT_TRUE(sweep.start(c.settings, c.rows, &message)) << message.toStdString();
        EXPECT_EQ(run(sweep, 20), c.steps);
    }
}

TEST(DspSweep, ValuesStayWithinTheRowsLimits)
{
    // The defaults (-99999 .. 100000) on a row limited to -10 .. 12: the sweep runs -10 .. 12.
    DspSweep sweep;
    QString message;
    const sweep_settings_s s = settings({0, 0, -99999}, {0, 0, 100000}, {1, 1, 5});
    ASSERT_TRUE(sweep.start(s, {std::nullopt, std::nullopt, sweep_row_s{-10, 12}}, &message));
    EXPECT_EQ(sweep.value(2), -10.0f);
    EXPECT_EQ(run(sweep, 10), (std::vector<std::string>{"- - -5", "- - 0", "- - 5", "- - 10", "- - -10!"}));

    // A range wholly outside the row's limits is refused.
    DspSweep outside;
    EXPECT_FALSE(outside.start(settings({0, 0, 20}, {0, 0, 30}, {1, 1, 1}),
                               {std::nullopt, std::nullopt, sweep_row_s{-10, 12}}, &message));
    EXPECT_EQ(message.toStdString(), "Variable3: 20 .. 30 lies outside the limits of its row (-10 .. 12)");
}

TEST(DspSweep, TheWatchedValueStopsTheSweepOnlyBeyondATickedLimit)
{
    struct case_s {
        float value;
        bool check_min, check_max;
        bool stops;
    };
    // Limits -130 .. 30.
    const case_s cases[] = {
        {30.0f, true, true, false},  {30.5f, true, true, true},   {30.5f, true, false, false},
        {-130.0f, true, true, false}, {-131.0f, true, true, true}, {-131.0f, false, true, false},
        {0.0f, true, true, false},   {1e9f, false, false, false},
    };
    for (const case_s& c : cases)
        EXPECT_EQ(sweep_stops_at(c.value, c.check_min, -130.0f, c.check_max, 30.0f), c.stops)
            << c.value << " " << c.check_min << c.check_max;
}
