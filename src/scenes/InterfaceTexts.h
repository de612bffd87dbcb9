#pragma once
#include "localisation/LanguagesSO.h"
#include "localisation/ScriptableTextContainer.h"

#include "platform/ui/PlatformTexts.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace velkar {

class LocalizeMe;

// Every text the screens show, by its entry number in the language files.
enum class InterfaceText {
    TapToPlay,
    HoldToSteer,
    TutorialTapToTurn,
    TutorialGood,
    GameOver,
    NewHighScore,
    Best,
    Score,
    Restart,
    ContinueQuestion,
    WatchVideo,
    NoThanks,
    LevelPassed,
    DoubleGems,
    NextLevel,
    RateQuestion,
    RateYes,
    RateNo,
    RateLater,
    QuitQuestion,
    Yes,
    No,
    Shop,
    Balls,
    Gems,
    Unlock,
    NotEnoughGems,
    GetGems,
    FreeGems,
    Back,
    WelcomeBack,
    Claim,
    NoInternet,
    Level,
    Leaderboard,
    Sound,
    MoreGames,
    UnlockThisBall,
    Select,
    Selected,
    VideoForGems,
    FreeGemsForVideo,
    Play,
    SoundOn,
    SoundOff,
    Tap,
    BestRunSoFar,
    Continue,
    Completed,
    NewBall,
    CatBallIsYours,
    Ok,
    Cancel,
    Quit,
    YourReward,
    Sponsored,
    GemsCollected,
    StoreUnavailable,
    Paused,
    TapToGoOn,
    ProgressNotSaved,
    // The words of the platform's own screens, one entry each, in the order of engine::PlatformText.
    FirstPlatformText,
    LastPlatformText = FirstPlatformText + static_cast<int>(engine::PlatformText::Count) - 1,
    Count
};

// The languages offered, English first: it is the default, and the texts start in it.
std::vector<std::shared_ptr<LanguagesSO>> MakeLanguages();
// The identifiers of the offered languages, in order.
std::vector<std::string> LanguageIds();

// A new catalogue: one text per InterfaceText, in its order and with its English text, and the
// offered languages.
std::shared_ptr<ScriptableTextContainer> MakeInterfaceTexts();

// The game's catalogue, one for the whole process as a data asset is, made on first use.
const std::shared_ptr<ScriptableTextContainer>& InterfaceCatalogue();
// Puts the game's catalogue back as it was made: English texts, no language loaded, no label
// listed. Each build of the main scene starts from it, so one run's language does not leak into
// the next scene.
void ResetInterfaceCatalogue();

// Binds a label to a text of the game's catalogue: the label shows the text at once and, while
// labels follow their texts, every later change of it, set in the current language's font family.
LocalizeMe* BindText(engine::Text& label, InterfaceText which);
// The game's catalogue text `which`, for labels whose text the game code chooses at run time.
const std::shared_ptr<ScriptableText>& CatalogueText(InterfaceText which);
// The catalogue's entry for a word of the platform's screens.
constexpr InterfaceText EntryOf(engine::PlatformText word) {
    return static_cast<InterfaceText>(static_cast<int>(InterfaceText::FirstPlatformText) + static_cast<int>(word));
}

// Hands the platform's own screens (ads, store sheet, leaderboard, toasts) their words from the
// game's catalogue: at once, and, while labels follow their texts, at every later change, in the
// current language's font family. `holder` carries one listener per word.
void BindPlatformTexts(engine::GameObject& holder);

} // namespace velkar
