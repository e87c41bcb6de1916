/*
 * Turns one parameter row into a word on the processor. The row's value goes through
 * row_output_value, then dsp_row_word or mcu_row_word builds the 16-bit word, and the writer sends
 * it to the row's single address. DSP rows report each attempt to the dsp_written_ callback; MCU
 * rows report nothing. A value that yields no word is logged and never sent.
 */
#include "dsp/dsp_output.h"

#include "core/design_context.h"
#include "core/parameter_writer.h"
#include "dsp/convert_functions.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

namespace {

constexpr int kToDevice = 0; // output_target of DSP rows
constexpr int kToMcu = 1;    // output_target of MCU rows

// Four upper-case hex digits of the low 16 bits: 0x1A gives "001A", and 0x12345 gives "2345".
QString hex4(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

ParameterOutput::ParameterOutput(const DesignContext& context, ParameterWriter& writer)
    : context_(context), writer_(writer)
{
}

ParameterOutput::~ParameterOutput() = default;

void ParameterOutput::log_output(const char* what, int32_t address, float v, uint16_t w) const
{
    // Sent values are logged only while the test window's box is on, whereas refusals are always
    // logged.
    if (!address_out_logging_)
        return;
    platform::debug_log(QLatin1String(what) + hex4(uint32_t(address)) + QStringLiteral(" fvalue=")
                        + QString::number(double(v), 'f', 2) + QStringLiteral(" value_u16 = ") + hex4(w));
}

void ParameterOutput::log_refused(const char* what, int32_t address, int row, const parameterlist& p, float v)
{
    platform::debug_log(QLatin1String(what) + hex4(uint32_t(address))
                        + QStringLiteral(" row %1 \"%2\": value %3 cannot be written as a scaled value word "
                                         "with %4 digits; nothing sent")
                              .arg(QString::number(row), platform::from_8bit(p.name),
                                   QString::number(double(v), 'g', 9), QString::number(p.digits)));
}

void ParameterOutput::send_dsp_parameter(int row)
{
    const parameterlist* p = context_.row(row);
    if (!p || p->output_target != kToDevice)
        return;
    const float v = row_output_value(*p);
    // The word source goes in because a one-bit row needs the whole word of its address.
    const std::optional<uint16_t> w = dsp_row_word(*p, v, context_.single_design(), word_source_);
    const uint16_t address = uint16_t(p->dsp_address);
    if (!w) {
        log_refused("dsp output address=", p->dsp_address, row, *p, v);
        if (dsp_written_)
            dsp_written_(row, address, std::nullopt);
        return;
    }
    // Only a positive count from the writer counts as written; otherwise the callback hears
    // nullopt although a word was built.
    const bool written = writer_.write_dsp_values(p->dsp_index, &address, 1, &*w) > 0;
    log_output("dsp output address=", p->dsp_address, v, *w);
    if (dsp_written_)
        dsp_written_(row, address, written ? w : std::nullopt);
}

void ParameterOutput::send_mcu_parameter(int row)
{
    const parameterlist* p = context_.row(row);
    if (!p || p->output_target != kToMcu)
        return;
    const float v = row_output_value(*p);
    const std::optional<uint16_t> w = mcu_row_word(*p, v);
    if (!w) {
        log_refused("mcu output address=", p->mcu_address, row, *p, v);
        return;
    }
    const uint16_t address = uint16_t(p->mcu_address);
    writer_.write_mcu_values(p->dsp_index, &address, 1, &*w);
    log_output("mcu output address=", p->mcu_address, v, *w);
}
