#pragma once
#include "localisation/LanguagesSO.h"
#include "localisation/ScriptableText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velkar {

// The catalogue of every interface text and of the languages they can be loaded in.
class ScriptableTextContainer {
public:
    std::vector<std::shared_ptr<ScriptableText>> scriptableTexts;
    std::vector<std::shared_ptr<LanguagesSO>> languagesSos;
    std::string currentLanguage;  // the languageID last loaded; "" until one is
    static inline const std::string pathToLocalizationFile = "Localization/Interface/";

    // Loads the language's file and pours its entries into the texts by their entry numbers, each
    // text's labels told at once. The whole file is read and checked first: a file that is missing,
    // unreadable or malformed, or too short for an entry number of the catalogue, changes no text
    // and leaves currentLanguage as it was, after an error line naming the file and the reason.
    void LoadTextFromXML(const LanguagesSO& language);
    // Loads the first offered language with that languageID; nothing when none has it.
    void LoadTextFromXMLString(std::string_view languageName);
    // Authoring: the texts from list position 100 on as a language file, written to the log and
    // returned. Markup characters are escaped, so the file loads back to the same texts.
    std::string CreateXMLFromTexts() const;
    // Authoring: every text on a line of its own, its line breaks as spaces, written to the log and
    // returned.
    std::string CreateCSVFromTexts() const;
    // The asset is unloaded: it forgets the language it loaded.
    void Unload();

    // The language file's place under the asset folder: the resource path and its extension.
    static std::string FileOf(std::string_view languageID);
};

} // namespace velkar
