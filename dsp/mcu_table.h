#pragma once
// The MCU table builder: the 2048-byte table of the processor's control MCU — system
// information (bytes 0-47), command list (48-95) and parameter blocks (96-2047) — and the
// display pool of meter and lamp addresses beside it. It binds the parameter rows that the
// MCU reports or drives to MCU byte addresses (mcu_hash_table). All multi-byte values are
// little-endian. Works on a CompileContext like the DSP passes (nothing reaches the design
// before the compile driver commits).
// Plain code (QtCore).
#include "dsp/dsp_compiler.h"

// Function codes of the MCU command list.
namespace mcu_function {
inline constexpr uint16_t audio_input = 1;
inline constexpr uint16_t audio_output = 6;
inline constexpr uint16_t ttl_input = 11;
inline constexpr uint16_t ttl_output = 12;
inline constexpr uint16_t analog_input = 13;
} // namespace mcu_function

// Block sizes in bytes.
namespace mcu_block {
inline constexpr uint32_t audio_input = 46;
inline constexpr uint32_t audio_output = 28;
inline constexpr uint32_t ttl_input = 34;
inline constexpr uint32_t ttl_input_item = 4;
inline constexpr uint32_t ttl_output = 2 + 8 * 4;
inline constexpr uint32_t analog_input = 48;
inline constexpr uint32_t analog_input_item = 12;
inline constexpr uint32_t sysinfo = 38;
inline constexpr int channels = 8;
} // namespace mcu_block

inline constexpr uint16_t kMcuEndMarker = 0x1234;
inline constexpr uint16_t kMcuTableKind = 128 * 2; // build constant 128 x 2
inline constexpr float kAnalogSteps = 230.0f;

// The whole pass: the five blocks with their command-list entries, the display pool, the
// system information, the end words. False with c.error set when an MCU pool is exhausted.
// Bindings the table has no place for (TTL and analog channels beyond 8, a TTL Out channel
// bound more than once, of which the last is taken) each leave a note naming the binding.
bool build_mcu_table(CompileContext& c);

// Whether a row's input pin (level_link, -1 counts as connected) and output pin
// (level_channel, likewise) are connected on the row's module in `design`.
bool parameter_pins_connected(const DspDesign& design, int32_t row);

