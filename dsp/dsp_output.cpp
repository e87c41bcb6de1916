#include "dsp/dsp_output.h"

#include "comm/commands.h"
#include "core/globe.h"
#include "dsp/convert_functions.h"
#include "platform/debug_log.h"

namespace {
std::vector<int>& dsp_rows()
{
    static std::vector<int> rows;
    return rows;
}
std::vector<int>& mcu_rows()
{
    static std::vector<int> rows;
    return rows;
}
std::function<uint16_t(int32_t)>& word_source()
{
    static std::function<uint16_t(int32_t)> f;
    return f;
}
bool& address_out_logging()
{
    static bool on = false;
    return on;
}

constexpr int kToDevice = 0;   // output_target of DSP rows
constexpr int kToMcu = 1;      // output_target of MCU rows
constexpr int kSingleDesign = 1;

QString hex4(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

void log_output(const char* what, int32_t address, float v, uint16_t w)
{
    if (!address_out_logging())
        return;
    platform::debug_log(QLatin1String(what) + hex4(uint32_t(address)) + QStringLiteral(" fvalue=")
                        + QString::number(double(v), 'f', 2) + QStringLiteral(" value_u16 = ") + hex4(w));
}

const parameterlist* row_at(int row)
{
    if (row < 0 || row >= int(parameter_table.size()))
        return nullptr;
    return &parameter_table[size_t(row)];
}
} // namespace

void set_dsp_word_source(std::function<uint16_t(int32_t dsp_address)> f) { word_source() = std::move(f); }
void set_address_out_logging(bool on) { address_out_logging() = on; }

void send_dsp_parameter(int row)
{
    dsp_rows().push_back(row);
    const parameterlist* p = row_at(row);
    if (!p || p->output_target != kToDevice)
        return;
    const float v = row_output_value(*p);
    std::function<uint16_t(int32_t)> word_at;
    if (editor_kind == kSingleDesign)
        word_at = word_source();
    const uint16_t w = dsp_row_word(*p, v, word_at);
    const uint16_t address = uint16_t(p->dsp_address);
    write_dsp_values(p->dsp_index, &address, 1, &w);
    log_output("dsp output address=", p->dsp_address, v, w);
}

void send_mcu_parameter(int row)
{
    mcu_rows().push_back(row);
    const parameterlist* p = row_at(row);
    if (!p || p->output_target != kToMcu)
        return;
    const float v = row_output_value(*p);
    const uint16_t w = mcu_row_word(*p, v);
    const uint16_t address = uint16_t(p->mcu_address);
    write_mcu_values(p->dsp_index, &address, 1, &w);
    log_output("mcu output address=", p->mcu_address, v, w);
}

const std::vector<int>& sent_dsp_rows() { return dsp_rows(); }
void clear_sent_dsp_rows() { dsp_rows().clear(); }
const std::vector<int>& sent_mcu_rows() { return mcu_rows(); }
void clear_sent_mcu_rows() { mcu_rows().clear(); }
