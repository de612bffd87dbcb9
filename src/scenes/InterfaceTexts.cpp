/*
 * Keeps one catalogue of the game's texts, with an entry for each InterfaceText at the index of
 * its value, and ties labels and the platform's words to those entries. The catalogue is made on
 * first use from the English table and the platform's own English words, then shared by everything
 * that asks. Binding takes over an entry's present text at once and adds a LocalizeMe whose
 * callback brings the font, and for platform words the text, up to date after a localisation. A
 * reset works on the entries in place, so what is bound to them stays bound. Binding reads
 * whatever the entries hold, so a reset meant for a new scene has to come before it.
 */
#include "scenes/InterfaceTexts.h"

#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"
#include "scenes/PlatformTextsReset.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PlatformTexts.h"

namespace velkar {
namespace {

// The length of EnglishTexts follows from this count. Too many texts do not compile, but too few
// leave null pointers at the end, so a new InterfaceText needs its text added at the matching
// position.
constexpr std::size_t PlatformTextCount = static_cast<std::size_t>(engine::PlatformText::Count);

// The starting texts, the same as the English file's entries; the platform's own words, which
// stand between them at FirstPlatformText, come from the platform.
constexpr std::array<const char*, static_cast<std::size_t>(InterfaceText::Count) - PlatformTextCount> EnglishTexts{
    "TAP TO PLAY",
    "Hold left or right to steer",
    "Tap left and right\nto change direction",
    "Good!",
    "GAME OVER",
    "NEW BEST!",
    "BEST",
    "SCORE",
    "RESTART",
    "SECOND CHANCE?",
    "WATCH VIDEO",
    "No, thanks",
    "LEVEL PASSED",
    "DOUBLE GEMS",
    "NEXT LEVEL",
    "DO YOU LIKE VELKAR?",
    "Yes, I love it!",
    "Not really",
    "LATER",
    "QUIT THE GAME?",
    "YES",
    "NO",
    "SHOP",
    "BALLS",
    "GEMS",
    "UNLOCK",
    "NOT ENOUGH GEMS",
    "GET GEMS",
    "FREE GEMS",
    "BACK",
    "Welcome back!\nHere are your gems",
    "CLAIM",
    "No internet connection!",
    "LEVEL",
    "RANKING",
    "SOUND",
    "MORE GAMES",
    "UNLOCK THIS BALL?",
    "SELECT",
    "SELECTED",
    "Watch a short video\nand get 15 gems",
    "FREE GEMS  +15",
    "PLAY",
    "SOUND ON",
    "SOUND OFF",
    "TAP",
    "Your best run so far",
    "CONTINUE",
    "COMPLETED",
    "NEW BALL!",
    "The cat ball is yours",
    "OK",
    "CANCEL",
    "QUIT",
    "YOUR REWARD",
    "SPONSORED",
    "{gems} COLLECTED",
    "The store is not available. Trying again soon",
    "PAUSED",
    "Tap or press any key to go on",
    "Progress cannot be saved",
};

// The id names the language and the country code the country, and the two often differ: Japanese
// is "ja" but Japan is "JP", Korean is "ko" but Korea is "KR".
std::shared_ptr<LanguagesSO> Language(std::string name, std::string id, std::string country, std::string nativeName,
                                      CustomFontType type) {
    auto language = std::make_shared<LanguagesSO>();
    language->name = std::move(name);
    language->languageID = std::move(id);
    language->countryCode = std::move(country);
    language->nativeName = std::move(nativeName);
    language->languageType = type;
    return language;
}

} // namespace

// Every call makes new objects, so a change to a language in the catalogue does not show in a list
// made by another call. Japanese and Korean share the extended font type, while Thai has one of
// its own.
std::vector<std::shared_ptr<LanguagesSO>> MakeLanguages() {
    return {Language("English", "en", "US", "English", CustomFontType::regualar),
            Language("German", "de", "DE", "Deutsch", CustomFontType::regualar),
            Language("Spanish", "es", "ES", "Espa\u00f1ol", CustomFontType::regualar),
            Language("Japanese", "ja", "JP", "\u65e5\u672c\u8a9e", CustomFontType::regularExtended),
            Language("Korean", "ko", "KR", "\ud55c\uad6d\uc5b4", CustomFontType::regularExtended),
            Language("Thai", "th", "TH", "\u0e44\u0e17\u0e22", CustomFontType::thai)};
}

// Taken from MakeLanguages, so that the identifiers cannot drift from the catalogue's languages or
// their order: en, de, es, ja, ko, th.
std::vector<std::string> LanguageIds() {
    std::vector<std::string> ids;
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) ids.push_back(language->languageID);
    return ids;
}

