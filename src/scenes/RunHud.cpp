/*
 * Copies the manager's score and the gem balance into their labels when they change, and shows the
 * hint in the Ready state alone.
 */
#include "scenes/RunHud.h"

#include "core/MainManager.h"

#include "platform/runtime/GameObject.h"

#include <string>

namespace velkar {

void RunHud::Update() {
    MainManager* manager = MainManager::Instance.get();
    if (!manager) return;
    // The shown values start at -1, so a score of 0 is still written the first time.
    if (manager->Score() != shownScore) {
        shownScore = manager->Score();
        if (auto* t = ScoreText.get()) t->text = std::to_string(shownScore);
    }
    if (MainManager::GemsAmount() != shownGems) {
        shownGems = MainManager::GemsAmount();
        if (auto* t = GemsText.get()) t->text = std::to_string(shownGems);
    }
    if (engine::GameObject* hint = Hint.get()) {
        const bool ready = manager->State() == MainManager::RunState::Ready;
        if (hint->activeSelf() != ready) hint->SetActive(ready);
    }
}

} // namespace velkar
