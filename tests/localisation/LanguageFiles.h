/*
 * Builds what the localisation tests load: languages and numbered texts in memory, and language
 * files on disk. LanguageFolder redirects the shared asset root for as long as it lives, so it has
 * to exist before a container loads and until the load is done. Its files go to the path that
 * ScriptableTextContainer::FileOf gives for a language id.
 */
#pragma once
#include "localisation/CustomFontType.h"
#include "localisation/ScriptableTextContainer.h"

#include "platform/device/AssetFiles.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/render/FontFamily.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velkar::testing {

// The font family the game sets a language of that type in.
inline engine::FontFamily FamilyOf(CustomFontType type) {
    switch (type) {
    case CustomFontType::regualar: return engine::FontFamily::Regular;
    case CustomFontType::regularExtended: return engine::FontFamily::Extended;
    case CustomFontType::thai: return engine::FontFamily::Thai;
    }
    // Reached only by a value outside the listed enumerators. The switch has no default, which
    // lets a compiler warn when a new type is added without a family.
    return engine::FontFamily::Regular;
}

// An asset folder of its own for the test's language files, made the asset root while it exists.
class LanguageFolder {
public:
    // The old root is saved in the initialiser list, before the body replaces it. The folders are
    // created here because Write only writes the file.
    LanguageFolder() : previousRoot_(engine::Assets::Root()) {
        std::filesystem::create_directories(dir_.Path() / ScriptableTextContainer::pathToLocalizationFile);
        engine::Assets::SetRoot(dir_.Path().string());
    }
    ~LanguageFolder() { engine::Assets::SetRoot(previousRoot_); }
    // A copy would restore the root a second time, and the first one destroyed would take the root
    // away from the other.
    LanguageFolder(const LanguageFolder&) = delete;
    LanguageFolder& operator=(const LanguageFolder&) = delete;

    std::string PathOf(const std::string& id) const { return (dir_.Path() / ScriptableTextContainer::FileOf(id)).string(); }
    // The bytes are stored as given, so a test can also write broken XML or invalid UTF-8.
    void Write(const std::string& id, const std::string& bytes) const { velkar_test::WriteBytes(PathOf(id), bytes); }
    // A file as the game's files are written: one element per entry.
    void WriteEntries(const std::string& id, const std::vector<std::string>& entries) const {
        std::string file = "<lokalizacija>";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Entry text is not escaped, so a caller who wants an ampersand passes the entity, as
            // in "Laden &amp; Kaufen". Ids count from 0, like the numbers given to Text.
            file += "\n<recenica velicina=\"1.0\" id=\"" + std::to_string(i) + "\">" + entries[i] + "</recenica>";
        }
        Write(id, file + "\n</lokalizacija>");
    }
    const velkar_test::ScratchDir& Dir() const { return dir_; }

private:
    velkar_test::ScratchDir dir_;
    std::string previousRoot_;
};

// The fields are derived from the id but differ from each other: "de" gives the name "de name" and
// the country code "de-CC", so a log line shows which field was printed.
inline std::shared_ptr<LanguagesSO> Language(const std::string& id, CustomFontType type = CustomFontType::regualar) {
    auto language = std::make_shared<LanguagesSO>();
    language->name = id + " name";
    language->languageID = id;
    language->countryCode = id + "-CC";
    language->languageType = type;
    return language;
}

inline std::shared_ptr<ScriptableText> Text(int number, std::string text) {
    auto entry = std::make_shared<ScriptableText>();
    entry->SetData(number, std::move(text));
    return entry;
}

} // namespace velkar::testing
