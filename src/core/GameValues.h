/*
 * Gathers compile-time constants that several parts of the game must agree on, plus accessors that
 * fetch the ad identifiers at run time. Start-up and the main scene meet through these strings:
 * one counts launches and tags reminders, the other reads the count and the tags to decide on the
 * rating panel and on rewards. The key strings name saved data, so changing one leaves the value
 * stored under the old text unreachable.
 */
#pragma once
#include <string>
#include <string_view>

namespace velkar {

// The ball's tuning numbers, the preference key names and the reminder texts. No instances.
struct GameValues {
    static constexpr float InitialPlayerSpeed = 3.0f;
    static constexpr float PlayerSpeedIncrease = 0.02f;
    static constexpr float PlayerTurnRadius = 20.0f;

    static constexpr std::string_view CurrentLevelKey = "CurrentLevel";
    static constexpr std::string_view LevelHighscoreKey = "LevelHighscre";
    // Raised by one in InitManager::Awake, so it already reads 1 during the main scene of the
    // first launch.
    static constexpr std::string_view SessionsCounterKey = "VelkarSessions";
    static constexpr std::string_view RateUsPanelShowedKey = "VelkarRateUsShowed";
    // At 0 or absent the rating panel may show from the second session on; 1 holds it back until
    // the fifth.
    static constexpr std::string_view RateUsPanelLaterKey = "VelkarRateUsLater";
    static constexpr std::string_view GemsAmountKey = "VelkarGemsAmount";
    static constexpr std::string_view SelectedBallKey = "VelkarSelectedball";
    static constexpr std::string_view OwnedBallKey = "VelkarOwnedBall";
    static constexpr std::string_view TutorialPassed = "TutorialPassed";
    // 1 sound on (also when absent); any other value sound off.
    static constexpr std::string_view SoundSettingKey = "VelkarSoundSetting";

    // Keycap digits are the digit, U+FE0F and U+20E3.
    static constexpr std::string_view LocalNotification24hTitle =
        "New High Score 1\xEF\xB8\x8F\xE2\x83\xA3" "4\xEF\xB8\x8F\xE2\x83\xA3" "7\xEF\xB8\x8F\xE2\x83\xA3"
        "5\xEF\xB8\x8F\xE2\x83\xA3\xF0\x9F\x94\xA5";
    static constexpr std::string_view LocalNotification24hMessage =
        "\xF0\x9F\x92\xA5 Can you beat it? \xF0\x9F\x92\xA5 How far can you go? \xF0\x9F\x92\xA5";
    static constexpr std::string_view LocalNotification24hCallback = "24hNotificationCallback";
    static constexpr std::string_view LocalNotification3DTitle =
        "Your reward is ready \xF0\x9F\x92\x8E\xF0\x9F\x92\x8E\xF0\x9F\x92\x8E!";
    static constexpr std::string_view LocalNotification3DMessage = "Get your it for \xF0\x9F\x86\x93 now!";
    // Serves twice: as the tag the reminder carries, and as the preference set to 1 once its 50
    // gems are paid. The 7-day tag works the same way.
    static constexpr std::string_view LocalNotification3DCallback = "FiftyGemsNotificationCallback";
    static constexpr std::string_view LocalNotification7DTitle = "Unlock new feature \xF0\x9F\x94\xA5!";
    static constexpr std::string_view LocalNotification7DMessage = "Get your it for \xF0\x9F\x86\x93 now!";
    static constexpr std::string_view LocalNotification7DCallback = "UnlockNewBallNotificationCallback";

    // Ad identifiers are settings ("ads.*" in the settings file), read when asked for.
    static std::string AdmobId();
    static std::string AdmobInterstitial();
    static std::string AdmobRewardedVideo();
    static std::string AdmobBanner();
    static std::string AdmobStaticInterstitial();
    static std::string AdmobNative();
};

} // namespace velkar
