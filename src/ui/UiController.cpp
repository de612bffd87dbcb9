/*
 * Drives the game's screens: a context stands for a screen, and SwitchContext turns on the
 * elements that screen lists and turns off the rest of the element table. Start has to build that
 * table, by searching the canvas for object names, before the first switch. Button handlers play
 * the tap sound and then switch context or pass the request to the run, the shop, the ads or the
 * stored preferences. The static currentContext is what the back key, Restart, ShowShop and
 * GemsRewarded decide by, so they must read it before switching. Anything shown on top of a
 * screen's list must be shown after the switch, which would hide it again.
 */
#include "ui/UiController.h"

#include "core/GameValues.h"
#include "core/MainManager.h"
#include "core/ScoreManager.h"
#include "localisation/LocalisedTextsController.h"
#include "localisation/LocalizeMe.h"
#include "services/AdmobManager.h"
#include "services/FirebaseManager.h"
#include "services/GooglePlayGamesManager.h"
#include "services/OwnNativeAdPanel.h"
#include "shop/BallOwnership.h"
#include "shop/Shop.h"
#include "shop/ShopType.h"
#include "track/Levels.h"
#include "ui/AndroidToast.h"
#include "ui/AudioManager.h"

#include "platform/device/UrlOpener.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/runtime/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace velkar {

Context UiController::currentContext = Context::Start;

namespace {

// Indexed by the enumerator's numeric value, so the order here must follow the enumeration. A
// forgotten entry still compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, ContextCount> ContextNames{
    "Start",    "Exit",     "Shop",     "NotEnoughGems",         "BuyItem",     "Game",
    "Tutorial", "GameOver", "GameOverWithHighscore", "LevelPassed", "AfterRewardedVideo", "NotificationReward"};

// These are also the object names BuildElementTable looks for on the canvas, so renaming an object
// in the scene without changing its entry here drops that element from the table.
constexpr std::array<std::string_view, UiElementCount> UiElementNames{
    "StartingPanel",  "StartButton",     "GamePanel",     "GameOverPanel",      "GameOverPanelHighscore",
    "LevelPassedPanel", "ExitPanel",     "ScoreText",     "GemsCountText",      "BottomButtons",
    "RestartButton",  "StartFromLastPointPopup", "RateUsPanel", "ShopPanel",    "BuyItemPanel",
    "NotEnoughGems",  "GemsButton",      "NotificationReward", "ProgressBarBackground", "IngameHighscoreText",
    "TutorialPanel",  "NativeAd"};


// A parent is listed before its children and siblings keep their order, which decides the winner
// when two objects share a name.
void CollectDepthFirst(engine::Transform& t, std::vector<engine::Transform*>& out) {
    out.push_back(&t);
    for (engine::Transform* child : t.children()) CollectDepthFirst(*child, out);
}

// Puts a UI effect over the centre of `at` on the canvas: a UI element's place is its rectangle,
// not its transform's position.
void PlaceOver(engine::GameObject& effect, const engine::GameObject& at) {
    auto* effectRect = effect.GetComponent<engine::RectTransform>();
    const auto* atRect = at.GetComponent<engine::RectTransform>();
    // Without a rectangle on both sides there is nothing to measure, so the effect just takes the
    // other object's transform position.
    if (!effectRect || !atRect) {
        effect.transform().SetPosition(at.transform().position());
        return;
    }
    const engine::RectTransform::Rect target = atRect->CanvasRect();
    engine::RectTransform::Rect parent;
    if (engine::Transform* p = effect.transform().parent()) {
        if (auto* parentRect = p->gameObject().GetComponent<engine::RectTransform>()) parent = parentRect->CanvasRect();
    }
    // With both anchors on the parent's minimum corner, anchoredPosition counts from that corner,
    // so the canvas position has to be made relative to it. A target at (100, 200) of size (60,
    // 20) under a parent starting at (40, 50) gives (100 + 30 - 40, 200 + 10 - 50) = (90, 160).
    effectRect->anchorMin = effectRect->anchorMax = {0.0f, 0.0f};
    effectRect->anchoredPosition = target.min + target.size * 0.5f - parent.min;
}

