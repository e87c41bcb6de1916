#pragma once
// Sending one parameter row to the processor: DSP rows through the 50 ms output queue,
// MCU rows (selectors) at once. Every call is also recorded so tests can see what was sent.
#include <vector>

// Sends the value of parameter row `row` to its DSP address (while on line).
void send_dsp_parameter(int row);

// Sends the value of parameter row `row` to its MCU address (while on line).
void send_mcu_parameter(int row);

// The rows passed to send_dsp_parameter / send_mcu_parameter, in call order.
const std::vector<int>& sent_dsp_rows();
void clear_sent_dsp_rows();
const std::vector<int>& sent_mcu_rows();
void clear_sent_mcu_rows();
