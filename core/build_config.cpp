/*
 * Turns the build-time edition index and hardware variant macros, which default to index 0 and
 * variant 1, into the edition value, its name and the firmware-update variant.
 */
#include "core/build_config.h"

#ifndef TESSALY_HW_VARIANT
#define TESSALY_HW_VARIANT 1
#endif
#ifndef TESSALY_EDITION_INDEX
#define TESSALY_EDITION_INDEX 0
#endif

namespace build {

int32_t edition()
{
    constexpr int32_t kEditions[] = {kEditionORV, kEditionKLT8, kEditionQZ310};
    return kEditions[TESSALY_EDITION_INDEX];
}

const char* edition_name()
{
    constexpr const char* kNames[] = {"ORV", "KLT8", "QZ310"};
    return kNames[TESSALY_EDITION_INDEX];
}

int32_t mcu_update_variant() { return TESSALY_HW_VARIANT; }

} // namespace build
