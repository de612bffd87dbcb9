/*
 * Checks the path from a locale name to a localised string. A locale is turned into an ordered
 * list of resource folders, the strings.xml files in those folders are tried in that order, and a
 * scene component returns the answer for the current locale and logs it. The asset root and the
 * environment variables are shared by the whole process, so the lookups run over a scratch root
 * that the fixture swaps in, and tests that set a locale variable hold a LocaleVariables object
 * first.
 */
#include "localisation/BrindleInternalCommunication.h"

#include "platform/device/AssetFiles.h"
#include "platform/device/StringResources.h"
#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include "support/LocaleVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace velkar {
namespace {

namespace Strings = engine::StringResources;

TEST(StringResourceFolders, GoFromTheMostSpecificLocaleToTheDefault) {
    // The encoding after the dot and the modifier after the @ are dropped and letter case is
    // normalised, so PT_br.ISO-8859-1@euro gives values-pt-rBR. A colon separates locales in order
    // of preference, and the default folder comes once, at the very end. In ja:C:ja_JP the C adds
    // nothing and values-ja is not listed a second time.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"ja_JP.UTF-8", {"values-ja-rJP", "values-ja", "values"}},
        {"ko_KR", {"values-ko-rKR", "values-ko", "values"}},
        {"vi", {"values-vi", "values"}},
        {"PT_br.ISO-8859-1@euro", {"values-pt-rBR", "values-pt", "values"}},
        {"de_DE@euro", {"values-de-rDE", "values-de", "values"}},
        {"fil_PH", {"values-fil-rPH", "values-fil", "values"}},
        {"sr_RS_latin", {"values-sr", "values"}},
        {"C", {"values"}},
        {"POSIX", {"values"}},
        {"C.UTF-8", {"values"}},
        {"", {"values"}},
        {"../../etc", {"values"}},
        {"j4_JP", {"values"}},
        {"vi:ko_KR.UTF-8", {"values-vi", "values-ko-rKR", "values-ko", "values"}},
        {"ja:C:ja_JP", {"values-ja", "values-ja-rJP", "values"}}};
    for (const auto& [locale, folders] : cases) EXPECT_EQ(Strings::FoldersFor(locale), folders) << locale;
}

using velkar_test::LocaleVariables;

TEST(StringResourceFolders, TheDesktopLocalesAreLanguageThenLcAllThenLcMessagesThenLang) {
    LocaleVariables variables;
    // The answer must start out empty, or the locale of the machine running the test would leak
    // into the steps below. Each step then adds a stronger variable and leaves the weaker ones
    // set, which is what proves the order.
    EXPECT_EQ(Strings::DesktopLocale(), "");
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(Strings::DesktopLocale(), "ko_KR.UTF-8");
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Strings::DesktopLocale(), "ja_JP.UTF-8");
    ::setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(Strings::DesktopLocale(), "ja_JP.UTF-8");
    ::setenv("LC_ALL", "vi_VN", 1);
    EXPECT_EQ(Strings::DesktopLocale(), "vi_VN");
    ::setenv("LANGUAGE", "ko:ja", 1);
    // LANGUAGE goes in front of the other answer and does not replace it: ko:ja joined to the
    // vi_VN from LC_ALL gives a list that FoldersFor can split at the colons.
    EXPECT_EQ(Strings::DesktopLocale(), "ko:ja:vi_VN");
}

class Resources : public ::testing::Test {
protected:
    Resources() : previousRoot(engine::Assets::Root()) {
        engine::Assets::SetRoot(dir.Path().string());
        Write("values", "<resources><string name=\"language\">English</string><string name=\"only\">default</string></resources>");
        Write("values-ko", "<resources><string name=\"language\">Korean</string></resources>");
        // This file exists but lacks the key language, so a ko_KP lookup has to move on to
        // values-ko.
        Write("values-ko-rKP", "<resources><string name=\"other\">x</string></resources>");
        Write("values-xx", "<resources><string name=\"language\"></string></resources>");
        Write("values-zz", "<resources><string name=\"language\">Unclosed</resources>");
    }
    // The body runs before the members are destroyed, so the shared root stops pointing into dir
    // while dir still exists.
    ~Resources() override { engine::Assets::SetRoot(previousRoot); }
    void Write(const std::string& folder, const std::string& text) {
        const auto path = dir.Path() / "android" / "res" / folder;
        std::filesystem::create_directories(path);
        velkar_test::WriteBytes((path / "strings.xml").string(), text);
    }
    velkar_test::ScratchDir dir;
    std::string previousRoot;
};