// The id is appended without any escaping, so it must already be in URL form. Path
// "/store/apps/details" and id "abc" give the host followed by "/store/apps/details?id=abc".
std::string StoreLink(std::string_view path, std::string_view query) {
    return engine::Settings::GetString("store.host") + std::string(path) + "?id=" + std::string(query);
}

} // namespace

std::string_view ContextName(Context context) {
    const int v = static_cast<int>(context);
    // The value may come from a cast integer, so both ends are checked before indexing; a value
    // outside the range gives an empty name.
    return v >= 0 && v < ContextCount ? ContextNames[static_cast<std::size_t>(v)] : std::string_view{};
}

// The match is exact, including case, and an unknown name gives nullopt rather than a default
// screen.
std::optional<Context> ContextFromName(std::string_view name) {
    for (int v = 0; v < ContextCount; ++v) {
        if (ContextNames[static_cast<std::size_t>(v)] == name) return static_cast<Context>(v);
    }
    return std::nullopt;
}

std::string_view UiElementName(UiElement element) {
    const int v = static_cast<int>(element);
    return v >= 0 && v < UiElementCount ? UiElementNames[static_cast<std::size_t>(v)] : std::string_view{};
}

// The context is static and outlives any one controller, so it has to be put back explicitly.
void UiController::ResetClassState() { currentContext = Context::Start; }

void UiController::Start() {
    // The table must exist before the switch: SetElementsState walks only what is in it, so with
    // an empty table no element would be shown or hidden.
    BuildElementTable();
    SwitchContext(Context::Start);
}

void UiController::BuildElementTable() {
    std::vector<engine::Transform*> all;
    if (engine::Transform* root = MainCanvas.get()) CollectDepthFirst(*root, all);
    for (int v = 0; v < UiElementCount; ++v) {
        const auto element = static_cast<UiElement>(v);
        const std::string_view name = UiElementName(element);
        // The first live object in depth-first order wins when a name occurs more than once.
        const auto found = std::find_if(all.begin(), all.end(), [&](engine::Transform* t) {
            return !t->gameObject().IsDestroyed() && t->gameObject().name == name;
        });
        // A missing element is logged and left out of the table. Element then returns null for it
        // and the helpers built on it do nothing, so the other screens keep working.
        if (found == all.end()) {
            engine::Log::Error("Can't find object with name: " + std::string(name));
            continue;
        }
        uiElements[element] = &(*found)->gameObject();
    }
    mainManager = gameObject().GetComponent<MainManager>();
    // An element that is missing or has no text below it leaves its label empty, and later writes
    // to that label are skipped.
    auto label = [this](UiElement element) -> engine::Text* {
        engine::GameObject* o = Element(element);
        return o ? o->GetComponentInChildren<engine::Text>(true) : nullptr;
    };
    scoreText = label(UiElement::ScoreText);
    ingameHighscoreText = label(UiElement::IngameHighscoreText);
    gemsAmountText = label(UiElement::GemsCountText);
    if (engine::GameObject* nativeAd = Element(UiElement::NativeAd)) {
        auto* panel = nativeAd->GetComponent<OwnNativeAdPanel>();
        if (engine::Button* proceed = panel ? panel->continueButton.get() : nullptr) {
            // Clearing first keeps one close handler on the button even if the table is built
            // again.
            proceed->RemoveAllListeners();
            proceed->AddListener([this] { SetShown(UiElement::NativeAd, false); });
        }
    }
}

// Null covers two cases: the element was never found, or its object is gone since.
engine::GameObject* UiController::Element(UiElement element) const {
    const auto it = uiElements.find(element);
    return it == uiElements.end() ? nullptr : it->second.get();
}

void UiController::SetShown(UiElement element, bool shown) {
    if (engine::GameObject* o = Element(element)) o->SetActive(shown);
}

void UiController::SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void UiController::ShowText(const engine::Ref<engine::Text>& label, const std::shared_ptr<ScriptableText>& text) {
    engine::Text* t = label.get();
    if (!t || !text) return;
    t->text = text->textData;
    LocalizeMe* localize = t->gameObject().GetComponent<LocalizeMe>();
    // The words are already on the label here. What follows only matters for a label whose
    // LocalizeMe still holds another text; with the same one it is already set up.
    if (!localize || localize->textKontainer == text) return;
    // Listed under the old text while shown; relisting refreshes it in the current font as well.
    const bool listed = localize->isActiveAndEnabled();
    // The old text must still be in place during OnDisable and the new one during OnEnable. A
    // label that is not shown just gets the new text and is listed when it is next enabled.
    if (listed) localize->OnDisable();
    localize->textKontainer = text;
    if (listed) localize->OnEnable();
}

