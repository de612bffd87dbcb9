#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// SHA-256 of a byte string, for identifiers that must not reveal what they were made from.
std::array<uint8_t, 32> Sha256(std::string_view bytes);
// The same as lower-case hexadecimal.
std::string Sha256Hex(std::string_view bytes);

} // namespace engine
