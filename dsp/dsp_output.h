#pragma once
// Sending one parameter row to the processor: DSP rows through the 50 ms output queue, MCU
// rows (selectors) at once. The value goes through the row's conversion and becomes the scaled
// value word, the truncated whole word or the composed DSP word, written through the
// parameter writer (which does nothing while off line). A value the scaled value word cannot
// hold is not sent at all (never as 0); the debug log names the row. The shell owns one
// ParameterOutput over its design context and the link's writer.
#include <cstdint>
#include <functional>
#include <optional>

class DesignContext;
class ParameterWriter;
struct parameterlist;

class ParameterOutput {
public:
    ParameterOutput(const DesignContext& context, ParameterWriter& writer);
    virtual ~ParameterOutput();
    ParameterOutput(const ParameterOutput&) = delete;
    ParameterOutput& operator=(const ParameterOutput&) = delete;

    // Sends the value of parameter row `row` to its DSP address; nothing for a row that is not
    // bound to the DSP or a row number out of range.
    virtual void send_dsp_parameter(int row);
    // Sends the value of parameter row `row` to its MCU address; nothing for a row that is not
    // bound to the MCU or a row number out of range.
    virtual void send_mcu_parameter(int row);

    // Where a one-bit row finds the whole DSP word of its address (the current design window's
    // compiled fields and row values; the shell sets it); unset: such a row is not sent.
    void set_dsp_word_source(std::function<uint16_t(int32_t dsp_address)> f) { word_source_ = std::move(f); }
    // Told of every DSP row sent: the word written to its address, or none when nothing went
    // out (off line, or a value the word cannot hold).
    using DspWritten = std::function<void(int row, uint16_t address, std::optional<uint16_t> word)>;
    void set_dsp_written(DspWritten f) { dsp_written_ = std::move(f); }
    // The developer test window's "address out" box: one debug line per value sent.
    void set_address_out_logging(bool on) { address_out_logging_ = on; }

    ParameterWriter& writer() const { return writer_; }

private:
    void log_output(const char* what, int32_t address, float v, uint16_t w) const;
    // A value the scaled value word cannot hold is not sent; the debug log says so.
    static void log_refused(const char* what, int32_t address, int row, const parameterlist& p, float v);

    const DesignContext& context_;
    ParameterWriter& writer_;
    std::function<uint16_t(int32_t)> word_source_;
    DspWritten dsp_written_;
    bool address_out_logging_ = false;
};
