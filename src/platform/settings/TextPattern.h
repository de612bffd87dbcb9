#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A regular expression that a whole text must match, for the forms settings declare: literals,
// ".", classes such as [A-Za-z0-9_-] or [^/\s], the escapes \d \D \w \W \s \S, groups (...) and
// (?:...), alternation, the quantifiers * + ? {n} {n,} {n,m}, and the anchors ^ and $. It works on
// bytes. Matching walks the text once with a set of states, so neither its time nor its stack
// depends on how the text is built (std::regex recurses per character and overflows on long text).
class TextPattern {
public:
    // nullopt when the pattern is ill-formed, uses something outside the forms above, or is
    // larger than a settings form needs.
    static std::optional<TextPattern> Compile(std::string_view pattern);

    bool Matches(std::string_view text) const;

    struct Step {
        enum class Op : uint8_t { Byte, Split, Jump, AtStart, AtEnd, Done };
        Op op = Op::Done;
        int next = 0;    // Split: the first way on; Jump: where
        int other = 0;   // Split: the second way on
        int set = 0;     // Byte: index into the byte sets
    };
    struct ByteSet {
        uint64_t bits[4] = {};
        bool Has(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1u; }
        void Add(unsigned char c) { bits[c >> 6] |= uint64_t{1} << (c & 63); }
    };

private:
    std::vector<Step> steps_;
    std::vector<ByteSet> sets_;
};

} // namespace engine
