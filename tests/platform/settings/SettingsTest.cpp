/*
 * Loads a shipped settings file and an optional user file over it, then checks which value wins
 * for a key and what the log says about the rest. The loaded settings belong to the whole process,
 * so each test calls Load before it reads, and the fixture puts the game's own back afterwards.
 * Fixture tests work on small files in a scratch folder; a table of user files covers the
 * overrides, and the last test loads the real file. Log lines may name keys but not quote values.
 */
#include "platform/settings/Settings.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

namespace Settings = engine::Settings;
using engine::Log::Capture;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

// Shipped values carry the word "secret" so that a leak into the log is easy to catch.
constexpr const char* ShippedText = R"({
  "format": "velkar-settings", "version": 1,
  "values": {
    "ads": { "appId": "pub-secret~0001", "testDevices": ["AB12", "CD34"] },
    "attribution": { "devKey": "secretKey1" },
    "store": { "host": "https://store.example.com" },
    "purchases": { "count": 5, "enabled": true }
  },
  "forms": {
    "ads.appId": { "pattern": "^pub-[a-z]+~[0-9]{4}$" },
    "ads.testDevices": { "pattern": "^[0-9A-F]{4}$", "count": 2 },
    "attribution.devKey": { "length": 10 }
  }
})";

// The shipped file exists before each test body runs; the user file does not, until a test writes
// it.
class SettingsTest : public ::testing::Test {
protected:
    // Writes without loading, so that a test can replace the file first or start its log capture
    // before or after Load.
    SettingsTest() { WriteBytes(shipped, ShippedText); }
    // The game's own settings again, as the tests that run next in this process expect them.
    ~SettingsTest() override { Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {}); }

    // Looks for two marker words: "secret" stands in shipped values, "other" in values of the user
    // files. A value with neither, such as 7 or "EF56", would go unnoticed, so new cases need one
    // of the words for this check to mean anything.
    bool LogQuotesAValue(const Capture& log) const {
        for (const auto& line : log.Lines()) {
            const std::string text = dir.Without(line.text);
            if (text.find("secret") != std::string::npos || text.find("other") != std::string::npos) return true;
        }
        return false;
    }

    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // paths are made from it.
    ScratchDir dir;
    std::string shipped = dir.File("settings.json");
    std::string user = dir.File("user.json");
};