std::shared_ptr<ScriptableTextContainer> MakeInterfaceTexts() {
    auto texts = std::make_shared<ScriptableTextContainer>();
    constexpr auto firstWord = static_cast<std::size_t>(InterfaceText::FirstPlatformText);
    for (std::size_t i = 0; i < static_cast<std::size_t>(InterfaceText::Count); ++i) {
        auto text = std::make_shared<ScriptableText>();
        // The platform's words form one block in the middle of the enum, and EnglishTexts leaves
        // them out, so entries after the block look back by its length. If the block began at 10
        // and held 3 words, entry 9 would read EnglishTexts[9], entries 10 to 12 the words 0 to 2,
        // and entry 13 EnglishTexts[10].
        const bool word = i >= firstWord && i < firstWord + PlatformTextCount;
        text->SetData(static_cast<int>(i),
                      word ? std::string(engine::PlatformTexts::English(static_cast<engine::PlatformText>(i - firstWord)))
                           : EnglishTexts[i < firstWord ? i : i - PlatformTextCount]);
        // Comes after SetData, so that the original being saved is the English text.
        text->SaveOriginal();
        // Added in enum order without gaps, which lets CatalogueText use the enum value as the
        // index.
        texts->scriptableTexts.push_back(std::move(text));
    }
    texts->languagesSos = MakeLanguages();
    return texts;
}

// The static is made on the first call and kept until the program ends, so the returned reference
// stays good and callers share the same entries across scenes.
const std::shared_ptr<ScriptableTextContainer>& InterfaceCatalogue() {
    static const std::shared_ptr<ScriptableTextContainer> catalogue = MakeInterfaceTexts();
    return catalogue;
}

// Entries are reset and not replaced, because each bound LocalizeMe points at its entry and would
// be left with an old one.
void ResetInterfaceCatalogue() {
    ScriptableTextContainer& catalogue = *InterfaceCatalogue();
    for (const std::shared_ptr<ScriptableText>& text : catalogue.scriptableTexts) {
        text->Unload();
        text->ResetData();
    }
    // Cleared along with the texts, so that the catalogue does not go on naming a language it has
    // just unloaded.
    catalogue.currentLanguage.clear();
}

// at() throws std::out_of_range for a value that has no entry, such as InterfaceText::Count.
const std::shared_ptr<ScriptableText>& CatalogueText(InterfaceText which) {
    return InterfaceCatalogue()->scriptableTexts.at(static_cast<std::size_t>(which));
}

// The label shows the entry's present text straight away, but its font stays as the caller set it
// until a localisation finishes. The LocalizeMe is returned so that the caller can adjust it
// further.
LocalizeMe* BindText(engine::Text& label, InterfaceText which) {
    const std::shared_ptr<ScriptableText>& text = CatalogueText(which);
    label.text = text->textData;
    auto* localize = label.gameObject().AddComponent<LocalizeMe>();
    localize->textKontainer = text;
    // The callback may run after the label is destroyed, so it holds a Ref, which then gives null,
    // instead of the bare pointer.
    localize->DidFinishLocalization.push_back([target = engine::Ref<engine::Text>(&label)] {
        engine::Text* shown = target.get();
        LocalisedTextsController* controller = LocalisedTextsController::instance.get();
        // With the label gone or no controller present the font is left alone.
        if (shown && controller) shown->font = controller->GetCurrentFont();
    });
    return localize;
}

// These words have no label of their own, so the holder carries one LocalizeMe for each, and the
// callbacks pass the texts on to PlatformTexts.
void BindPlatformTexts(engine::GameObject& holder) {
    // The catalogue is in English while the scene is built.
    engine::PlatformTexts::SetFont(engine::FontFamily::Regular);
    holder.AddComponent<PlatformTextsReset>();
    for (std::size_t i = 0; i < PlatformTextCount; ++i) {
        const auto word = static_cast<engine::PlatformText>(i);
        // EntryOf has to agree with MakeInterfaceTexts, which puts word i at FirstPlatformText +
        // i.
        const std::shared_ptr<ScriptableText>& text = CatalogueText(EntryOf(word));
        engine::PlatformTexts::Set(word, text->textData);
        auto* localize = holder.AddComponent<LocalizeMe>();
        localize->textKontainer = text;
        // The word is captured by value, as the loop is long over when the callback runs. The weak
        // pointer keeps the callback from holding the entry alive, and if the entry is gone the
        // word keeps its last text.
        localize->DidFinishLocalization.push_back([word, weak = std::weak_ptr<ScriptableText>(text)] {
            const std::shared_ptr<ScriptableText> shown = weak.lock();
            if (shown) engine::PlatformTexts::Set(word, shown->textData);
            if (const LocalisedTextsController* current = LocalisedTextsController::instance.get()) {
                // The platform's words share one font, so each word's callback sets it again with
                // the same result, whichever of them finishes first.
                engine::PlatformTexts::SetFont(current->GetCurrentFont());
            }
        });
    }
}

} // namespace velkar
