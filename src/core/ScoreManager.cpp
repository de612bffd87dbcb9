#include "core/ScoreManager.h"

#include "platform/prefs/PlayerPrefs.h"

namespace velkar {

int ScoreManager::GetLocalHighscore() { return engine::PlayerPrefs::GetInt(LocalHighscoreKey, 0); }

bool ScoreManager::CheckNewScore(int score) {
    if (GetLocalHighscore() >= score) return false;
    engine::PlayerPrefs::SetInt(LocalHighscoreKey, score);
    return true;
}

} // namespace velkar
