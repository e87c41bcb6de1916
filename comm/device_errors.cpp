/*
 * Looks up the error status byte of a device acknowledgement in a constant table and returns that
 * entry's log text and optional alarm text, or null when the status is not listed.
 */
#include "comm/device_errors.h"

#include <array>

namespace {
// Each status appears once, so the search can stop at the first match. A null alarm text means
// only the log line is shown.
const std::array<device_error_s, 10> kDeviceErrors = {{
    {0x03, "Hardwave ver error. can't connect to device", nullptr},
    {0x22, "MCU Update error. can't connect to device", "MCU Update Error"},
    {0x41, "DSP Configure error. can't connect to device", nullptr},
    {0x42, "DSP Update error. can't connect to device", nullptr},
    {0x43, "DSP Flash error. can't connect to device", "DSP Flash Error"},
    {0x44, "DSP SDRAM error. can't connect to device", "DSP SDRAM Error"},
    {0x45, "DSP Hardware error. can't connect to device", "DSP Hardware Error"},
    {0x46, "Linitial Code Error. can't connect to device", "Linitial Code Error"},
    {0x47, "MCU To DSP(DSP To MCU)Checksum Error. can't connect to device", "MCU To DSP(DSP To MCU)Checksum Error"},
    {0x60, "MCU TO DSP File Name error. can't connect to device", nullptr},
}};
} // namespace

const device_error_s* device_error(uint8_t status)
{
    for (const device_error_s& e : kDeviceErrors)
        if (e.status == status)
            return &e;
    // A status missing from the table, such as 0x21, gives null, and the caller treats it as no
    // device error.
    return nullptr;
}
