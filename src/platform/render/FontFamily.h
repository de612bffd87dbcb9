#pragma once
#include <cstdint>

namespace engine {

// The families of faces text can be set in: Latin, Greek and Cyrillic in the regular one, Chinese,
// Japanese and Korean in the extended one, Thai in its own.
enum class FontFamily : uint8_t { Regular, Extended, Thai };

} // namespace engine
