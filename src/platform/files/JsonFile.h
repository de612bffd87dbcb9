#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::JsonFile {

// How much one file may hold. Depth counts nested objects and lists: {"a":[1]} is 2 deep.
struct Limits {
    std::size_t maxBytes = 1u << 20;
    int maxDepth = 32;
};

// What reading one JSON file found. The reason never quotes the file, whose values may be keys
// or a player's progress; callers log it with the file's path and what they do instead.
struct JsonRead {
    enum class State { Good, Missing, Unreadable, TooLarge, TooDeep, NotJson };
    State state = State::Missing;
    std::string reason;  // a sentence about "it" (the file) for every state but Good
    nlohmann::json value;  // Good only

    bool Good() const { return state == State::Good; }
};

// The one way the game reads a JSON file: the size is checked before any byte is read, and
// parsing stops at the first value nested past the depth limit, so no deep tree is ever built.
// A number beyond the range of a double is refused as NotJson.
JsonRead Read(const std::string& path, const Limits& limits = {});

// The same checks on text already in memory.
JsonRead Parse(std::string_view text, const Limits& limits = {});

} // namespace engine::JsonFile
