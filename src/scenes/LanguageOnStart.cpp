/*
 * Once the scene has started, hands the chosen language to the controller, if both are there.
 */
#include "scenes/LanguageOnStart.h"

#include "localisation/LocalisedTextsController.h"

namespace velkar {

void LanguageOnStart::Start() {
    if (LocalisedTextsController* controller = LocalisedTextsController::instance.get(); controller && language) {
        controller->ChangeLanguage(language);
    }
}

} // namespace velkar
