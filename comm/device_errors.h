#pragma once
// Error statuses that the processor may put in an acknowledgement, with the lines the status
// log shows for them: a line naming the fault, and for some a short alarm line in red.
#include <cstdint>

struct device_error_s {
    uint8_t status;
    const char* log_text;    // always written
    const char* alarm_text;  // written after it in red, or null
};

// The entry of an error status, or null for a status that is no device error.
const device_error_s* device_error(uint8_t status);