void UiController::Tap() {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayClip(AudioManager::AudioClipType::UiTap);
}

// One pass both shows and hides, so whatever is not named goes dark. Objects outside the table,
// such as the shop sections and the tutorial buttons, are untouched and need their own SetActive
// calls.
void UiController::SetElementsState(const std::vector<UiElement>& elementToActivate) {
    for (const auto& [element, object] : uiElements) {
        engine::GameObject* o = object.get();
        if (!o) continue;
        o->SetActive(std::find(elementToActivate.begin(), elementToActivate.end(), element) != elementToActivate.end());
    }
}

// RestartButton, StartFromLastPointPopup, RateUsPanel, GemsButton and NativeAd are in none of the
// lists below, so every switch hides them and a caller that wants one must show it afterwards.
// Switching to the context already active is not skipped: it applies the list again, and replays
// the sound where the case has one.
void UiController::SwitchContext(Context context) {
    using E = UiElement;
    auto play = [](AudioManager::AudioClipType type) {
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayClip(type);
    };
    auto setActive = [](const engine::Ref<engine::GameObject>& o, bool v) {
        if (engine::GameObject* g = o.get()) g->SetActive(v);
    };
    switch (context) {
    case Context::Start:
        SetElementsState({E::StartingPanel, E::StartButton, E::BottomButtons, E::ScoreText, E::GemsCountText,
                          E::ProgressBarBackground, E::IngameHighscoreText});
        UpdateHighscore();
        break;
    case Context::Exit: SetElementsState({E::StartingPanel, E::BottomButtons, E::ScoreText, E::ExitPanel}); break;
    case Context::Shop:
        SetElementsState({E::GemsCountText, E::ShopPanel});
        // ShowShopDiamonds may have left the other section open; the shop starts on the characters
        // each time it is entered.
        setActive(diamondsShopSection, false);
        setActive(charactersShopSection, true);
        break;
    case Context::NotEnoughGems: SetElementsState({E::NotEnoughGems}); break;
    case Context::BuyItem: SetElementsState({E::BuyItemPanel}); break;
    case Context::Game:
        SetElementsState({E::GamePanel, E::ScoreText, E::GemsCountText, E::ProgressBarBackground, E::IngameHighscoreText});
        UpdateHighscore();
        break;
    case Context::Tutorial:
        // UpdateTutorial(true) swaps these two, and neither is in the element table, so entering
        // the tutorial swaps them back.
        setActive(TutorialButtons, true);
        setActive(TutorialRestartButton, false);
        ShowText(TutorialDescriptionText, TutorialTurnText);
        SetElementsState({E::GamePanel, E::TutorialPanel});
        break;
    case Context::GameOver:
        // Without a main manager the panel shows a score of 0.
        SetText(GameOverScoreText, std::to_string(mainManager ? mainManager->Score() : 0));
        SetText(HighscoreText, std::to_string(ScoreManager::GetLocalHighscore()));
        SetElementsState({E::GameOverPanel, E::BottomButtons, E::GemsCountText});
        UpdateHighscore();
        break;
    case Context::GameOverWithHighscore:
        SetText(NewHighscoreText, std::to_string(ScoreManager::GetLocalHighscore()));
        SetElementsState({E::GameOverPanelHighscore, E::BottomButtons, E::GemsCountText});
        play(AudioManager::AudioClipType::Succes);
        UpdateHighscore();
        break;
    case Context::LevelPassed:
        SetElementsState({E::LevelPassedPanel, E::BottomButtons});
        play(AudioManager::AudioClipType::Succes);
        UpdateHighscore();
        break;
    case Context::AfterRewardedVideo:
        SetElementsState({E::StartButton, E::ScoreText, E::GemsCountText, E::IngameHighscoreText, E::ProgressBarBackground});
        break;
    case Context::NotificationReward: SetElementsState({E::NotificationReward}); break;
    }
    // Assigned last, so code called from the cases above still sees the previous context.
    currentContext = context;
}

