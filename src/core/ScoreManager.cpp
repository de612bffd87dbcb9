/*
 * Keeps the best score through the range-checked number helpers; since a stored value reads as at
 * least 0, a score of 0 is never new.
 */
#include "core/ScoreManager.h"

#include "core/StoredNumber.h"

#include <limits>

namespace velkar {

int ScoreManager::GetLocalHighscore() {
    return StoredNumber(LocalHighscoreKey, 0, 0, std::numeric_limits<int32_t>::max());
}

bool ScoreManager::CheckNewScore(int score) {
    if (GetLocalHighscore() >= score) return false;
    StoreNumber(LocalHighscoreKey, score, 0, std::numeric_limits<int32_t>::max());
    return true;
}

} // namespace velkar
