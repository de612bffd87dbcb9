/*
 * Pins the game's constant texts and numbers, and checks the form of the ad identifiers it reads
 * from the settings. Texts are decoded from UTF-8 and compared as code points, so a lost variation
 * selector or a changed emoji shows up even where the printed text looks the same. The identifier
 * test loads the source tree's settings before it asks for any value.
 */
#include "core/GameValues.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <regex>

using velkar::GameValues;

namespace {

// Decodes UTF-8 strictly; a malformed sequence yields U+FFFD so the comparison fails visibly.
std::u32string CodePoints(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three and
        // 11110 four. A continuation byte in lead position matches none of them and gets 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Also catches a sequence cut off by the end of the text, before the loop below could read
        // past it. Only one byte is skipped, so decoding picks up again at the next valid lead
        // byte.
        if (length == 0 || i + length > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask strips the length bits: 0x1F remains for two bytes, 0x0F for three and 0x07 for
        // four. ASCII skips it, since 0x7F >> 1 would drop a data bit.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        // Each further byte adds six bits: F0 9F 94 A5 goes through 0, 0x1F and 0x7D4 to 0x1F525.
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

// Stored keys must match what earlier versions of the game wrote, and the reminder callbacks
// double as keys, so every text is pinned to the code point.
TEST(GameValues, EveryKeyAndTextHasItsExactValue) {
    // Odd spellings such as "LevelHighscre" are expected as they stand; correcting one in a key
    // would make the game look under a name that existing saves do not have.
    const struct {
        const char* name;
        std::string_view text;
        std::u32string expected;
    } cases[] = {
        {"CurrentLevelKey", GameValues::CurrentLevelKey, U"CurrentLevel"},
        {"LevelHighscoreKey", GameValues::LevelHighscoreKey, U"LevelHighscre"},
        {"SessionsCounterKey", GameValues::SessionsCounterKey, U"VelkarSessions"},
        {"RateUsPanelShowedKey", GameValues::RateUsPanelShowedKey, U"VelkarRateUsShowed"},
        {"RateUsPanelLaterKey", GameValues::RateUsPanelLaterKey, U"VelkarRateUsLater"},
        {"GemsAmountKey", GameValues::GemsAmountKey, U"VelkarGemsAmount"},
        {"SelectedBallKey", GameValues::SelectedBallKey, U"VelkarSelectedball"},
        {"OwnedBallKey", GameValues::OwnedBallKey, U"VelkarOwnedBall"},
        {"TutorialPassed", GameValues::TutorialPassed, U"TutorialPassed"},
        {"LocalNotification24hTitle", GameValues::LocalNotification24hTitle,
         U"New High Score 1\U0000FE0F\U000020E3" U"4\U0000FE0F\U000020E3" U"7\U0000FE0F\U000020E3"
         U"5\U0000FE0F\U000020E3\U0001F525"},
        {"LocalNotification24hMessage", GameValues::LocalNotification24hMessage,
         U"\U0001F4A5 Can you beat it? \U0001F4A5 How far can you go? \U0001F4A5"},
        {"LocalNotification24hCallback", GameValues::LocalNotification24hCallback, U"24hNotificationCallback"},
        {"LocalNotification3DTitle", GameValues::LocalNotification3DTitle,
         U"Your reward is ready \U0001F48E\U0001F48E\U0001F48E!"},
        {"LocalNotification3DMessage", GameValues::LocalNotification3DMessage, U"Get your it for \U0001F193 now!"},
        {"LocalNotification3DCallback", GameValues::LocalNotification3DCallback, U"FiftyGemsNotificationCallback"},
        {"LocalNotification7DTitle", GameValues::LocalNotification7DTitle, U"Unlock new feature \U0001F525!"},
        {"LocalNotification7DMessage", GameValues::LocalNotification7DMessage, U"Get your it for \U0001F193 now!"},
        {"LocalNotification7DCallback", GameValues::LocalNotification7DCallback,
         U"UnlockNewBallNotificationCallback"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePoints(c.text), c.expected) << c.name << ": " << c.text;

    // Exact comparison works because both sides are floats; 0.02 without the suffix would be a
    // double and differ from 0.02f.
    EXPECT_EQ(GameValues::InitialPlayerSpeed, 3.0f);
    EXPECT_EQ(GameValues::PlayerSpeedIncrease, 0.02f);
    EXPECT_EQ(GameValues::PlayerTurnRadius, 20.0f);
}

TEST(GameValues, AdIdentifiersComeFromTheSettingsInTheirForm) {
    // Loading comes before the log capture, so the final check for an empty log covers only what
    // the lookups themselves write.
    ASSERT_TRUE(engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {}));
    engine::Log::Capture log;
    EXPECT_EQ(GameValues::AdmobId(), engine::Settings::GetString("ads.appId"));
    // The app identifier has "~" between its two numbers, while the ad units below have "/", so
    // swapping one kind for the other fails the match.
    EXPECT_TRUE(std::regex_match(GameValues::AdmobId(), std::regex(R"(^[a-z-]+-[0-9]{16}~[0-9]{10}$)")));
    const std::regex unit(R"(^[a-z-]+-[0-9]{16}/[0-9]{10}$)");
    const std::string units[] = {GameValues::AdmobInterstitial(), GameValues::AdmobRewardedVideo(),
                                 GameValues::AdmobBanner(), GameValues::AdmobStaticInterstitial(),
                                 GameValues::AdmobNative()};
    for (const std::string& id : units) EXPECT_TRUE(std::regex_match(id, unit));
    EXPECT_NE(GameValues::AdmobInterstitial(), GameValues::AdmobRewardedVideo());
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
