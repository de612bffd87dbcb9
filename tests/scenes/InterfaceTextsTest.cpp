#include "scenes/InterfaceTexts.h"

#include "localisation/LanguageFiles.h"
#include "support/GameFixture.h"
#include "support/Screens.h"

#include "core/GameValues.h"
#include "scenes/FrameDrawing.h"
#include "scenes/ShopScreens.h"
#include "shop/BallOwnership.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "ui/AndroidToast.h"
#include "ui/UiController.h"

#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"

#include "platform/device/AssetFiles.h"
#include "platform/device/Toast.h"
#include "platform/device/ToastOverlay.h"
#include "platform/files/XmlFile.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontSet.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LeaderboardOverlay.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PauseCard.h"
#include "platform/ui/PlatformTexts.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace velkar;

namespace {

constexpr std::size_t TextCount = static_cast<std::size_t>(InterfaceText::Count);

using velkar::testing::FamilyOf;

std::string Hex(const std::u32string& points) {
    std::string out;
    for (const char32_t p : points) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "U+%04X ", static_cast<unsigned>(p));
        out += buffer;
    }
    return out;
}

// Every shipped language file has one entry per interface text, none of them empty, and every
// character of it is drawn by the language's own font family rather than as a box.
TEST(ShippedLanguages, EachFileHasEveryTextAndItsFontDrawsEveryCharacter) {
    engine::FontSet fonts;
    std::set<std::string> ids;
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        SCOPED_TRACE(language->languageID);
        EXPECT_TRUE(ids.insert(language->languageID).second) << "offered twice";
        const engine::XmlFile::EntriesRead read = engine::XmlFile::ReadEntries(
            engine::Assets::Root() + "/" + ScriptableTextContainer::FileOf(language->languageID));
        ASSERT_TRUE(read.Good()) << read.reason;
        EXPECT_EQ(read.entries.size(), TextCount);
        for (std::size_t i = 0; i < read.entries.size(); ++i) {
            EXPECT_FALSE(read.entries[i].empty()) << "entry " << i;
            EXPECT_EQ(fonts.MissingGlyphs(read.entries[i], FamilyOf(language->languageType)), U"")
                << "entry " << i << " misses " << Hex(fonts.MissingGlyphs(read.entries[i], FamilyOf(language->languageType)));
        }
    }
}

// The texts start in English: loading the English file changes none of them, and every other
// language changes most of them (a file copied from another language would not).
TEST(ShippedLanguages, TheCatalogueStartsInEnglishAndEveryLanguageTranslatesIt) {
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        SCOPED_TRACE(language->languageID);
        const std::shared_ptr<ScriptableTextContainer> texts = MakeInterfaceTexts();
        ASSERT_EQ(texts->scriptableTexts.size(), TextCount);
        engine::Log::Capture log;
        texts->LoadTextFromXML(*language);
        EXPECT_FALSE(log.ContainsPart("not loaded"));
        EXPECT_EQ(texts->currentLanguage, language->languageID);
        std::size_t changed = 0;
        for (const std::shared_ptr<ScriptableText>& text : texts->scriptableTexts) {
            changed += text->textData != text->originalTextData ? 1 : 0;
        }
        if (language->languageID == "en") {
            EXPECT_EQ(changed, 0u);
        } else {
            EXPECT_GT(changed, TextCount * 3 / 4);
        }
    }
}

std::string ShippedEntry(const std::string& id, InterfaceText which) {
    const engine::XmlFile::EntriesRead read =
        engine::XmlFile::ReadEntries(engine::Assets::Root() + "/" + ScriptableTextContainer::FileOf(id));
    return read.entries.at(static_cast<std::size_t>(which));
}

engine::Text& HintText(velkar::testing::GameScene& scene) {
    engine::GameObject* hint = scene.Engine().Find("HintText");
    EXPECT_NE(hint, nullptr);
    return *hint->GetComponent<engine::Text>();
}

TEST(SceneLanguage, WithoutAChosenLanguageLabelsKeepTheirEnglishTexts) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone(); // the hint is on the start screen
    velkar::testing::GameScene scene;
    scene.Frames(2);
    engine::Text& hint = HintText(scene);
    EXPECT_EQ(hint.text, "Hold left or right to steer");
    EXPECT_FALSE(LocalizeMe::localizationEnabled);
    // Labels do not follow, so even a language switch leaves them be.
    LocalisedTextsController& controller = *LocalisedTextsController::instance.get();
    controller.ChangeLanguage(controller.allLanguages.at(3));
    EXPECT_EQ(hint.text, "Hold left or right to steer");
}

