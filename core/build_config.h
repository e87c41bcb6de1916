#pragma once
// Build constants: edition, hardware configuration and version numbers.
#include <cstdint>

namespace build {

constexpr int32_t kEditionORV = 0;
constexpr int32_t kEditionKLT8 = -1;
constexpr int32_t kEditionQZ310 = static_cast<int32_t>(0xF0F0F0F0u);

// The edition this program was built for (one of the values above).
int32_t edition();
// The edition's name in the texts that name the processor ("can't connect to ORV",
// "KLT8 filename: "): "ORV", "KLT8" or "QZ310".
const char* edition_name();
// Firmware-update window variant: 1 standard hardware, 2 advanced hardware.
int32_t mcu_update_variant();

constexpr int32_t kSystemVersion = 318;
constexpr int32_t kSubVersion = 0;
constexpr int32_t kFileVersion = 18;
constexpr const char* kVersionText = "1.9.1.318";

} // namespace build