void UiController::StartGame() {
    Tap();
    // An absent flag counts as 0, so a first start goes to the tutorial. In both branches the
    // screen is switched before the run begins, so elements the manager shows while starting are
    // not hidden by the switch.
    if (engine::PlayerPrefs::GetInt(GameValues::TutorialPassed, 0) != 0) {
        SwitchContext(Context::Game);
        if (MainManager* m = mainManager.get()) m->StartGame();
    } else {
        SwitchContext(Context::Tutorial);
        if (MainManager* m = mainManager.get()) m->StartTutorial();
    }
}

void UiController::UpdateScore(int score) {
    // Every frame of a run: the digits go straight into the label's own storage.
    engine::Text* label = scoreText.get();
    if (!label) return;
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room and its error code needs no check. No terminator is written; the length comes from
    // written.ptr, two characters past the start for a score of 42.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, score);
    label->text.assign(digits, written.ptr);
}

void UiController::UpdateGemsAmount(int amount) { SetText(gemsAmountText, std::to_string(amount)); }

void UiController::UpdateHighscore() { SetText(ingameHighscoreText, std::to_string(ScoreManager::GetLocalHighscore())); }

// With false it praises the player, swapping the description and throwing confetti, and the
// tutorial goes on. With true it ends the tutorial: steering buttons out, restart button in, and
// the tutorial marked as passed.
void UiController::UpdateTutorial(bool canPlay) {
    engine::Text* description = TutorialDescriptionText.get();
    if (!canPlay) {
        ShowText(TutorialDescriptionText, TutorialGoodText);
        if (Confetti && description) {
            glm::vec3 at = description->transform().position();
            at.z = 0.0f;
            engine::GameObject* effect = gameObject().engine().Instantiate(*Confetti, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                                           description->transform());
            if (effect) PlaceOver(*effect, description->gameObject());
        }
        return;
    }
    if (engine::GameObject* o = TutorialButtons.get()) o->SetActive(false);
    if (engine::GameObject* o = TutorialRestartButton.get()) o->SetActive(true);
    if (description) description->gameObject().SetActive(false);
    // Until this is stored StartGame opens the tutorial again, so leaving it earlier means
    // repeating it.
    engine::PlayerPrefs::SetInt(GameValues::TutorialPassed, 1);
}

void UiController::ShowHighscoreParticles() {
    engine::GameObject* at = Element(UiElement::IngameHighscoreText);
    engine::Transform* parent = CanvasTransform.get();
    // The prefab, the label and the canvas are all needed; if one is absent the effect is left out
    // silently.
    if (!HighscoreParticles || !at || !parent) return;
    engine::GameObject* effect = gameObject().engine().Instantiate(*HighscoreParticles, at->transform().position(),
                                                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f), *parent);
    if (effect) PlaceOver(*effect, *at);
}

void UiController::Restart(bool fromTutorial) {
    // SwitchContext below overwrites the context with Start, so the one being left is kept for the
    // reset: leaving LevelPassed passes false as the last argument, leaving GameOver passes true.
    const Context remembered = currentContext;
    Tap();
    SwitchContext(Context::Start);
    MainManager* m = mainManager.get();
    if (!m) return;
    if (fromTutorial && m->levels) m->levels->ChangeCameraColor(false);
    m->ResetGame(false, true, remembered != Context::LevelPassed);
}

void UiController::TutorialEndAds() { AdmobManager::ShowIntertitialTutorial(); }

void UiController::Update() {
    if (engine::Input::Pressed(engine::Action::Back)) BackKey();
    // From the frames, so the text is in the language the screens show.
    if (ProgressNotSavedText && engine::UnreadableFiles::TakeNotice()) {
        // Without a texts controller the toast falls back to the regular font.
        const LocalisedTextsController* texts = LocalisedTextsController::instance.get();
        AndroidToast::ShowToast(ProgressNotSavedText->textData, 1,
                                texts ? texts->GetCurrentFont() : engine::FontFamily::Regular);
    }
}