TEST(SceneLanguage, AChosenLanguageRelabelsTheScreenInItsFontAndFollowsLaterSwitches) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone(); // the hint is on the start screen
    MainSceneOptions options;
    options.language = "th";
    velkar::testing::GameScene scene(options);
    scene.Frames(2);
    engine::Text& hint = HintText(scene);
    LocalisedTextsController& controller = *LocalisedTextsController::instance.get();
    EXPECT_EQ(controller.currentLanguage->languageID, "th");
    EXPECT_EQ(hint.text, ShippedEntry("th", InterfaceText::HoldToSteer));
    EXPECT_EQ(hint.font, engine::FontFamily::Thai);

    controller.ChangeLanguage(controller.allLanguages.at(3));  // Japanese
    EXPECT_EQ(hint.text, ShippedEntry("ja", InterfaceText::HoldToSteer));
    EXPECT_EQ(hint.font, engine::FontFamily::Extended);
    controller.ChangeLanguage(controller.allLanguages.at(0));
    EXPECT_EQ(hint.text, "Hold left or right to steer");
    EXPECT_EQ(hint.font, engine::FontFamily::Regular);
    LocalizeMe::localizationEnabled = false;
}

} // namespace

namespace {

std::string LabelText(engine::Engine& e, const std::string& name) {
    engine::GameObject* o = e.Find(name, true);
    if (!o) return "<no " + name + ">";
    return o->GetComponent<engine::Text>()->text;
}

// The shop's labels, those of its button templates among them, are bound to their texts.
TEST(SceneLanguage, TheShopsLabelsFollowTheLanguageToo) {
    velkar::testing::FreshInstall install;
    engine::PlayerPrefs::SetInt(OwnedKey(BallName::Default), 1);
    MainSceneOptions options;
    options.language = "de";
    engine::Engine e;
    engine::PhysicsWorld physics(e);
    RegisterMainScene(e, options);
    e.LoadScene(MainSceneIndex);
    for (int i = 0; i < 2; ++i) e.Step(1.0f / 60.0f);
    const std::vector<std::pair<std::string, InterfaceText>> labels = {
        {"ShopTitle", InterfaceText::Shop},         {"BallsTabLabel", InterfaceText::Balls},
        {"BuyTitle", InterfaceText::UnlockThisBall}, {"BuyPanelUnlockButtonLabel", InterfaceText::Unlock},
        {"Offer", InterfaceText::VideoForGems},      {"Selected", InterfaceText::Selected}};
    for (const auto& [name, which] : labels) EXPECT_EQ(LabelText(e, name), ShippedEntry("de", which)) << name;
    // The video offer is hidden while no video is loaded, so it is bound but catches up only when shown.
    EXPECT_EQ(e.Find("WatchVideoButtonLabel", true)->GetComponent<LocalizeMe>()->textKontainer,
              CatalogueText(InterfaceText::WatchVideo));
    // A hidden label stops following and catches up when it shows again.
    LocalisedTextsController::instance->ChangeLanguage(LocalisedTextsController::instance->allLanguages.at(4));
    EXPECT_EQ(LabelText(e, "ShopTitle"), ShippedEntry("de", InterfaceText::Shop));
    MainManager::uiController->ShowShop();
    e.Step(1.0f / 60.0f);
    for (const auto& [name, which] : std::vector<std::pair<std::string, InterfaceText>>{
             {"ShopTitle", InterfaceText::Shop}, {"BallsTabLabel", InterfaceText::Balls}, {"Selected", InterfaceText::Selected}}) {
        EXPECT_EQ(LabelText(e, name), ShippedEntry("ko", which)) << name;
    }
    EXPECT_EQ(e.Find("ShopTitle", true)->GetComponent<engine::Text>()->font, engine::FontFamily::Extended);
    LocalizeMe::localizationEnabled = false;
}

} // namespace

