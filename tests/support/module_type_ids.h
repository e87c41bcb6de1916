#pragma once
// Type ids of the catalogue's module types the tests place most.
#include <cstdint>

inline constexpr int32_t kInputType = 49;
inline constexpr int32_t kOutputType = 52;
inline constexpr int32_t kInvertType = 80;
inline constexpr int32_t kDelayType = 4;

// The same ids and more by the short names of the design and compiler fixtures, which bring
// them into their own namespaces: files of one build that use several fixtures see one entity.
namespace module_types {
enum type_id : int32_t {
    kInput = 49,
    kOutput = 52,
    kInvert = 80,
    kDelay = 4,
    kBigMixer = 32,
    kEq4 = 66,
    kCompressor = 45,
    kHighLowPass = 72,
    kSelector5 = 196,
};
} // namespace module_types
