/*
 * Checks how labels follow their text entries and how the scene's controller picks the current
 * language. A label registers with its text when it is enabled, is refreshed on each change, and
 * raises a callback that the tests count. The controller tests write a stored language into the
 * preferences, start a controller by stepping the engine, and then look at the controller and its
 * text container separately. Whether labels follow is one static flag shared by all of them, so a
 * test sets it before it makes a label.
 */
#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"

#include "localisation/LanguageFiles.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/TextMesh.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

#include <gtest/gtest.h>

namespace velkar {
namespace {

using testing::Language;
using testing::LanguageFolder;
using testing::Text;

// Labels follow their texts only where a scene binding allows it; each test says which it wants.
class LabelsFollowing {
public:
    // The destructor sets the flag to false whatever it was before, so these objects must not be
    // nested.
    explicit LabelsFollowing(bool enabled) { LocalizeMe::localizationEnabled = enabled; }
    ~LabelsFollowing() { LocalizeMe::localizationEnabled = false; }
};

// The object and the component belong to the engine. Once the object has been destroyed and the
// frame has ended, both pointers dangle and must not be followed.
struct Label {
    engine::GameObject* object;
    LocalizeMe* localize;
    int finished = 0;
};

// A label object with the given parts, its LocalizeMe bound to `text` before it is enabled.
std::unique_ptr<Label> MakeLabel(engine::Engine& engine, std::shared_ptr<ScriptableText> text, bool uiText, bool mesh) {
    // Held by pointer so that its address stays the same when it is returned; the callback below
    // keeps that address to count refreshes. The label must therefore outlive any refresh of its
    // component.
    auto label = std::make_unique<Label>();
    label->object = engine.CreateObject("Label");
    // Switched off while the parts are added, so that enabling happens once, at the end, with the
    // text and the callback already in place. Otherwise the first refresh could be missed.
    label->object->SetActive(false);
    if (uiText) label->object->AddComponent<engine::Text>()->text = "ui before";
    if (mesh) label->object->AddComponent<engine::TextMesh>()->text = "mesh before";
    label->localize = label->object->AddComponent<LocalizeMe>();
    label->localize->textKontainer = std::move(text);
    label->localize->DidFinishLocalization.push_back([l = label.get()] { ++l->finished; });
    label->object->SetActive(true);
    return label;
}

std::string UiText(const Label& label) { return label.object->GetComponent<engine::Text>()->text; }
std::string MeshText(const Label& label) { return label.object->GetComponent<engine::TextMesh>()->text; }

// With the flag off the label never registers with the text, which is why the later change of the
// text does not reach it either.
TEST(LocalizeMe, WhenLabelsDoNotFollowEnablingKeepsTheTextAndRaisesNothing) {
    LabelsFollowing following(false);
    engine::Engine engine;
    const auto text = Text(0, "Play");
    const auto label = MakeLabel(engine, text, true, false);
    EXPECT_EQ(UiText(*label), "ui before");
    EXPECT_EQ(label->finished, 0);
    EXPECT_TRUE(text->listeners.empty());
    label->object->SetActive(false);  // harmless
    text->LocalizeAsset("Spielen");
    EXPECT_EQ(UiText(*label), "ui before");
}

// The count goes to 1 on enabling, 2 for "Spielen", 3 for "Jouer" and 4 when ResetData brings the
// saved text back. "Jugar" comes after the label is disabled and leaves it at 4.
TEST(LocalizeMe, AFollowingLabelShowsItsTextAtOnceAndOnEveryChangeUntilDisabled) {
    LabelsFollowing following(true);
    engine::Engine engine;
    const auto text = Text(0, "Play");
    const auto label = MakeLabel(engine, text, true, false);
    EXPECT_EQ(UiText(*label), "Play");
    EXPECT_EQ(label->finished, 1);
    text->LocalizeAsset("Spielen");
    EXPECT_EQ(UiText(*label), "Spielen");
    EXPECT_EQ(label->finished, 2);
    // Saves the text as it is now, so ResetData returns to "Spielen" and not to the "Play" the
    // entry started with.
    text->SaveOriginal();
    text->LocalizeAsset("Jouer");
    text->ResetData();
    EXPECT_EQ(UiText(*label), "Spielen");
    label->localize->SetEnabled(false);
    EXPECT_TRUE(text->listeners.empty());
    text->LocalizeAsset("Jugar");
    EXPECT_EQ(UiText(*label), "Spielen");
    EXPECT_EQ(label->finished, 4);
}

TEST(LocalizeMe, WithATextMeshAndAUiTextOnlyTheMeshIsUpdated) {
    LabelsFollowing following(true);
    engine::Engine engine;
    const auto text = Text(0, "Play");
    const auto both = MakeLabel(engine, text, true, true);
    const auto none = MakeLabel(engine, text, false, false);
    text->LocalizeAsset("Spielen");
    EXPECT_EQ(MeshText(*both), "Spielen");
    EXPECT_EQ(UiText(*both), "ui before");
    // A label with neither part still reports every refresh.
    EXPECT_EQ(none->finished, 2);
}

// Both labels are listed twice, once by enabling and once by hand, which makes 4. Destroying the
// first removes one of its listings and leaves 3. Refresh passes over its stale listing but calls
// the second label twice, and DeleteListener takes away one listing per call, leaving 2.
TEST(LocalizeMe, RefreshSkipsLabelsThatAreGoneAndTellsATwiceRegisteredLabelTwice) {
    LabelsFollowing following(true);
    engine::Engine engine;
    const auto text = Text(0, "Play");
    // Registered twice, a destroyed label leaves one listing behind when it is disabled.
    const auto gone = MakeLabel(engine, text, true, false);
    text->RegisterNewListener(gone->localize);
    const auto twice = MakeLabel(engine, text, true, false);
    text->RegisterNewListener(twice->localize);
    engine.Destroy(gone->object);
    engine.Step(1.0f / 60.0f);  // frees the destroyed label at the end of the frame
    ASSERT_EQ(text->listeners.size(), 3u);
    // Enabling the label has already counted one refresh, so the count restarts here to measure
    // Refresh alone.
    twice->finished = 0;
    text->Refresh();
    EXPECT_EQ(twice->finished, 2);
    text->DeleteListener(twice->localize);
    EXPECT_EQ(text->listeners.size(), 2u);
    text->Unload();
    EXPECT_TRUE(text->listeners.empty());
}

// Without a controller in the scene the call stops early and the label keeps its entry. With one
// it gets further, logs that no new entry can be made, and leaves the label without a text.
TEST(LocalizeMe, MakingANewTextEntryReportsWhatIsMissing) {
    engine::Engine engine;
    const auto label = MakeLabel(engine, Text(0, "Play"), true, false);
    {
        engine::Log::Capture log;
        label->localize->CreateNewST();
        EXPECT_TRUE(log.Contains("cannot find LocalisedTextsController"));
        EXPECT_FALSE(log.Contains("cannot create new SText"));  // the label keeps its text entry
        EXPECT_NE(label->localize->textKontainer, nullptr);
    }
    engine.CreateObject("LocalisedTextsController")->AddComponent<LocalisedTextsController>();
    engine::Log::Capture log;
    label->localize->CreateNewST();
    EXPECT_FALSE(log.Contains("cannot find LocalisedTextsController"));
    EXPECT_TRUE(log.Contains("cannot create new SText"));
    EXPECT_EQ(label->localize->textKontainer, nullptr);
}

class Controller : public ::testing::Test {
protected:
    Controller() {
        // Closes whatever store is open and opens one inside the scratch folder, so that a
        // language stored by one test is not seen by the next. The folder member already exists
        // here, since members are built before the constructor body runs.
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(folder.Dir().File("prefs.json"));
        container->scriptableTexts = {Text(0, "Play")};
        languages = {Language("en"), Language("ja", CustomFontType::regularExtended), Language("th", CustomFontType::thai)};
        container->languagesSos = languages;
        // Only "th" gets a file, with the single entry that the container's one text needs.
        folder.WriteEntries("th", {"\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99"});
    }
    ~Controller() override { engine::PlayerPrefs::Close(); }