namespace {

// In every language each bound label's text, line by line, fits the width of its label, so no
// translation runs past its button or backing.
TEST(ShippedLanguages, EveryBoundLabelsTextFitsItsLabelInEveryLanguage) {
    velkar::testing::FreshInstall install;
    engine::Engine e;
    engine::PhysicsWorld physics(e);
    RegisterMainScene(e, {});
    e.LoadScene(MainSceneIndex);
    e.Step(1.0f / 60.0f);
    struct Bound {
        std::string name;
        const engine::Text* text;
        float width;
        int number;
    };
    std::vector<Bound> bound;
    for (const std::unique_ptr<engine::GameObject>& object : e.Objects()) {
        const auto* localize = object->GetComponent<LocalizeMe>();
        const auto* text = object->GetComponent<engine::Text>();
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (!localize || !text || !rect || !localize->textKontainer) continue;
        bound.push_back({object->name, text, rect->sizeDelta.x, localize->textKontainer->numberInXML});
    }
    ASSERT_GE(bound.size(), 10u) << "the hint and the shop's labels";
    engine::FontSet fonts;
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        for (const Bound& label : bound) {
            const std::string shown = ShippedEntry(language->languageID, static_cast<InterfaceText>(label.number));
            const int width = fonts.LineWidth(shown, static_cast<int>(std::lround(label.text->fontSize)), label.text->bold,
                                              FamilyOf(language->languageType));
            EXPECT_LE(static_cast<float>(width), label.width)
                << language->languageID << " " << label.name << ": \"" << shown << "\"";
        }
    }
}

} // namespace

namespace {

// Texts the game code picks at run time, the sound caption's and the tutorial's, come from the
// player's language and keep following it after the pick.
TEST(SceneLanguage, TextsChosenAtRunTimeAreThePlayersLanguage) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone(); // the sound control is on the start screen
    engine::PlayerPrefs::SetInt(GameValues::SoundSettingKey, 1);
    MainSceneOptions options;
    options.language = "de";
    velkar::testing::GameScene scene(options);
    scene.Frames(2);
    engine::Engine& e = scene.Engine();
    EXPECT_EQ(LabelText(e, "SoundButtonCaption"), ShippedEntry("de", InterfaceText::SoundOn));
    MainManager::uiController->ToggleSound();
    scene.Frames(1);
    EXPECT_EQ(LabelText(e, "SoundButtonCaption"), ShippedEntry("de", InterfaceText::SoundOff));
    // A switch of language relabels the caption with its "on" text; the look puts "off" back.
    LocalisedTextsController& controller = *LocalisedTextsController::instance.get();
    controller.ChangeLanguage(controller.allLanguages.at(5));
    scene.Frames(1);
    EXPECT_EQ(LabelText(e, "SoundButtonCaption"), ShippedEntry("th", InterfaceText::SoundOff));

    MainManager::uiController->SwitchContext(Context::Tutorial);
    EXPECT_EQ(LabelText(e, "TutorialDescriptionText"), ShippedEntry("th", InterfaceText::TutorialTapToTurn));
    MainManager::uiController->UpdateTutorial(false);
    EXPECT_EQ(LabelText(e, "TutorialDescriptionText"), ShippedEntry("th", InterfaceText::TutorialGood));
    // The praise now follows the language, not the lesson it replaced.
    controller.ChangeLanguage(controller.allLanguages.at(3));
    EXPECT_EQ(LabelText(e, "TutorialDescriptionText"), ShippedEntry("ja", InterfaceText::TutorialGood));
    EXPECT_EQ(e.Find("TutorialDescriptionText", true)->GetComponent<engine::Text>()->font, engine::FontFamily::Extended);

    // The level's gems stand where the language puts their number, in its font.
    controller.ChangeLanguage(controller.allLanguages.at(5));
    MainManager::uiController->ShowLevelPassedPanel(1, 7);
    EXPECT_EQ(LabelText(e, "LevelGemsText"), "\u0e40\u0e01\u0e47\u0e1a\u0e44\u0e14\u0e49 7");
    EXPECT_EQ(e.Find("LevelGemsText", true)->GetComponent<engine::Text>()->font, engine::FontFamily::Thai);
    LocalizeMe::localizationEnabled = false;
}

} // namespace