TEST_F(Resources, AnswersFromTheLocalesFolderThenItsFallbacks) {
    EXPECT_EQ(Strings::GetStringValueByKey("language", "ko_KR.UTF-8"), "Korean");
    EXPECT_EQ(Strings::GetStringValueByKey("language", "ko_KP"), "Korean");  // not in the region's own file
    EXPECT_EQ(Strings::GetStringValueByKey("language", "fr_FR"), "English");
    // An empty string in a file is a found answer, so the lookup stops there and does not go on to
    // the English default.
    EXPECT_EQ(Strings::GetStringValueByKey("language", "xx"), "");
    EXPECT_EQ(Strings::GetStringValueByKey("only", "ko"), "default");
    // There is no French folder, so the search goes on to the Korean ones before it may use the
    // default folder.
    EXPECT_EQ(Strings::GetStringValueByKey("language", "fr:ko_KR"), "Korean");
    EXPECT_EQ(Strings::GetStringValueByKey("missing", "ko"), std::nullopt);
    engine::Log::Capture log;
    EXPECT_EQ(Strings::GetStringValueByKey("language", "zz"), "English");
    EXPECT_TRUE(log.ContainsPart("String resources android/res/values-zz/strings.xml passed over: it is not XML"));
    // The same key was answered in Korean above, so nullopt here also shows that answers are not
    // kept once the files are gone.
    std::filesystem::remove_all(dir.Path() / "android");
    EXPECT_EQ(Strings::GetStringValueByKey("language", "ko"), std::nullopt);
}

TEST_F(Resources, TheBridgeLogsItsAnswerAndOutlivesTheScene) {
    LocaleVariables variables;
    engine::Engine engine;
    // Scene 0 creates the component and scene 1 creates nothing, so an instance that is still set
    // after the second load must have outlived its own scene.
    engine.RegisterScene(0, "Boot", [](engine::Engine& e) {
        e.CreateObject("Bridge")->AddComponent<BrindleInternalCommunication>();
    });
    engine.RegisterScene(1, "Main", [](engine::Engine&) {});
    engine.LoadScene(0);
    engine.Step(1.0f / 60.0f);
    // This has to be a fatal check because the lines below dereference the instance.
    ASSERT_TRUE(BrindleInternalCommunication::instance);
    // The component takes no locale argument, so each case picks its locale through LANG. German
    // has no folder and gets the default text.
    const std::vector<std::tuple<const char*, std::optional<std::string>, const char*>> cases = {
        {"ko_KR.UTF-8", "Korean", "valueToReturn: Korean"},
        {"de_DE.UTF-8", "English", "valueToReturn: English"},
        {"xx", "", "valueToReturn: "}};
    for (const auto& [locale, answer, line] : cases) {
        ::setenv("LANG", locale, 1);
        engine::Log::Capture log;
        EXPECT_EQ(BrindleInternalCommunication::instance->ReturnStringValueFromResources("language"), answer) << locale;
        EXPECT_TRUE(log.Contains(line)) << locale;
    }
    engine::Log::Capture log;
    EXPECT_EQ(BrindleInternalCommunication::instance->ReturnStringValueFromResources("nothing"), std::nullopt);
    // A missing key is logged as the word null, while the empty string found for xx leaves nothing
    // after the colon.
    EXPECT_TRUE(log.Contains("valueToReturn: null"));

    engine.LoadScene(1);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(BrindleInternalCommunication::instance);
}

} // namespace
} // namespace velkar
