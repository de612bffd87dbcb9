/*
 * Rewrites the label only when the animated seconds have changed, and at the end asks the UI
 * controller to swap the offer for the restart button.
 */
#include "ui/SecondChanceFill.h"

#include "core/MainManager.h"
#include "ui/UiController.h"

#include "platform/ui/Graphic.h"

#include <string>

namespace velkar {

void SecondChanceFill::TimeIsOut() {
    if (UiController* ui = MainManager::uiController.get()) ui->DisableCountdownAndShowRestart();
}

void SecondChanceFill::Update() {
    if (secondsValue == actualSecondsValue) return;
    actualSecondsValue = secondsValue;
    if (engine::Text* t = secondsText.get()) t->text = std::to_string(actualSecondsValue);
}

} // namespace velkar
