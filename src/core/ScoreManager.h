#pragma once
#include <string_view>

namespace velkar {

// The local high score, kept only in the preferences store. No instances, no state of its own.
class ScoreManager {
public:
    ScoreManager() = delete;

    // The stored high score, 0 on a fresh installation.
    static int GetLocalHighscore();
    // True, and `score` stored as the high score, only when it beats the stored one; a score that
    // merely equals it is not new.
    static bool CheckNewScore(int score);

private:
    static constexpr std::string_view LocalHighscoreKey = "VelkarLocalHighscore";
};

} // namespace velkar