TEST_F(SettingsTest, ShippedValuesReadByDottedKey) {
    // Starts before Load, so the empty log at the end covers loading as well as reading.
    Capture log;
    ASSERT_TRUE(Settings::Load(shipped, user));  // no user file: nothing to override, nothing to say
    EXPECT_EQ(Settings::GetString("ads.appId"), "pub-secret~0001");
    EXPECT_EQ(Settings::GetStringList("ads.testDevices"), (std::vector<std::string>{"AB12", "CD34"}));
    EXPECT_EQ(Settings::GetInt("purchases.count"), 5);
    EXPECT_TRUE(Settings::GetBool("purchases.enabled"));
    EXPECT_TRUE(Settings::Has("store.host"));
    // "store" is a group that holds "host", and only keys with a value of their own count as
    // present.
    EXPECT_FALSE(Settings::Has("store"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, ReadsOfMissingOrOtherTypedKeysAreLoggedByKey) {
    ASSERT_TRUE(Settings::Load(shipped, {}));
    // Starts after Load, so the lines come from the reads alone.
    Capture log;
    EXPECT_EQ(Settings::GetString("ads.nope"), "");
    EXPECT_TRUE(log.Contains("Setting \"ads.nope\" does not exist"));
    // The key exists but holds text. A read that cannot be answered gives the empty value of the
    // type asked for: an empty string, 0, false or an empty list.
    EXPECT_EQ(Settings::GetInt("ads.appId"), 0);
    EXPECT_TRUE(log.Contains("Setting \"ads.appId\" is not a 32-bit integer"));
    // The value is 5, and a number is not turned into true.
    EXPECT_FALSE(Settings::GetBool("purchases.count"));
    // One string is not taken as a list with one entry.
    EXPECT_TRUE(Settings::GetStringList("store.host").empty());
    EXPECT_EQ(Settings::GetString("ads"), "");
    // The failed read of "ads.appId" as a number is the likeliest leak: its line must name the key
    // without "pub-secret~0001".
    EXPECT_FALSE(LogQuotesAValue(log));
}

// One row of the table: a user file, a key to read after loading it, and what to expect. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Override {
    const char* name;
    std::string userText;
    // The key also decides how the value is read: the test picks the list or integer getter for
    // two known keys and reads the others as strings. A row with another list or integer key needs
    // a branch there.
    const char* key;
    const char* expected;  // the value read afterwards
    const char* logPart;   // empty: no line at all
};
// Shown by its name in test listings and failures.
inline void PrintTo(const Override& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, since SettingsTest already derives from ::testing::Test and
// TestWithParam would bring in that base a second time.
class SettingsOverrideTest : public SettingsTest, public ::testing::WithParamInterface<Override> {};

TEST_P(SettingsOverrideTest, UserFileOverridesOnlyWellFormedValues) {
    const Override& c = GetParam();
    WriteBytes(user, c.userText);
    Capture log;
    // Expected to succeed in every row: even a user file that is refused whole leaves the shipped
    // settings in use.
    ASSERT_TRUE(Settings::Load(shipped, user));
    const std::string key = c.key;
    // For the list only the first entry is compared. With ["EF56","other"] the second entry is
    // ill-formed, and reading "AB12" shows that the whole list was refused, not just that entry.
    // front() needs a list that is not empty, which the shipped default provides.
    const std::string value = key == "ads.testDevices" ? Settings::GetStringList(key).front()
                              : key == "purchases.count" ? std::to_string(Settings::GetInt(key))
                                                         : Settings::GetString(key);
    EXPECT_EQ(value, c.expected);
    // An accepted override must be silent, so an empty part demands an empty log. The message with
    // front() is evaluated only when the check fails, that is, when there is a line to show.
    if (std::string(c.logPart).empty()) {
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    } else {
        EXPECT_TRUE(log.ContainsPart(c.logPart));
    }
    EXPECT_FALSE(LogQuotesAValue(log));
}

// Nested(2, "7") gives [[7]]. The leaf goes in as it is, so a string must bring its own quotes.
std::string Nested(int depth, const std::string& leaf) {
    return std::string(depth, '[') + leaf + std::string(depth, ']');
}
// DeepObject(2) gives {"k0":{"k1":"other"}}. Numbered keys let the log line show how deep the
// reading went.
std::string DeepObject(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"k" + std::to_string(i) + "\":";
    return text + "\"other\"" + std::string(depth, '}');
}
// Far over the limit of 2048 characters. It is used for "store.host", which has no form in the
// shipped text, to show that the limit holds without one.
const std::string LongUrl = "https://other.example.com/" + std::string(100000, 'x');

// Some rows spoil one value, which falls back alone; others spoil the file, which is then refused
// whole. Format and version may be absent from a user file, but must fit if given. 4294967296 is
// 2^32, which would wrap to 0 in 32 bits, so 5 must stay. "otherKey" has 8 characters where 10 are
// required. DeepObject(10) under "store" is cut at the eighth name, k6, as "store" is the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsOverrideTest,
    ::testing::Values(
        Override{"wellFormed", R"({"values":{"ads":{"appId":"pub-other~0002"}}})", "ads.appId", "pub-other~0002", ""},
        Override{"flatNestingIsTheSameKey", R"({"values":{"purchases":{"count":9}}})", "purchases.count", "9", ""},
        Override{"otherValuesStay", R"({"values":{"ads":{"appId":"pub-other~0002"}}})", "attribution.devKey",
                 "secretKey1", ""},
        Override{"patternMismatch", R"({"values":{"ads":{"appId":"pub-other-0002"}}})", "ads.appId",
                 "pub-secret~0001", "User setting \"ads.appId\""},
        Override{"wrongLength", R"({"values":{"attribution":{"devKey":"otherKey"}}})", "attribution.devKey",
                 "secretKey1", "(must be 10 characters long); using the shipped default"},
        Override{"wrongType", R"({"values":{"ads":{"appId":7}}})", "ads.appId", "pub-secret~0001",
                 "(must be a string); using the shipped default"},
        Override{"listElementMismatch", R"({"values":{"ads":{"testDevices":["EF56","other"]}}})",
                 "ads.testDevices", "AB12", "User setting \"ads.testDevices\""},
        Override{"listCountMismatch", R"({"values":{"ads":{"testDevices":["EF56"]}}})", "ads.testDevices", "AB12",
                 "(must hold 2 entries)"},
        Override{"intOutOfRange", R"({"values":{"purchases":{"count":4294967296}}})", "purchases.count", "5",
                 "User setting \"purchases.count\""},
        Override{"objectForALeaf", R"({"values":{"ads":{"appId":{"x":1}}}})", "ads.appId", "pub-secret~0001",
                 "unknown setting \"ads.appId.x\" ignored"},
        Override{"unknownKey", R"({"values":{"ads":{"bannerz":"other"}}})", "ads.appId", "pub-secret~0001",
                 "unknown setting \"ads.bannerz\" ignored"},
        Override{"notJson", R"({"values":{"ads":{"appId":"pub-other~0002")", "ads.appId", "pub-secret~0001",
                 "is refused (it is not complete JSON"},
        Override{"noValuesObject", R"({"ads":{"appId":"pub-other~0002"}})", "ads.appId", "pub-secret~0001",
                 "has no \"values\" object; using the shipped settings"},
        // Long and deep values must neither crash nor reach a pattern.
        Override{"hugeTextWithoutAForm", R"({"values":{"store":{"host":")" + LongUrl + "\"}}}", "store.host",
                 "https://store.example.com", "User setting \"store.host\" in"},
        Override{"hugeTextWithAPattern",
                 R"({"values":{"ads":{"appId":"pub-)" + std::string(100000, 'a') + "~0002\"}}}", "ads.appId",
                 "pub-secret~0001", "is ill-formed (is longer than 2048 characters); using the shipped default"},
        Override{"hugeListEntry", R"({"values":{"ads":{"testDevices":["AB12",")" + LongUrl + "\"]}}}",
                 "ads.testDevices", "AB12", "(an entry is longer than 2048 characters)"},
        Override{"valueNestedPastTheFileLimit",
                 R"({"values":{"store":{"host":)" + Nested(100000, "\"other\"") + "}}}", "store.host",
                 "https://store.example.com", "is refused (it is nested deeper than 16 levels); using the shipped settings"},
        Override{"keyNestedTooDeep", R"({"values":{"store":)" + DeepObject(10) + "}}", "store.host",
                 "https://store.example.com", "setting \"store.k0.k1.k2.k3.k4.k5.k6\" is nested deeper than 8 levels; ignored"},
        Override{"otherFormat", R"({"format":"other-settings","values":{"ads":{"appId":"pub-other~0002"}}})",
                 "ads.appId", "pub-secret~0001", "is not a settings file of this game (its \"format\" is not \"velkar-settings\"); using the shipped settings"},
        Override{"newerVersion", R"({"format":"velkar-settings","version":2,"values":{"ads":{"appId":"pub-other~0002"}}})",
                 "ads.appId", "pub-secret~0001", "has version 2, newer than the 1 this game reads; using the shipped settings"},
        Override{"versionNotANumber", R"({"version":"1","values":{"ads":{"appId":"pub-other~0002"}}})",
                 "ads.appId", "pub-secret~0001", "has a \"version\" that is not a whole number from 1 up"},
        Override{"sameFormatAndVersion", R"({"format":"velkar-settings","version":1,"values":{"ads":{"appId":"pub-other~0002"}}})",
                 "ads.appId", "pub-other~0002", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no layer below the shipped file, so unlike a bad user file a bad shipped one makes Load
// fail.
TEST_F(SettingsTest, BrokenShippedFileLeavesNoSettingsButNoCrash) {
    // In turn: JSON that breaks off, no format or version, an array instead of an object, no
    // version, and a version that is too new. The shipped file must state what a user file may
    // leave out.
    for (const char* text : {"{\"format\":\"velkar-settings\",", "{\"values\":{}}", "[]",
                             "{\"format\":\"velkar-settings\",\"values\":{\"a\":\"b\"}}",
                             "{\"format\":\"velkar-settings\",\"version\":2,\"values\":{\"a\":\"b\"}}"}) {
        WriteBytes(shipped, text);
        // A new capture for each text, so a line from an earlier pass cannot satisfy this one.
        Capture log;
        EXPECT_FALSE(Settings::Load(shipped, user)) << text;
        EXPECT_TRUE(log.ContainsPart("Shipped settings file " + shipped)) << text;
        // Settings loaded earlier in the process must not show through after a failed Load.
        EXPECT_EQ(Settings::GetString("ads.appId"), "") << text;
    }
    Capture log;
    EXPECT_FALSE(Settings::Load(dir.File("absent.json"), user));
    EXPECT_TRUE(log.ContainsPart("absent.json missing; no settings are available"));
}

TEST_F(SettingsTest, ShippedValueOutsideItsFormIsReportedButKept) {
    // Three faults in one file: a value of 15 characters where the form wants 4, a pattern that is
    // not a valid regular expression, and a form for a key without a value. Each gets its own line
    // and none stops the load.
    WriteBytes(shipped, R"({"format":"velkar-settings","version":1,
        "values":{"a":{"key":"secret-too-long"},"b":"x"},
        "forms":{"a.key":{"length":4},"b":{"pattern":"(["},"missing":{"length":1}}})");
    Capture log;
    ASSERT_TRUE(Settings::Load(shipped, {}));
    EXPECT_TRUE(log.ContainsPart("Shipped setting \"a.key\" must be 4 characters long"));
    EXPECT_TRUE(log.ContainsPart("the form of setting \"b\" is ill-formed"));
    EXPECT_TRUE(log.ContainsPart("a form is declared for the unknown setting \"missing\""));
    // Kept although it breaks its form, as there is no other default to fall back to.
    EXPECT_EQ(Settings::GetString("a.key"), "secret-too-long");
    EXPECT_FALSE(LogQuotesAValue(log));
}