void UiController::BackKey() {
    Tap();
    engine::GameObject* rateUs = Element(UiElement::RateUsPanel);
    // The rate panel lies over another screen without changing the context, so it is asked about
    // first; otherwise the key would act on the screen beneath it.
    if (rateUs && rateUs->activeSelf()) {
        RateUsLater();
        return;
    }
    // In Game, Tutorial, LevelPassed, NotEnoughGems, BuyItem and AfterRewardedVideo the key does
    // nothing beyond the tap sound.
    switch (currentContext) {
    case Context::Start: SwitchContext(Context::Exit); break;
    case Context::Exit:
    case Context::Shop:
    case Context::NotificationReward: SwitchContext(Context::Start); break;
    case Context::GameOver:
    case Context::GameOverWithHighscore: Restart(false); break;
    default: break;
    }
}

void UiController::ShowGameOverPanel(bool highscore, bool withRewardedVideo) {
    // The switch hides both the popup and the restart button, so it has to come first; the next
    // two lines then show exactly one of them.
    SwitchContext(highscore ? Context::GameOverWithHighscore : Context::GameOver);
    SetShown(UiElement::StartFromLastPointPopup, withRewardedVideo);
    SetShown(UiElement::RestartButton, !withRewardedVideo);
}

// The context stays as it was, so the back key still restarts from a game-over screen after the
// offer has run out.
void UiController::DisableCountdownAndShowRestart() {
    SetShown(UiElement::StartFromLastPointPopup, false);
    SetShown(UiElement::RestartButton, true);
}

void UiController::ShowLevelPassedPanel(int passedLevel, int gems) {
    SetText(FinishedLevelText, std::to_string(passedLevel));
    if (engine::Text* t = LevelGemsText.get()) {
        // Only the first "{gems}" is replaced, and 6 below is its length. With 30 gems, "You got
        // {gems}!" becomes "You got 30!", while words without the placeholder, such as "gems",
        // become "30 gems".
        std::string words = LevelGemsWords ? LevelGemsWords->textData : "{gems}";
        const std::size_t at = words.find("{gems}");
        if (at == std::string::npos) words = std::to_string(gems) + " " + words;
        else words.replace(at, 6, std::to_string(gems));
        t->text = words;
        const LocalisedTextsController* controller = LocalisedTextsController::instance.get();
        // The words are written straight to the label, so the font of the current language is set
        // here too.
        if (LocalizeMe::localizationEnabled && controller) t->font = controller->GetCurrentFont();
    }
    engine::GameObject* doubleButton = DoubleLevelGemsButton.get();
    // A call while the panel is already open refreshes the numbers and takes the doubling button
    // away, then stops, so the sound and the ball reward are not repeated. The check relies on the
    // context from before the switch below.
    if (currentContext == Context::LevelPassed) {
        if (doubleButton) doubleButton->SetActive(false);
        return;
    }
    // With no gems there is nothing to double, and without a video ready the button could not
    // deliver.
    if (doubleButton) doubleButton->SetActive(gems > 0 && AdmobManager::CanShowRewardedVideo());
    SwitchContext(Context::LevelPassed);
    // The test is for level 5 exactly: passing level 6 without the ball does not bring the reward
    // up, nor does passing level 5 again once it is owned.
    if (engine::PlayerPrefs::GetInt(OwnedKey(BallName::Cat), 0) == 0 && passedLevel == 5) ShowRewardForLevelPassedPanel();
}

void UiController::ShowRewardForLevelPassedPanel() {
    if (engine::GameObject* panel = LevelsPassedRewardPanel.get()) panel->SetActive(true);
}

void UiController::RewardForLevelsOkButton() {
    // Ownership and selection are stored before UpdateShop, so a refresh that reads them finds the
    // new ball.
    engine::PlayerPrefs::SetInt(OwnedKey(BallName::Cat), 1);
    MainManager::SelectedBall(BallName::Cat);
    if (Shop* shop = gameObject().GetComponent<Shop>()) shop->UpdateShop();
    if (engine::GameObject* panel = LevelsPassedRewardPanel.get()) panel->SetActive(false);
}

