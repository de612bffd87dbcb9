#pragma once
#include <cstddef>
#include <string>

namespace engine::Files {

// The bytes of one file, read only when its size is known to be within a cap, so a huge or
// endless file costs neither memory nor time.
struct CappedRead {
    enum class State { Good, Missing, Unreadable, TooLarge };
    State state = State::Missing;
    std::string reason;  // a sentence about "it" (the file) for every state but Good
    std::string bytes;   // Good only
};

// Regular files only: a folder, a pipe or a device in the file's place is Unreadable. A file that
// grows past the cap while it is read is TooLarge too.
CappedRead ReadCapped(const std::string& path, std::size_t maxBytes);

} // namespace engine::Files