// The file that ships with the game: every identifier is present and has its declared form.
TEST(InstalledSettings, ShippedFileLoadsCleanlyWithEveryServiceIdentifier) {
    // The same file, without a user file, that the fixture's destructor loads, so this test leaves
    // the process with the settings others expect.
    const std::string shipped = std::string(VELKAR_SOURCE_ASSETS) + "/settings.json";
    Capture log;
    ASSERT_TRUE(Settings::Load(shipped, {}));
    // A value outside its form would be logged here, so silence means that the declared forms
    // hold.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    for (const char* key : {"ads.appId", "ads.interstitial", "ads.rewardedVideo", "ads.banner",
                            "ads.staticInterstitial", "ads.native", "adMonitoring.appKey", "usageAnalytics.apiKey",
                            "installAttribution.apiKey", "attribution.devKey", "store.host", "store.developerId",
                            "store.packageId", "store.feedbackUrl", "gamesService.ids.leaderboard_highscore"}) {
        EXPECT_FALSE(Settings::GetString(key).empty()) << key;
    }
    // These counts follow the shipped file and change with its lists.
    EXPECT_EQ(Settings::GetStringList("ads.testDevices").size(), 3u);
    EXPECT_EQ(Settings::GetStringList("purchases.productIds").size(), 5u);
    // Checked again after the reads, since a missing or wrongly typed key would have added a line.
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