    // The scene's controller, with English as its default, started.
    LocalisedTextsController& Start() {
        // The fields are filled after the component is added but before the step, so they are set
        // by the time the controller starts. Each call adds another controller to the same engine,
        // and later tests use that to imitate a second launch with the same preferences.
        engine::GameObject* holder = engine.CreateObject("LocalisedTextsController");
        auto* controller = holder->AddComponent<LocalisedTextsController>();
        controller->currentLanguage = languages[0];
        controller->allLanguages = languages;
        controller->sTextContainer = container;
        engine.Step(1.0f / 60.0f);
        return *controller;
    }

    // Declared before the engine so that it is destroyed after it, and the asset root stays in
    // place while the engine shuts down.
    LanguageFolder folder;
    engine::Engine engine;
    std::shared_ptr<ScriptableTextContainer> container = std::make_shared<ScriptableTextContainer>();
    std::vector<std::shared_ptr<LanguagesSO>> languages;
};

// The language id is stored under the key "English". Starting with "th" stored changes the
// controller's language but leaves the container's own currentLanguage empty, and it is that field
// which lets the later ChangeLanguage load the file instead of skipping it as already set.
TEST_F(Controller, TheStoredLanguageBecomesCurrentWithoutLoadingItsFile) {
    engine::PlayerPrefs::SetString("English", "th");
    engine::Log::Capture log;
    LocalisedTextsController& controller = Start();
    EXPECT_EQ(LocalisedTextsController::instance.get(), &controller);
    EXPECT_EQ(controller.currentLanguage, languages[2]);
    EXPECT_EQ(container->currentLanguage, "");
    EXPECT_EQ(container->scriptableTexts[0]->textData, "Play");
    EXPECT_FALSE(log.ContainsPart("LoadTextFromXML"));
    controller.ChangeLanguage(languages[2]);
    EXPECT_EQ(container->scriptableTexts[0]->textData, "\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99");
    EXPECT_EQ(engine::PlayerPrefs::GetString("English", "unset"), "th");
}

TEST_F(Controller, NothingOrAnUnknownLanguageStoredKeepsTheDefault) {
    EXPECT_EQ(Start().currentLanguage, languages[0]);
    // No language in the list has the id "fr", so the search finds nothing and the default stays.
    engine::PlayerPrefs::SetString("English", "fr");
    EXPECT_EQ(Start().currentLanguage, languages[0]);
}

// Since the key is never written, the second controller starts from its default again.
TEST_F(Controller, ChangingTheLanguageIsNotStored) {
    Start().ChangeLanguage(languages[2]);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("English"));
    EXPECT_EQ(Start().currentLanguage, languages[0]);
}

// Changes the type on the shared language object itself, so the controller sees each new value
// without being told. A type of 7, beyond the three used elsewhere here, still gets the Thai font.
TEST_F(Controller, TheCurrentFontFollowsTheLanguagesFamily) {
    LocalisedTextsController& controller = Start();
    const std::vector<std::pair<int, engine::FontFamily>> cases = {
        {0, engine::FontFamily::Regular}, {1, engine::FontFamily::Extended}, {2, engine::FontFamily::Thai},
        {7, engine::FontFamily::Thai}};
    for (const auto& [type, font] : cases) {
        controller.currentLanguage->languageType = static_cast<CustomFontType>(type);
        EXPECT_EQ(controller.GetCurrentFont(), font) << type;
    }
    controller.currentLanguage->countryCode = "TH";
    controller.currentLanguage->isFarsi = true;
    EXPECT_EQ(controller.GetCountryCode(), "TH");
    EXPECT_TRUE(controller.IsCurrentLanguageFarsi());
    EXPECT_FALSE(controller.IsCurrentLanguageArab());
}

} // namespace
} // namespace velkar
