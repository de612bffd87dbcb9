#pragma once
#include "localisation/LanguagesSO.h"
#include "localisation/ScriptableText.h"
#include "localisation/ScriptableTextContainer.h"

#include "platform/render/FontFamily.h"
#include "platform/runtime/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velkar {

// The language in force and the fonts of the three families; switches the language on request.
class LocalisedTextsController final : public engine::Component {
public:
    static inline engine::Ref<LocalisedTextsController> instance;
    // The scene sets the default language here; the stored choice may replace it at scene start.
    std::shared_ptr<LanguagesSO> currentLanguage;
    std::vector<std::shared_ptr<LanguagesSO>> allLanguages;
    engine::FontFamily regularFont = engine::FontFamily::Regular;
    engine::FontFamily regularExtendedFont = engine::FontFamily::Extended;
    engine::FontFamily thaiFont = engine::FontFamily::Thai;
    std::shared_ptr<ScriptableTextContainer> sTextContainer;
    // The stored choice is read under this key, never written.
    static inline const std::string languagePrefsKey = "English";

    void Awake() override;
    // Takes the stored choice when an offered language has it; loads nothing and refreshes no label.
    void Start() override;

    // Makes lang current and loads its texts into the catalogue. The choice is not stored.
    void ChangeLanguage(std::shared_ptr<LanguagesSO> lang);
    engine::FontFamily GetCurrentFont() const;
    bool IsCurrentLanguageArab() const;
    bool IsCurrentLanguageFarsi() const;
    std::string GetCountryCode() const;
    // Authoring hooks: the game makes no text entries of its own, so the first gives none and the
    // second only makes sure the catalogue has a list.
    std::shared_ptr<ScriptableText> CreateNewScriptableText(std::string_view currentText);
    void FillContainer();
};

} // namespace velkar
