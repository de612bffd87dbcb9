/*
 * Holds the language in force and answers font, script and country questions from it, with a
 * fallback for each when no language is set. Start may only swap the current language, whereas
 * ChangeLanguage also hands it to the container, whose load refreshes the labels.
 */
#include "localisation/LocalisedTextsController.h"

#include "platform/prefs/PlayerPrefs.h"

namespace velkar {

void LocalisedTextsController::Awake() { instance = this; }

void LocalisedTextsController::Start() {
    // With nothing stored, the search is for the default's own id. If no entry of allLanguages
    // matches, currentLanguage stays as the scene set it.
    const std::string fallback = currentLanguage ? currentLanguage->languageID : std::string();
    const std::string stored = engine::PlayerPrefs::GetString(languagePrefsKey, fallback);
    for (const std::shared_ptr<LanguagesSO>& language : allLanguages) {
        if (language && language->languageID == stored) {
            currentLanguage = language;
            return;
        }
    }
}

void LocalisedTextsController::ChangeLanguage(std::shared_ptr<LanguagesSO> lang) {
    // Set before the load, which refreshes labels: a handler that calls GetCurrentFont during it
    // already gets the new language's family. A null lang clears the current language and loads
    // nothing.
    currentLanguage = std::move(lang);
    if (currentLanguage && sTextContainer) sTextContainer->LoadTextFromXML(*currentLanguage);
}

engine::FontFamily LocalisedTextsController::GetCurrentFont() const {
    const CustomFontType type = currentLanguage ? currentLanguage->languageType : CustomFontType::regualar;
    switch (type) {
    case CustomFontType::regualar: return regularFont;
    case CustomFontType::regularExtended: return regularExtendedFont;
    // Takes thai and also a stored number that matches no enumerator.
    default: return thaiFont;
    }
}

bool LocalisedTextsController::IsCurrentLanguageArab() const { return currentLanguage && currentLanguage->isArab; }

bool LocalisedTextsController::IsCurrentLanguageFarsi() const { return currentLanguage && currentLanguage->isFarsi; }

std::string LocalisedTextsController::GetCountryCode() const {
    return currentLanguage ? currentLanguage->countryCode : std::string();
}

std::shared_ptr<ScriptableText> LocalisedTextsController::CreateNewScriptableText(std::string_view) { return nullptr; }

void LocalisedTextsController::FillContainer() {
    if (sTextContainer && sTextContainer->scriptableTexts.empty()) sTextContainer->scriptableTexts = {};
}

} // namespace velkar