void UiController::ShowRewardedVideo(int adIndex) {
    using RewardAdType = AdmobManager::RewardAdType;
    // The offer controls are ours, so a number outside the reward types is a fault of the scene.
    const bool known = adIndex >= static_cast<int>(RewardAdType::None) && adIndex <= static_cast<int>(RewardAdType::DoubleLevelGems);
    // Used only when the number is known. An unknown one is logged as a plain number and asks for
    // no video, though the tap still sounds.
    const auto type = static_cast<RewardAdType>(adIndex);
    engine::Log::Info("ShowRewardedVideo: " + (known ? std::string(ToString(type)) : std::to_string(adIndex)));
    Tap();
    if (known) AdmobManager::ShowRewardedVideo(type);
}

void UiController::ResetAfterRewardedVideo() { SwitchContext(Context::AfterRewardedVideo); }

// Exactly one of the two pictures is shown. They are set before the switch, which does not touch
// them because they are not in the element table.
void UiController::ShowNotificationRewardPanel(bool unlockBug) {
    if (engine::GameObject* o = NotificationRewardBugImage.get()) o->SetActive(unlockBug);
    if (engine::GameObject* o = NotificationRewardGemsImage.get()) o->SetActive(!unlockBug);
    SwitchContext(Context::NotificationReward);
}

void UiController::MoreGames() {
    FirebaseManager::CustomEvent("more_games_click");
    Tap();
    engine::UrlOpener::Open(StoreLink("/store/apps/dev", engine::Settings::GetString("store.developerId")));
}

void UiController::ShowLeaderboard() {
    Tap();
    GooglePlayGamesManager::ShowLeaderboard();
}

void UiController::ToggleSound() {
    // The tap plays under the old setting, since the audio manager rereads it only at the end:
    // switching sound off is still heard, switching it on is silent.
    Tap();
    // An absent setting counts as on, so the first toggle stores 0. A stored value other than 0 or
    // 1 is left as it is.
    const int stored = engine::PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1);
    if (stored == 0) engine::PlayerPrefs::SetInt(GameValues::SoundSettingKey, 1);
    else if (stored == 1) engine::PlayerPrefs::SetInt(GameValues::SoundSettingKey, 0);
    if (AudioManager* audio = AudioManager::Instance.get()) audio->UpdateSoundSetting();
}

void UiController::ShowRateUsPanel() {
    FirebaseManager::CustomEvent("Rate_Do_You_Like");
    SetShown(UiElement::RateUsPanel, true);
}

void UiController::RateUsYes() {
    FirebaseManager::CustomEvent("Rate_I_like");
    Tap();
    SetShown(UiElement::RateUsPanel, false);
    // Yes and No both record the panel as showed; RateUsLater writes a separate key instead.
    engine::PlayerPrefs::SetInt(GameValues::RateUsPanelShowedKey, 1);
    engine::UrlOpener::Open(StoreLink("/store/apps/details", engine::Settings::GetString("store.packageId")));
}

void UiController::RateUsNo() {
    FirebaseManager::CustomEvent("Rate_I_dont_like");
    Tap();
    SetShown(UiElement::RateUsPanel, false);
    engine::PlayerPrefs::SetInt(GameValues::RateUsPanelShowedKey, 1);
    engine::UrlOpener::Open(engine::Settings::GetString("store.feedbackUrl"));
}

// Also reached through the back key while the panel is open. It opens no page.
void UiController::RateUsLater() {
    FirebaseManager::CustomEvent("Rate_I_dont_like");
    engine::PlayerPrefs::SetInt(GameValues::RateUsPanelLaterKey, 1);
    Tap();
    SetShown(UiElement::RateUsPanel, false);
}

void UiController::ShowExitDialog() {
    Tap();
    SwitchContext(Context::Exit);
}

void UiController::CancelQuit() { BackToStart(); }

void UiController::BackToStart() {
    Tap();
    SwitchContext(Context::Start);
}

void UiController::Quit() {
    Tap();
    // The ads are unloaded before the engine is asked to quit.
    AdmobManager::UnloadAds();
    gameObject().engine().Quit();
}

void UiController::ShowBuyItemPanel(BallAsset ballAsset) {
    Tap();
    // A balance equal to the price is enough: with 100 gems a ball for 100 goes to the buy panel,
    // one for 101 does not.
    if (MainManager::GemsAmount() < ballAsset.Prize) {
        if (AdmobManager::CanShowRewardedVideo()) {
            // Remembered so that GemsRewarded can tell which ball the gems were wanted for.
            wantedBall = ballAsset;
            SwitchContext(Context::NotEnoughGems);
        } else {
            if (NoInternetText) {
                // With neither enough gems nor a video to offer, the current screen stays and a
                // short toast is all that happens.
                AndroidToast::ShowToast(NoInternetText->textData, 0);
            } else {
                engine::Log::Error("The scene gives no text for the no-internet toast");
            }
        }
        return;
    }
    OpenBuyItemPanel(ballAsset);
}

