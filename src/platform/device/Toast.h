#pragma once
#include <string>
#include <string_view>

namespace engine {

// Short messages shown over the game by the game itself (the desktop has no toast service).
namespace Toast {
// length 0: short (2 s); anything else: long (3.5 s). The newest message replaces the shown one.
void Show(std::string_view message, int length);
// The message showing at real time `now` (seconds since start-up), empty when none.
std::string Current(double now);
void Clear();
} // namespace Toast

} // namespace engine
