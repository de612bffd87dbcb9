/*
 * Loads a language file into the catalogue's texts and writes the catalogue out as XML or CSV for
 * authors. A load has two phases: the id, the file and the entry number of each text are checked
 * first, and only then are entries copied and labels refreshed. `currentLanguage` records the last
 * load, so a repeated request is skipped until Unload clears it.
 */
#include "localisation/ScriptableTextContainer.h"

#include "platform/device/AssetFiles.h"
#include "platform/files/XmlFile.h"
#include "platform/log/Log.h"
#include "platform/render/TextLayout.h"

#include <algorithm>

namespace velkar {
namespace {

// A language file holds a few hundred short texts; anything far larger or deeper is not one.
constexpr engine::XmlFile::Limits LanguageFileLimits{1u << 20, 16};

// The identifier becomes part of a path, so it may only name a file in the languages' folder.
bool IsFileName(std::string_view id) {
    // '.' and '/' fail the test, so an id such as "../en" is refused, as are an empty one and one
    // over 64 characters.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
           });
}

// The length of the first `lines` lines of `text`, line breaks as the text renderer counts them;
// npos when the text has no more lines than that.
std::size_t LinesEnd(std::string_view text, std::size_t lines) {
    // `at` is where the current line starts and `end` the break that closes it; "\r\n" counts as
    // one break. For "a\r\nb\nc" and 2 lines, the breaks are at 1 and 4, so 4 is returned and
    // "a\r\nb" is kept. "a\nb\n" gives npos, as nothing follows its second break.
    std::size_t at = 0;
    for (std::size_t line = 1;; ++line) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) return std::string_view::npos;
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        // A break at the very end starts no line of its own.
        if (at == text.size()) return std::string_view::npos;
        if (line == lines) return end;
    }
}

} // namespace

std::string ScriptableTextContainer::FileOf(std::string_view languageID) {
    return pathToLocalizationFile + std::string(languageID) + ".xml";
}

void ScriptableTextContainer::LoadTextFromXML(const LanguagesSO& language) {
    engine::Log::Info("LoadTextFromXML: " + language.countryCode);
    engine::Log::Info("LoadTextFromXML: " + language.languageID);
    // A text added to the catalogue after a load is not filled by asking for the same language
    // again; Unload has to come first.
    if (language.languageID == currentLanguage) {
        engine::Log::Info("language already set");
        return;
    }
    const std::string file = FileOf(language.languageID);
    auto fail = [&](const std::string& reason) {
        engine::Log::Error("Language file " + file + " not loaded: " + reason + "; every text stays as it was");
    };
    if (!IsFileName(language.languageID)) {
        fail("the language id may only hold letters, digits, '-' and '_'");
        return;
    }
    const engine::XmlFile::EntriesRead read =
        engine::XmlFile::ReadEntries(engine::Assets::Root() + "/" + file, LanguageFileLimits);
    if (!read.Good()) {
        fail(read.reason);
        return;
    }
    // A separate pass, because failing halfway through the copy would leave two languages mixed.
    // Entry numbers count from 0: with 120 entries, 119 is the last one accepted. Empty slots are
    // skipped, and several texts may share an entry.
    for (std::size_t i = 0; i < scriptableTexts.size(); ++i) {
        const ScriptableText* text = scriptableTexts[i].get();
        if (!text) continue;
        if (text->numberInXML < 0 || static_cast<std::size_t>(text->numberInXML) >= read.entries.size()) {
            fail("text " + std::to_string(i) + " is entry " + std::to_string(text->numberInXML) + " but the file has " +
                 std::to_string(read.entries.size()) + " entries");
            return;
        }
    }
    // Set before the refreshes, so code that a refresh reaches already reads the new language
    // here.
    currentLanguage = language.languageID;
    for (const std::shared_ptr<ScriptableText>& text : scriptableTexts) {
        if (!text) continue;
        const std::string& entry = read.entries[static_cast<std::size_t>(text->numberInXML)];
        // `end` is the offset of the break after the last line kept, so the cut text does not end
        // in a line break.
        if (const std::size_t end = LinesEnd(entry, engine::TextLayout::MaxLines); end != std::string::npos) {
            engine::Log::Warning("Language file " + file + ": entry " + std::to_string(text->numberInXML) + " has more than " +
                                 std::to_string(engine::TextLayout::MaxLines) + " lines; only the first " +
                                 std::to_string(engine::TextLayout::MaxLines) + " are kept");
            text->textData = entry.substr(0, end);
        } else {
            text->textData = entry;
        }
        // Labels are told text by text: during this call, texts later in the list still hold the
        // previous language.
        text->Refresh();
    }
}

void ScriptableTextContainer::LoadTextFromXMLString(std::string_view languageName) {
    engine::Log::Info("LoadTextFromXMLString: " + std::string(languageName));
    for (const std::shared_ptr<LanguagesSO>& language : languagesSos) {
        if (language && language->languageID == languageName) {
            LoadTextFromXML(*language);
            return;
        }
    }
}

std::string ScriptableTextContainer::CreateXMLFromTexts() const {
    std::string xml = "<lokalizacija>";
    // The ids are list positions, not `numberInXML`; a list of 100 slots or fewer gives only the
    // root element. An empty slot still writes an empty element.
    for (std::size_t i = 100; i < scriptableTexts.size(); ++i) {
        const std::string& text = scriptableTexts[i] ? scriptableTexts[i]->textData : std::string();
        xml += "\n<recenica velicina=\"1.0\" id=\"" + std::to_string(i) + "\">" + engine::XmlFile::Escaped(text) +
               "</recenica>";
    }
    xml += "\n</lokalizacija>";
    engine::Log::Info(xml);
    return xml;
}

std::string ScriptableTextContainer::CreateCSVFromTexts() const {
    std::string csv;
    for (const std::shared_ptr<ScriptableText>& entry : scriptableTexts) {
        const std::string& text = entry ? entry->textData : std::string();
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The '\r' of a pair is dropped and its '\n' becomes the space: "a\r\nb" gives "a b",
            // while "a\n\nb" keeps two spaces.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            csv += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
        }
        // An empty slot also ends its line, so line n of the output belongs to list position n -
        // 1.
        csv += '\n';
    }
    csv += '\n';
    engine::Log::Info(csv);
    return csv;
}

void ScriptableTextContainer::Unload() {
    engine::Log::Info("ScriptableTextContainer unloaded: the language loaded is forgotten");
    // The texts keep their present words; only the early return in LoadTextFromXML is lifted, so
    // the same language can be read again.
    currentLanguage.clear();
}

} // namespace velkar
