#pragma once
#include "platform/render/DrawList.h"
#include "platform/render/FontFamily.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The words of the platform's own screens: the ad screen, the store sheet, the leaderboard and the
// toasts the platform shows. A text may hold a placeholder in braces ("{seconds}") for Fill.
enum class PlatformText {
    AdTitle,
    AdClose,
    AdRewardIn,
    AdRewardEarned,
    AdEndsIn,
    AdFinished,
    AdTestVideo,
    AdTestAd,
    AdNothingSent,
    AdVisit,
    AdVisitAgain,
    AdCloseHint,
    AdLosesReward,
    StoreNothingCharged,
    StoreBuy,
    StoreCancel,
    BoardTitle,
    BoardSignedInAs,
    BoardNumber,
    BoardRank,
    BoardPlayer,
    BoardScore,
    BoardNoScores,
    BoardFinishARun,
    BoardClose,
    BoardCloseHint,
    LinkCannotOpen,
    CannotSave,
    Count
};

// The texts in force: English until the game hands over those of the player's language, with
// the font family that language is set in. Thread-safe, so that a toast may be worded on any thread.
namespace PlatformTexts {

// The English text, as the platform ships it.
std::string_view English(PlatformText which);
std::string Get(PlatformText which);
// The font family the texts in force are set in.
FontFamily Font();
// Replaces one text; an empty text puts the English one back, so a screen never shows nothing.
void Set(PlatformText which, std::string text);
void SetFont(FontFamily family);
// English texts in the regular family again.
void Reset();

// Sets the texts among `items`, from `first` on, in the font family in force.
void SetFontOf(std::vector<ScreenItem>& items, std::size_t first);

// `text` with the first "{key}" replaced by `value`; unchanged when it has none.
std::string Fill(std::string text, std::string_view key, std::string_view value);

} // namespace PlatformTexts

} // namespace engine