namespace {

const engine::ScreenItem* TextItem(const engine::DrawList& list, const std::string& text) {
    for (const engine::ScreenItem& item : list.screen) {
        if (item.kind == engine::ScreenItem::Kind::Text && item.text == text) return &item;
    }
    return nullptr;
}

// The pause card speaks the player's language in its font, and follows a change of language.
TEST(SceneLanguage, ThePauseCardSaysPausedInThePlayersLanguage) {
    velkar::testing::FreshInstall install;
    MainSceneOptions options;
    options.language = "ja";
    engine::Engine e;
    engine::PhysicsWorld physics(e);
    engine::Overlays::Reset();
    RegisterMainScene(e, options);
    e.LoadScene(MainSceneIndex);
    for (int i = 0; i < 2; ++i) e.Step(1.0f / 60.0f);
    int dismissed = 0;
    engine::PauseCard::Raise([&dismissed] { ++dismissed; });
    engine::DrawList list;
    BuildFrame(e, list);
    for (InterfaceText which : {InterfaceText::Paused, InterfaceText::TapToGoOn}) {
        const engine::ScreenItem* item = TextItem(list, ShippedEntry("ja", which));
        ASSERT_NE(item, nullptr) << ShippedEntry("ja", which);
        EXPECT_EQ(item->font, engine::FontFamily::Extended);
    }
    if (const char* dir = std::getenv("VELKAR_LOOK_DIR"); dir && *dir) {
        engine::OffscreenRenderer renderer(540, 960);
        renderer.Render(list);
        renderer.SavePng((std::filesystem::path(dir) / "pause-card-ja.png").string());
    }
    LocalisedTextsController::instance->ChangeLanguage(LocalisedTextsController::instance->allLanguages.at(5));
    list = engine::DrawList{};
    BuildFrame(e, list);
    const engine::ScreenItem* thai = TextItem(list, ShippedEntry("th", InterfaceText::Paused));
    ASSERT_NE(thai, nullptr);
    EXPECT_EQ(thai->font, engine::FontFamily::Thai);
    EXPECT_TRUE(engine::Overlays::Top()->Answer("resume"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(engine::PauseCard::Shown());
    engine::Overlays::Reset();
}

// A file of the player's that cannot be read is told once, as a toast in the player's language
// and set in its script's font, however many such files there are.
TEST(SceneLanguage, AFileThatCannotBeSavedOverIsToldOnceInThePlayersLanguage) {
    const struct {
        const char* language;
        engine::FontFamily font;
    } cases[] = {{"de", engine::FontFamily::Regular}, {"ja", engine::FontFamily::Extended}, {"th", engine::FontFamily::Thai}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        velkar::testing::FreshInstall install;
        AndroidToast::Initialize(); // as the start-up scene does
        engine::UnreadableFiles::Reset();
        engine::Toast::Clear();
        MainSceneOptions options;
        options.language = c.language;
        velkar::testing::GameScene scene(options);
        scene.Frames(2);
        EXPECT_EQ(engine::Toast::Current(scene.Engine().RealTime()), "") << "nothing to tell yet";
        engine::UnreadableFiles::Report("Preferences file", "prefs.json", "it cannot be opened", "nothing is saved");
        scene.Frames(2);
        const std::string told = ShippedEntry(c.language, InterfaceText::ProgressNotSaved);
        EXPECT_EQ(engine::Toast::Current(scene.Engine().RealTime()), told);
        scene.Frames(20); // past the toast's fade-in
        engine::DrawList list;
        BuildFrame(scene.Engine(), list);
        const auto label = std::find_if(list.screen.begin(), list.screen.end(),
                                        [&](const engine::ScreenItem& item) {
                                            std::string words = item.text; // wrapped to the canvas
                                            std::replace(words.begin(), words.end(), '\n', ' ');
                                            return words == told;
                                        });
        ASSERT_NE(label, list.screen.end()) << "the toast shows the language's text";
        EXPECT_EQ(label->font, c.font);
        if (const char* dir = std::getenv("VELKAR_LOOK_DIR"); dir && *dir) {
            engine::OffscreenRenderer renderer(540, 960);
            renderer.Render(list);
            renderer.SavePng((std::filesystem::path(dir) / ("unsaved-progress-" + std::string(c.language) + ".png")).string());
        }

        engine::Toast::Clear();
        engine::UnreadableFiles::Report("Store ledger", "store-ledger.json", "it cannot be opened", "no purchases");
        scene.Frames(2);
        EXPECT_EQ(engine::Toast::Current(scene.Engine().RealTime()), "") << "told once";
    }
    engine::UnreadableFiles::Reset();
    LocalizeMe::localizationEnabled = false;
}

std::vector<const engine::ScreenItem*> Words(const engine::DrawList& list) {
    std::vector<const engine::ScreenItem*> out;
    for (const engine::ScreenItem& item : list.screen) {
        if (item.kind == engine::ScreenItem::Kind::Text) out.push_back(&item);
    }
    return out;
}

// Whether one of the texts drawn is `text`, every one of them in `family`.
::testing::AssertionResult Says(const engine::DrawList& list, const std::string& text, engine::FontFamily family) {
    bool found = false;
    for (const engine::ScreenItem* item : Words(list)) {
        if (item->font != family) return ::testing::AssertionFailure() << "\"" << item->text << "\" in another font";
        found = found || item->text.find(text) != std::string::npos;
    }
    if (found) return ::testing::AssertionSuccess();
    std::string shown;
    for (const engine::ScreenItem* item : Words(list)) shown += " \"" + item->text + "\"";
    return ::testing::AssertionFailure() << "no \"" << text << "\" among" << shown;
}

engine::DrawList Drawn(engine::Overlay& overlay) {
    engine::DrawList list;
    overlay.Draw(list, 100.0);
    return list;
}

// Under a chosen language the platform's screens, the ad, the store sheet and the leaderboard,
// and the toasts speak it too, in its font, follow a later switch and go back to English with the
// scene; the English catalogue holds the platform's own English words.
TEST(SceneLanguage, ThePlatformsScreensAndToastsSpeakThePlayersLanguage) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(engine::PlatformText::Count); ++i) {
        const auto word = static_cast<engine::PlatformText>(i);
        EXPECT_EQ(ShippedEntry("en", EntryOf(word)), engine::PlatformTexts::English(word));
    }

    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone();
    MainSceneOptions options;
    options.language = "ja";
    auto scene = std::make_unique<velkar::testing::GameScene>(options);
    scene->Frames(2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(engine::PlatformText::Count); ++i) {
        const auto word = static_cast<engine::PlatformText>(i);
        EXPECT_EQ(engine::PlatformTexts::Get(word), ShippedEntry("ja", EntryOf(word)));
    }
    const auto ja = [](engine::PlatformText word) { return ShippedEntry("ja", EntryOf(word)); };
    engine::sdk::AdOverlay ad(engine::sdk::AdOverlay::Kind::RewardedVideo, 15.0, {});
    EXPECT_TRUE(Says(Drawn(ad), ja(engine::PlatformText::AdTestVideo), engine::FontFamily::Extended));
    engine::sdk::StoreSheet sheet({"Store", "100 Gems", "$0.99"}, {});
    EXPECT_TRUE(Says(Drawn(sheet), ja(engine::PlatformText::StoreCancel), engine::FontFamily::Extended));
    engine::sdk::LeaderboardOverlay board("Player", {{}}, {});
    EXPECT_TRUE(Says(Drawn(board), ja(engine::PlatformText::BoardNoScores), engine::FontFamily::Extended));
    EXPECT_TRUE(Says(Drawn(board), engine::PlatformTexts::Fill(ja(engine::PlatformText::BoardSignedInAs), "player", "Player"),
                     engine::FontFamily::Extended));

    // A ball the player cannot afford, with no video to earn the gems: the toast, as the start-up
    // would have made it ready.
    AndroidToast::Initialize();
    engine::Toast::Clear();
    MainManager::uiController->ShowBuyItemPanel(ShopAssets::Find(BallName::Lion));
    EXPECT_EQ(engine::Toast::Current(scene->Engine().RealTime()), ShippedEntry("ja", InterfaceText::NoInternet));
    engine::DrawList toast;
    engine::Toast::AppendTo(toast, scene->Engine().RealTime());
    EXPECT_TRUE(Says(toast, ShippedEntry("ja", InterfaceText::NoInternet), engine::FontFamily::Extended));
    engine::Toast::Clear();

    LocalisedTextsController& controller = *LocalisedTextsController::instance.get();
    controller.ChangeLanguage(controller.allLanguages.at(1));
    EXPECT_TRUE(Says(Drawn(ad), ShippedEntry("de", EntryOf(engine::PlatformText::AdTestVideo)), engine::FontFamily::Regular));
    LocalizeMe::localizationEnabled = false;

    // The scene's end puts the platform's English words back for whatever the process runs next.
    scene.reset();
    EXPECT_EQ(engine::PlatformTexts::Get(engine::PlatformText::AdTestVideo),
              engine::PlatformTexts::English(engine::PlatformText::AdTestVideo));
    EXPECT_EQ(engine::PlatformTexts::Font(), engine::FontFamily::Regular);
}

} // namespace
