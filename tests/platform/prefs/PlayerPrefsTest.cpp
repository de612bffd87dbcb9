/*
 * Runs the process-wide preference store against real files in a scratch folder and judges it from
 * outside, by what it reads back, what it logs and which files it leaves. A typical test writes
 * known or damaged bytes, starts a log capture, opens the store, then compares values, messages
 * and file names. Because the store is global, it must be closed before its file is replaced and
 * opened again, and the fixture closes it after each test. The main file and its ".bak" copy are
 * treated as a pair: damage or absence of one is made good from the other, while something
 * unreadable in either place must stay untouched.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <ostream>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

namespace PlayerPrefs = engine::PlayerPrefs;
namespace fs = std::filesystem;
using engine::Log::Capture;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

// The damaged copies kept aside for `path`, oldest name first.
std::vector<std::string> AsideCopies(const std::string& path) {
    std::vector<std::string> copies;
    const fs::path folder = fs::path(path).parent_path();
    // The prefix holds the full file name, so copies of the main file and of its backup are
    // counted apart: "prefs.json.corrupt-" does not match "prefs.json.bak.corrupt-...".
    const std::string prefix = fs::path(path).filename().string() + ".corrupt-";
    for (const std::string& name : velkar_test::FileNames(folder)) {
        if (name.starts_with(prefix)) copies.push_back((folder / name).string());
    }
    return copies;
}

// The highest level of the lines logged, Debug when there are none.
engine::Log::Level WorstLevel(const Capture& log) {
    // The comparison relies on the levels being declared in rising order of severity. A result of
    // Warning therefore says two things: at least one warning was logged, and nothing worse.
    engine::Log::Level worst = engine::Log::Level::Debug;
    for (const auto& line : log.Lines()) worst = std::max(worst, line.level);
    return worst;
}

// Gives each test its own folder and file path. The store itself outlives the fixture object, so
// whatever a test leaves set in it has to be undone in TearDown.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the store lets go of its
        // file while the scratch folder still exists. It also runs when a fatal assertion ended
        // the test early, before the test's own Close.
        PlayerPrefs::Close();
        // Without this the clock that stands still in the pause test would carry over into later
        // tests of the same process.
        PlayerPrefs::SetClock(nullptr);
    }

    // A store saved once with a few entries, so that a main file and its last good copy exist.
    void SaveKnownState() {
        PlayerPrefs::Open(path);
        // LogQuotesAValue searches for exactly these two values, 125 and the "secret-" text.
        // Change them in both places together, or the check for leaked values passes without
        // looking for anything real.
        PlayerPrefs::SetInt("VelkarGemsAmount", 125);
        PlayerPrefs::SetString("TimeOfFirstEntry", "secret-638412345678901234");
        // ASSERT_TRUE returns from this helper alone, not from the test that called it; the
        // caller's later expectations are what then show the missing file.
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Close();
    }

    // Looks for the stored values themselves, as whole numbers, outside the scratch folder's path.
    bool LogQuotesAValue(const Capture& log) const {
        for (const auto& line : log.Lines()) {
            // The folder's path is taken out first, because its name could contain the searched
            // digits by chance and log lines do quote the path.
            const std::string text = dir.Without(line.text);
            if (text.find("secret") != std::string::npos || text.find("638412345678901234") != std::string::npos) return true;
            // Finds 125 only as a number of its own. In "41250" the match at index 1 has a digit
            // on both sides and is passed over, and the search goes on from index 2; in "is 125;"
            // neither neighbour is a digit, so the line counts as quoting the value.
            for (auto at = text.find("125"); at != std::string::npos; at = text.find("125", at + 1)) {
                // The cast matters: isdigit is undefined for negative values, which a plain char
                // holding a UTF-8 byte can have.
                const bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
                const bool digitAfter = at + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 3]));
                if (!digitBefore && !digitAfter) return true;
            }
        }
        return false;
    }

    // Must stay declared before path, whose initializer calls it; members are initialized in order
    // of declaration.
    ScratchDir dir;
    std::string path = dir.File("prefs.json");
};

TEST_F(PlayerPrefsTest, FreshInstallationReadsDefaultsWithoutComplaint) {
    Capture log;
    PlayerPrefs::Open(path);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetString("English", "en"), "en");
    EXPECT_FALSE(PlayerPrefs::HasKey("NextDayEvent"));
    EXPECT_TRUE(log.Lines().empty());
    // Opening and reading leave no file behind, so a first start without a save is still a first
    // start next time.
    EXPECT_FALSE(fs::exists(path));

    PlayerPrefs::SetString("NextDayEvent", "aaa");
    EXPECT_TRUE(PlayerPrefs::HasKey("NextDayEvent"));
    EXPECT_EQ(PlayerPrefs::GetString("NextDayEvent"), "aaa");
}

// Setting a key under one type drops its value of the other type, and reading it as the wrong type
// gives the caller's default. HasKey looks at both types.
TEST_F(PlayerPrefsTest, KeyHoldsOneTypeAtATime) {
    PlayerPrefs::Open(path);
    PlayerPrefs::SetInt("k", 4);
    EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");
    PlayerPrefs::SetString("k", "four");
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "four");
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
}

TEST_F(PlayerPrefsTest, EntriesSurviveReopenByteForByte) {
    const std::string emoji = "New High Score 1\xEF\xB8\x8F\xE2\x83\xA3\xF0\x9F\x94\xA5 \xE0\xB8\xAA\xE4\xBD\xA0";
    // The length is given because the text has a NUL as its second byte: built from the bare
    // literal, the string would end after "a". The six bytes are a, NUL, b, a quote, a backslash
    // and a newline.
    const std::string withNul("a\0b\"\\\n", 6);
    PlayerPrefs::Open(path);
    PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
    PlayerPrefs::SetInt("zero", 0);
    PlayerPrefs::SetString("emoji", emoji);
    PlayerPrefs::SetString("nul", withNul);
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();

    Capture log;
    PlayerPrefs::Open(path);
    // The defaults passed here differ from the stored values, so a lost entry cannot pass for a
    // kept one. The same holds for "x" with the empty string below.
    EXPECT_EQ(PlayerPrefs::GetInt("min", 1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max", 1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PlayerPrefs::GetInt("zero", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetString("emoji"), emoji);
    EXPECT_EQ(PlayerPrefs::GetString("nul"), withNul);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
    EXPECT_TRUE(log.Lines().empty());
    // A person can read it: the emoji are stored as themselves, not as escapes.
    EXPECT_NE(ReadBytes(path).find(emoji), std::string::npos);
}

// Each kind of damage turns the good file's text into what is found on disk.
struct Damage {
    // Also becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the list must not capture anything.
    std::string (*make)(const std::string& good);
};
// Shown by its name in test listings and failures.
inline void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's helpers with GetParam, so both tests below run once for each kind of damage
// in the list.
class PlayerPrefsDamageTest : public PlayerPrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PlayerPrefsDamageTest, DamagedFileIsKeptAsideAndTheLastGoodCopyUsed) {
    SaveKnownState();
    const std::string bytes = GetParam().make(ReadBytes(path));
    WriteBytes(path, bytes);

    // Started after the setup, so what the first save may have logged does not count towards the
    // worst level.
    Capture log;
    PlayerPrefs::Open(path);
    EXPECT_TRUE(log.ContainsPart("Preferences file " + path + " is damaged"));
    EXPECT_TRUE(log.ContainsPart("restored from the last good copy " + path + ".bak"));
    EXPECT_FALSE(LogQuotesAValue(log));
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 125);
    EXPECT_EQ(PlayerPrefs::GetString("TimeOfFirstEntry"), "secret-638412345678901234");
    const auto copies = AsideCopies(path);
    ASSERT_EQ(copies.size(), 1u);
    // The copy has to match byte for byte: it is the player's own data, and may be all that is
    // left to recover from.
    EXPECT_EQ(ReadBytes(copies[0]), bytes);
    EXPECT_TRUE(log.Contains("The damaged file is kept as " + copies[0]));
    // Nothing of the player's was lost, so the terminal gets warnings, not errors.
    EXPECT_EQ(WorstLevel(log), engine::Log::Level::Warning);

    // The main file is good again at once, so the next start is silent.
    PlayerPrefs::Close();
    // A second capture is needed, since the first already holds the warnings about the damage.
    Capture again;
    PlayerPrefs::Open(path);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 125);
    EXPECT_TRUE(again.Lines().empty());
}

TEST_P(PlayerPrefsDamageTest, WithoutAGoodCopyTheDefaultsAreUsed) {
    SaveKnownState();
    const std::string bytes = GetParam().make(ReadBytes(path));
    WriteBytes(path, bytes);
    // Damaging the backup the same way leaves nothing to restore from. Both files must then be put
    // aside under their own names, and the level rises to Error because entries really are lost.
    WriteBytes(path + ".bak", bytes);

    Capture log;
    PlayerPrefs::Open(path);
    EXPECT_TRUE(log.ContainsPart("Preferences file " + path + " is damaged"));
    EXPECT_TRUE(log.ContainsPart("Preferences file " + path + ".bak is damaged"));
    EXPECT_TRUE(log.ContainsPart("starting from the defaults"));
    EXPECT_EQ(WorstLevel(log), engine::Log::Level::Error);
    EXPECT_FALSE(LogQuotesAValue(log));
    EXPECT_FALSE(PlayerPrefs::HasKey("VelkarGemsAmount"));
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount", 7), 7);
    ASSERT_EQ(AsideCopies(path).size(), 1u);
    EXPECT_EQ(ReadBytes(AsideCopies(path)[0]), bytes);
    ASSERT_EQ(AsideCopies(path + ".bak").size(), 1u);
    EXPECT_EQ(ReadBytes(AsideCopies(path + ".bak")[0]), bytes);

    // Starting from the defaults must not leave the store blocked: the next save has to work and
    // be readable again.
    PlayerPrefs::SetInt("VelkarGemsAmount", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 3);
}

// The kinds run from broken text to sound JSON with the wrong content, such as an unknown format
// or a version of 2, and all must be handled alike. "lastByteLost" cuts at the final closing
// brace, leaving the outer object open. "binary" states its length of 14 because it begins with a
// NUL; without it the string would be empty and repeat the "empty" kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayerPrefsDamageTest,
    ::testing::Values(
        Damage{"truncatedHalf", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        Damage{"lastByteLost", [](const std::string& good) { return good.substr(0, good.rfind('}')); }},
        Damage{"empty", [](const std::string&) { return std::string(); }},
        Damage{"binary", [](const std::string&) { return std::string("\x00\xff\x13garbage\x89PNG", 14); }},
        Damage{"invalidUtf8", [](const std::string&) {
                   // Only the encoding is wrong here: 0xC3 opens a two-byte sequence, but 0x28 is
                   // not a continuation byte. The quote and braces after it close the JSON
                   // properly, so a check of structure alone would let it through.
                   return std::string(R"({"format":"velkar-prefs","version":1,"strings":{"a":")") + "\xC3\x28\"}}";
               }},
        Damage{"foreign", [](const std::string&) { return std::string(R"({"window":{"width":540}})"); }},
        Damage{"otherFormat",
               [](const std::string&) { return std::string(R"({"format":"other-prefs","version":1,"ints":{}})"); }},
        Damage{"newerVersion",
               [](const std::string&) { return std::string(R"({"format":"velkar-prefs","version":2,"ints":{}})"); }},
        Damage{"sectionNotObject",
               [](const std::string&) { return std::string(R"({"format":"velkar-prefs","version":1,"ints":[1]})"); }},
        Damage{"notAnObject", [](const std::string&) { return std::string(R"(["velkar-prefs"])"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerPrefsTest, MissingMainFileWithACopyUsesTheCopy) {
    SaveKnownState();
    fs::remove(path);
    Capture log;
    PlayerPrefs::Open(path);
    EXPECT_TRUE(log.ContainsPart("Preferences file " + path + " is missing; using the last good copy"));
    EXPECT_EQ(WorstLevel(log), engine::Log::Level::Warning);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 125);
    // Nothing has called Save since the removal, so it is opening that puts the main file back.
    EXPECT_TRUE(fs::exists(path));
}

// Damage found within a second of the last damage still gets a copy of its own.
TEST_F(PlayerPrefsTest, EveryDamagedFileKeepsACopyOfItsOwn) {
    SaveKnownState();
    const std::vector<std::string> damages{"first damage", "second damage", "third damage"};
    // Each opening restores the main file from the backup, and the next round damages it again.
    // Reading 125 every time shows that damaged bytes never reach the backup.
    for (const std::string& bytes : damages) {
        WriteBytes(path, bytes);
        PlayerPrefs::Open(path);
        EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 125);
        PlayerPrefs::Close();
    }
    std::vector<std::string> kept;
    for (const std::string& copy : AsideCopies(path)) kept.push_back(ReadBytes(copy));
    // Sorted by content, so the test does not depend on how copies made within the same second are
    // named.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
}

TEST_F(PlayerPrefsTest, EntriesOfAnotherTypeAreConvertedWhereExactAndOtherwiseKeptAsTheyStand) {
    // Written as raw text because the setters could not produce these entries. The limits are
    // tested from both sides: -2147483648 still fits in 32 bits, while -2147483649 and 2147483648
    // each miss by one.
    WriteBytes(path, R"({"format":"velkar-prefs","version":1,
        "ints":{"good":5,"negative":-2147483648,"gemsAsText":"48213","levelAsFraction":7.0,"negativeText":"-12",
                "tooBig":2147483648,"tooSmall":-2147483649,"fraction":1.625,"flag":true,"spacedText":" 5",
                "plusText":"+5","wordText":"sparkle gems","nested":{"a":[1,2]}},
        "strings":{"name":"ok","number":3,"good":"clashing"}})");
    Capture log;
    PlayerPrefs::Open(path);
    const std::pair<const char*, int32_t> converted[] = {{"good", 5},          {"negative", INT32_MIN},
                                                         {"gemsAsText", 48213},  {"levelAsFraction", 7},
                                                         {"negativeText", -12}};
    for (const auto& [key, value] : converted) EXPECT_EQ(PlayerPrefs::GetInt(key, 99), value) << key;
    EXPECT_TRUE(log.ContainsPart("entry \"gemsAsText\" is an integer written as text; read as an integer"));
    EXPECT_TRUE(log.ContainsPart("entry \"levelAsFraction\" is a whole number written with a fraction"));
    EXPECT_EQ(PlayerPrefs::GetString("name"), "ok");

    const char* keptInts[] = {"tooBig", "tooSmall", "fraction", "flag", "spacedText", "plusText", "wordText", "nested"};
    // An entry that cannot be converted is present but unreadable: the caller gets its default of
    // 99, yet HasKey says true, and the entry waits to be written back.
    for (const char* key : keptInts) {
        EXPECT_EQ(PlayerPrefs::GetInt(key, 99), 99) << key;
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_TRUE(log.ContainsPart("entry \"" + std::string(key) + "\" is not a 32-bit integer; kept")) << key;
    }
    EXPECT_EQ(PlayerPrefs::GetString("number", "none"), "none");
    EXPECT_TRUE(log.ContainsPart("entry \"number\" is not a string; kept"));
    EXPECT_TRUE(log.ContainsPart("entry \"good\" is both an integer and a string"));
    // Messages may name a key but not its value.
    for (const auto& line : log.Lines()) {
        for (const char* value : {"48213", "2147483648", "1.625", "sparkle", "clashing"}) {
            EXPECT_EQ(dir.Without(line.text).find(value), std::string::npos) << line.text;
        }
    }
    // Entries of the wrong type do not make the file damaged, so nothing is put aside.
    EXPECT_TRUE(AsideCopies(path).empty());

    // Saving writes the unreadable entries back as they were; setting a key replaces its old entry.
    PlayerPrefs::SetInt("flag", 1);
    PlayerPrefs::SetInt("good", 6);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    // Parsed rather than compared as text, so layout and key order do not matter. Converted
    // entries come back in their proper type, as with "gemsAsText", which was text and is now the
    // number 48213.
    const nlohmann::json saved = nlohmann::json::parse(ReadBytes(path));
    EXPECT_EQ(saved["ints"]["tooBig"], 2147483648LL);
    EXPECT_EQ(saved["ints"]["fraction"], 1.625);
    EXPECT_EQ(saved["ints"]["wordText"], "sparkle gems");
    EXPECT_EQ(saved["ints"]["nested"], nlohmann::json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(saved["ints"]["gemsAsText"], 48213);
    EXPECT_EQ(saved["ints"]["flag"], 1);
    EXPECT_EQ(saved["ints"]["good"], 6);
    EXPECT_EQ(saved["strings"]["number"], 3);
    // Setting the integer settles the clash: the string of the same name goes from the file.
    EXPECT_FALSE(saved["strings"].contains("good"));
}

TEST_F(PlayerPrefsTest, SaveAlwaysLeavesTheCurrentEntriesOnDisk) {
    PlayerPrefs::Open(path);
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    fs::remove(path);
    ASSERT_TRUE(PlayerPrefs::Save());  // nothing changed, but the file must come back
    PlayerPrefs::Close();
    PlayerPrefs::Open(path);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PlayerPrefsTest, FailedSaveIsLoggedAndReturnsFalse) {
    // A plain file stands where the parent folder should be, so no file can be created below it.
    // The store must still open and work from memory, and keep the entry after the failed save.
    WriteBytes(dir.File("blocker"), "a file where a folder should be");
    const std::string unreachable = dir.File("blocker") + "/prefs.json";
    Capture log;
    PlayerPrefs::Open(unreachable);
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.ContainsPart("Could not save the preferences to " + unreachable));
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);

    PlayerPrefs::Close();
    // With the store closed, Save fails for another reason and must say so in its own message.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.ContainsPart("no preferences file is open"));
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsReportedAndSavedAsReplacement) {
    Capture log;
    PlayerPrefs::Open(path);
    // 0xC3 needs a continuation byte after it and "(" is not one. The bad byte is reported when
    // set but does not stop the save: it alone turns into the three bytes of U+FFFD, so four bytes
    // go in and six come back.
    PlayerPrefs::SetString("broken", std::string("a\xC3(b"));
    EXPECT_TRUE(log.ContainsPart("the string for key \"broken\" is not valid UTF-8"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path);
    EXPECT_EQ(PlayerPrefs::GetString("broken"), "a\xEF\xBF\xBD(b");
}

TEST_F(PlayerPrefsTest, AttachedEngineSavesOnPauseAndOnQuit) {
    // A clock that stands still: no save falls due by time, only the pause and the quit save.
    PlayerPrefs::SetClock([] { return 0.0; });
    engine::Engine engine;
    PlayerPrefs::Open(path);
    PlayerPrefs::AttachTo(engine);
    // Searches the raw file for the key in quotes. Each key is new when set, so finding it proves
    // that a write has happened since; the test never calls Save itself.
    auto onDisk = [this](std::string_view key) {
        return ReadBytes(path).find("\"" + std::string(key) + "\"") != std::string::npos;
    };

    PlayerPrefs::SetInt("beforePause", 1);
    engine.NotifyPause(true);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(onDisk("beforePause"));

    PlayerPrefs::SetInt("whilePaused", 1);
    engine.NotifyPause(false);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(onDisk("whilePaused"));  // resuming is no reason to write

    engine.RunQuitListeners();
    EXPECT_TRUE(onDisk("whilePaused"));
}

} // namespace

namespace {

// Something that is there but cannot be read stands where the file or its copy should be: it is
// never replaced, and what can still be saved is.
TEST_F(PlayerPrefsTest, WhatCannotBeReadIsNeverSavedOver) {
    // Each row says which file is blocked, what is read after opening and whether saving may
    // succeed. Saving works only where the main file itself could be read. With the main file
    // missing and its copy unreadable, saving is refused although the path is free, since the copy
    // may still hold the player's entries.
    const struct {
        const char* name;
        bool mainInTheWay;
        bool copyInTheWay;
        int32_t gemsRead;
        bool saved;
    } cases[] = {
        {"the file", true, false, 125, false},
        {"the copy", false, true, 125, true},
        {"the copy of a missing file", false, true, 0, false},
        {"both", true, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports are kept outside the store and would otherwise carry over from the previous row,
        // making the check for an empty list fail.
        engine::UnreadableFiles::Reset();
        SaveKnownState();
        const std::string backup = path + ".bak";
        // The row is picked by its label, so renaming it in the table means changing it here too.
        if (std::string(c.name) == "the copy of a missing file") fs::remove(path);
        // A folder in the file's place reads as a file that cannot be read.
        for (const auto& [inTheWay, file] : {std::pair{c.mainInTheWay, path}, std::pair{c.copyInTheWay, backup}}) {
            if (!inTheWay) continue;
            fs::remove(file);
            // The inner folder makes the obstacle non-empty, so a file cannot be renamed over it,
            // and finding it later shows the obstacle was left alone.
            fs::create_directories(file + "/kept");
        }
        // Empty text stands for both a missing file and a folder. Compared again after a refused
        // save, it also shows that no new file has appeared at the path.
        const std::string mainBefore = fs::is_regular_file(path) ? ReadBytes(path) : "";
        Capture log;
        PlayerPrefs::Open(path);
        EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), c.gemsRead);
        PlayerPrefs::SetInt("VelkarGemsAmount", 500);
        EXPECT_EQ(PlayerPrefs::Save(), c.saved);
        EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 500) << "kept in memory";
        for (const auto& [inTheWay, file] : {std::pair{c.mainInTheWay, path}, std::pair{c.copyInTheWay, backup}}) {
            if (inTheWay) {
                EXPECT_TRUE(fs::is_directory(file + "/kept")) << file;
            }
        }
        if (c.saved) {
            // The file held 125 and now holds 500, so equal bytes would mean the save claimed
            // success without writing.
            EXPECT_NE(ReadBytes(path), mainBefore);
            EXPECT_TRUE(log.ContainsPart("The last good copy of the preferences " + backup + " cannot be read"));
            EXPECT_TRUE(engine::UnreadableFiles::Reported().empty()) << "progress is saved: nothing to tell";
        } else {
            EXPECT_EQ(fs::is_regular_file(path) ? ReadBytes(path) : "", mainBefore);
            EXPECT_FALSE(engine::UnreadableFiles::Reported().empty());
            EXPECT_TRUE(log.ContainsPart("cannot be read (it is not a regular file); it is left as it is"));
        }
        EXPECT_TRUE(AsideCopies(path).empty() && AsideCopies(backup).empty()) << "nothing moved aside";
        // Closed before the files go, and both paths cleared whole, folders included, so that the
        // next row's SaveKnownState starts from nothing.
        PlayerPrefs::Close();
        fs::remove_all(path);
        fs::remove_all(backup);
    }
    engine::UnreadableFiles::Reset();
}

} // namespace
