#pragma once
#include <array>
#include <string_view>

namespace velkar {

// The nine balls. The value names are used as text in preference keys and event names.
enum class BallName : int { Default = 0, Cat = 1, Rocket = 2, Football = 3, Formula = 4, Rabbit = 5, Turtle = 6, MagicBall = 7, Lion = 8 };

inline constexpr int BallNameCount = 9;

inline constexpr std::array<std::string_view, BallNameCount> BallNameNames{
    "Default", "Cat", "Rocket", "Football", "Formula", "Rabbit", "Turtle", "MagicBall", "Lion"};

// The enumeration name of a ball; empty for a value outside the enumeration.
constexpr std::string_view ToString(BallName ball) {
    const int v = static_cast<int>(ball);
    return v >= 0 && v < BallNameCount ? BallNameNames[static_cast<std::size_t>(v)] : std::string_view{};
}

} // namespace velkar
