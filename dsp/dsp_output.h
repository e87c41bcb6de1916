#pragma once
// Sending one parameter row to the processor: DSP rows through the 50 ms output queue,
// MCU rows (selectors) at once. The value goes through the row's conversion and becomes
// the scaled value word, the truncated whole word or the composed DSP word, written while
// on line. Every call is also recorded so tests can see what was asked to be sent.
#include <cstdint>
#include <functional>
#include <vector>

// Sends the value of parameter row `row` to its DSP address (while on line).
void send_dsp_parameter(int row);

// Sends the value of parameter row `row` to its MCU address (while on line).
void send_mcu_parameter(int row);

// Where a one-bit row finds the whole DSP word of its address (the current design
// window's compiled fields and row values); set by the design window.
void set_dsp_word_source(std::function<uint16_t(int32_t dsp_address)> f);
// The developer test window's "address out" box: one debug line per value sent.
void set_address_out_logging(bool on);

// The rows passed to send_dsp_parameter / send_mcu_parameter, in call order.
const std::vector<int>& sent_dsp_rows();
void clear_sent_dsp_rows();
const std::vector<int>& sent_mcu_rows();
void clear_sent_mcu_rows();