void UiController::GemsRewarded() {
    // The remembered ball is not cleared when the player leaves the screen, so the context is
    // checked as well; gems earned elsewhere must not open a purchase.
    if (currentContext != Context::NotEnoughGems || !wantedBall) return;
    // If the balance still falls short, the screen and the remembered ball stay for the next
    // reward. For a price of 200, a balance of 180 waits and one of 210 goes on to the buy panel.
    if (MainManager::GemsAmount() >= wantedBall->Prize) OpenBuyItemPanel(*wantedBall);
}

void UiController::OpenBuyItemPanel(const BallAsset& ballAsset) {
    wantedBall.reset();
    SetText(BuyPanelPrizeText, std::to_string(ballAsset.Prize));
    if (engine::Transform* holder = BuyPanelImageHolder.get()) {
        for (engine::Transform* child : holder->children()) {
            // The holder carries one picture per ball, told apart by ShopType; a child without
            // that component is hidden.
            const ShopType* type = child->gameObject().GetComponent<ShopType>();
            child->gameObject().SetActive(type && type->Name == ballAsset.Name);
        }
    }
    if (engine::Button* unlock = BuyPanelUnlockButton.get()) {
        // The same button serves every ball. Without this a press would also run the purchases
        // added for balls looked at before.
        unlock->RemoveAllListeners();
        // The listener may run after this controller is gone, so it holds a Ref that can be tested
        // instead of a plain pointer.
        engine::Ref<UiController> self(this);
        unlock->AddListener([self, ballAsset] {
            // The balance was checked when the panel opened, and nothing spends gems in between.
            FirebaseManager::CustomEvent("Character_" + std::string(ToString(ballAsset.Name)) + "_bought");
            engine::PlayerPrefs::SetInt(OwnedKey(ballAsset.Name), 1);
            MainManager::AddGems(-ballAsset.Prize);
            MainManager::SelectedBall(ballAsset.Name);
            // By now the purchase is stored and paid for; a missing controller only skips the shop
            // refresh and the return to the shop.
            UiController* ui = self.get();
            if (!ui) return;
            if (Shop* shop = ui->gameObject().GetComponent<Shop>()) shop->UpdateShop();
            ui->ShowShop();
        });
    }
    SwitchContext(Context::BuyItem);
}

void UiController::ShowShop() {
    if (engine::GameObject* o = charactersShopSection.get()) o->SetActive(true);
    if (engine::GameObject* o = diamondsShopSection.get()) o->SetActive(false);
    Tap();
    // Only an ended run is replaced; the run waiting on the start screen keeps its carried score,
    // and a ball picked in the shop replaces its ball by itself.
    const bool runEnded = currentContext == Context::GameOver || currentContext == Context::GameOverWithHighscore ||
                          currentContext == Context::LevelPassed;
    MainManager* m = mainManager.get();
    // Must run before the switch to Shop, which would lose how the run ended: after a game over
    // the last argument is true, after a passed level it is false.
    if (m && runEnded) m->ResetGame(false, false, currentContext != Context::LevelPassed);
    SwitchContext(Context::Shop);
    // The switch has just hidden this button, so it is shown again here, and only if a video is
    // ready.
    SetShown(UiElement::GemsButton, AdmobManager::CanShowRewardedVideo());
}

// Only the sections change places; the context stays as it is, so the back key still leads from
// the shop to the start screen.
void UiController::ShowShopDiamonds() {
    Tap();
    if (engine::GameObject* o = charactersShopSection.get()) o->SetActive(false);
    if (engine::GameObject* o = diamondsShopSection.get()) o->SetActive(true);
}

void UiController::ShowShopCharacters() {
    Tap();
    if (engine::GameObject* o = charactersShopSection.get()) o->SetActive(true);
    if (engine::GameObject* o = diamondsShopSection.get()) o->SetActive(false);
}

} // namespace velkar
