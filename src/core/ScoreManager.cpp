/*
 * Keeps the best score in the preferences and replaces it only when beaten, so an equal score
 * returns false and writes nothing.
 */
#include "core/ScoreManager.h"

#include "core/StoredNumber.h"

#include "platform/prefs/PlayerPrefs.h"

#include <limits>

namespace velkar {

int ScoreManager::GetLocalHighscore() {
    return StoredNumber(LocalHighscoreKey, 0, 0, std::numeric_limits<int32_t>::max());
}

bool ScoreManager::CheckNewScore(int score) {
    if (GetLocalHighscore() >= score) return false;
    engine::PlayerPrefs::SetInt(LocalHighscoreKey, score);
    return true;
}

} // namespace velkar
