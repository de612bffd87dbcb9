/*
 * Compiles patterns with TextPattern and compares its verdicts with std::regex on a grid of
 * patterns and short texts. Further tests cover what Compile must refuse and how matching behaves
 * on very long texts, where only the expected result is stated and std::regex is not run. A match
 * always means the whole text, as with std::regex_match.
 */
#include "platform/settings/TextPattern.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using engine::TextPattern;

namespace {

// The forms the shipped settings declare, and a few that exercise the rest of the syntax.
const char* const Patterns[] = {
    "^test-app-pub-[0-9]{16}~[0-9]{10}$",
    "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$",
    "^[A-Za-z0-9_-]+$",
    "^https://[^/\\s]+$",
    "^https://\\S+$",
    "^[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+$",
    "^[a-z0-9_.]+$",
    "^pub-[a-z]+~[0-9]{4}$",
    "(ab|cd)*e?",
    "a{2,3}b{1,}c{0,1}",
    "(?:x|yz)+\\d\\w\\W\\D",
    "a.c|^$",
    "[\\-a]+[]x]*",
    "(a*)*b",
};

// Several texts are near misses of a pattern: the third has one digit fewer than the second, and
// "a\nc" fails "a.c" because a dot does not match a line break.
const char* const Texts[] = {
    "",
    "test-app-pub-0000000000000000~0000000001",
    "test-app-pub-000000000000000~0000000001",
    "00000000-0000-0000-0000-00000000000a",
    "0000000g-0000-0000-0000-000000000000",
    "TESTGAMESIDS000001",
    "with space",
    "https://store.example.com",
    "https://store.example.com/x",
    "https://",
    "com.example.velkar",
    "com.",
    "pub-secret~0001",
    "pub-~0001",
    "ababcde",
    "abcde",
    "aabc",
    "aaaab",
    "xyzyz7_!q",
    "abc",
    "a\nc",
    "-a-]",
    "aaaaaaac",
};

// std::regex is the reference on short texts, where its recursion and backtracking are harmless.
TEST(TextPattern, AgreesWithStdRegexOnEveryPatternAndText) {
    for (const char* pattern : Patterns) {
        SCOPED_TRACE(pattern);
        const auto compiled = TextPattern::Compile(pattern);
        ASSERT_TRUE(compiled.has_value());
        const std::regex reference(pattern, std::regex::ECMAScript);
        for (const char* text : Texts) {
            EXPECT_EQ(compiled->Matches(text), std::regex_match(text, reference)) << '"' << text << '"';
        }
    }
}

// Compile reports refusal by an empty optional. Some of these are valid in ECMAScript, such as \\b
// and (?=a), but lie outside the supported syntax.
TEST(TextPattern, IllFormedOrUnsupportedPatternsAreRefused) {
    for (const char* pattern : {"([", "(a", "a)", "[a", "*a", "a{2", "a{3,2}", "a{1001}", "x|+", "[z-a]", "\\1",
                                "\\b", "(?=a)", "^*", "\\"}) {
        EXPECT_FALSE(TextPattern::Compile(pattern).has_value()) << pattern;
    }
    // Well-formed, but refused for its size, like the next two: 20 nested groups, 30 letters
    // repeated 1000 times, and 600 plain letters.
    EXPECT_FALSE(TextPattern::Compile(std::string(20, '(') + "a" + std::string(20, ')')).has_value());
    EXPECT_FALSE(TextPattern::Compile("(abcdefghijabcdefghijabcdefghij){1000}").has_value());
    EXPECT_FALSE(TextPattern::Compile(std::string(600, 'a')).has_value());
}

// Texts far longer than any setting: the matcher's stack and time do not grow with them.
TEST(TextPattern, LongTextsMatchWithoutRecursion) {
    const std::string url = "https://other.example.com/" + std::string(100000, 'x');
    EXPECT_TRUE(TextPattern::Compile("^https://\\S+$")->Matches(url));
    // The slash after the host is outside the class [^/\\s], so the whole text cannot match.
    EXPECT_FALSE(TextPattern::Compile("^https://[^/\\s]+$")->Matches(url));
    EXPECT_TRUE(TextPattern::Compile("(a|b)*c")->Matches(std::string(100000, 'a') + "c"));
    // Nested repeats with no final b would make a backtracking matcher try a number of splits that
    // explodes with the length.
    EXPECT_FALSE(TextPattern::Compile("(a*)*b")->Matches(std::string(100000, 'a')));
}

} // namespace
