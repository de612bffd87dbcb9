#pragma once
#include <cstddef>
#include <string_view>

namespace engine::Utf8 {

// The offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF), or npos.
std::size_t FirstBadByte(std::string_view text);

inline bool IsValid(std::string_view text) { return FirstBadByte(text) == std::string_view::npos; }

} // namespace engine::Utf8
