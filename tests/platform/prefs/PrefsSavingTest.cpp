#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/PlatformTexts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace PlayerPrefs = engine::PlayerPrefs;
namespace fs = std::filesystem;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

std::size_t LinesStartingWith(const engine::Log::Capture& log, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& line : log.Lines()) n += line.text.starts_with(prefix) ? 1 : 0;
    return n;
}

double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

// A store attached to an engine whose saves are spaced by a clock the test moves.
class AttachedStore : public ::testing::Test {
protected:
    AttachedStore() {
        fakeNow = 1000.0;
        PlayerPrefs::SetClock(FakeClock);
        engine::Toast::Clear();
        // The toast is checked in English; a scene built earlier in this process may have handed
        // over the texts of another language.
        engine::PlatformTexts::Reset();
    }
    ~AttachedStore() override {
        PlayerPrefs::Close();
        PlayerPrefs::SetClock(nullptr);
        engine::Toast::Clear();
    }
    void Open(const std::string& file) {
        PlayerPrefs::Open(file);
        PlayerPrefs::AttachTo(engine);
    }
    void FrameAt(double now) {
        fakeNow = now;
        engine.Step(1.0f / 60.0f);
    }
    bool OnDisk(const std::string& file, std::string_view key) const {
        return ReadBytes(file).find("\"" + std::string(key) + "\"") != std::string::npos;
    }

    engine::Engine engine;
    ScratchDir dir;
    std::string path = dir.File("prefs.json");
};

TEST_F(AttachedStore, AChangeIsSavedByTheNextFrameAndABurstOfChangesWaitsForTheInterval) {
    Open(path);
    FrameAt(1000.0);
    EXPECT_FALSE(fs::exists(path)) << "nothing changed, nothing to save";

    PlayerPrefs::SetInt("VelkarGemsAmount", 1);
    FrameAt(1000.01);
    EXPECT_TRUE(OnDisk(path, "VelkarGemsAmount"));
    EXPECT_TRUE(OnDisk(path + ".bak", "VelkarGemsAmount"));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    PlayerPrefs::SetInt("CurrentLevel", 2);
    FrameAt(1000.01 + PlayerPrefs::SaveInterval * 0.5);
    EXPECT_FALSE(OnDisk(path, "CurrentLevel")) << "a second save within the interval";
    PlayerPrefs::SetInt("VelkarLocalHighscore", 300);
    FrameAt(1000.01 + PlayerPrefs::SaveInterval * 0.9);
    EXPECT_FALSE(OnDisk(path, "VelkarLocalHighscore"));
    FrameAt(1000.01 + PlayerPrefs::SaveInterval);
    EXPECT_TRUE(OnDisk(path, "CurrentLevel"));
    EXPECT_TRUE(OnDisk(path, "VelkarLocalHighscore"));

    // Writing a value an entry already holds is no change.
    fs::remove(path);
    PlayerPrefs::SetInt("CurrentLevel", 2);
    FrameAt(2000.0);
    EXPECT_FALSE(fs::exists(path));
}

// A suspended game runs no frames, and a phone may end it without a word: the pause saves, and so
// does each change made while suspended (a delivery from the store), spaced as in play.
TEST_F(AttachedStore, ThePauseSavesAndSoDoesAChangeWhileSuspended) {
    Open(path);
    PlayerPrefs::SetInt("beforePause", 1);
    engine.NotifyPause(true);
    FrameAt(1000.0);
    EXPECT_TRUE(OnDisk(path, "beforePause"));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    fakeNow = 1000.0 + PlayerPrefs::SaveInterval * 0.5;
    PlayerPrefs::SetInt("deliveredEarly", 1);
    EXPECT_FALSE(OnDisk(path, "deliveredEarly")) << "within the interval of the pause's save";
    fakeNow = 1001.0;
    PlayerPrefs::SetInt("deliveredLater", 1);
    EXPECT_TRUE(OnDisk(path, "deliveredEarly"));
    EXPECT_TRUE(OnDisk(path, "deliveredLater"));

    engine.NotifyPause(false);
    FrameAt(1002.0);
    PlayerPrefs::SetInt("afterResume", 1);
    EXPECT_FALSE(OnDisk(path, "afterResume")) << "in play the frame saves, not the write";
    FrameAt(1003.0);
    EXPECT_TRUE(OnDisk(path, "afterResume"));
}

// The folder cannot be written: a file stands where it should be (running as root makes
// permissions no obstacle, so this is the refusal every user meets alike).
TEST_F(AttachedStore, ARefusedSaveTellsThePlayerOnceKeepsTheEntriesAndTriesAgainAtTheNextChange) {
    const std::string folder = dir.File("data");
    const std::string file = folder + "/prefs.json";
    WriteBytes(folder, "a file where the data folder should be");
    Open(file);
    engine::Log::Capture log;

    PlayerPrefs::SetInt("VelkarGemsAmount", 10);
    FrameAt(1000.0);
    EXPECT_EQ(engine::Toast::Current(engine.RealTime()), "Progress cannot be saved: the data folder is read-only or full");
    EXPECT_EQ(LinesStartingWith(log, "Could not save the preferences to " + file + ": "), 1u);
    engine::Toast::Clear();

    PlayerPrefs::SetInt("VelkarGemsAmount", 11);
    FrameAt(1001.0);
    EXPECT_EQ(LinesStartingWith(log, "Could not save the preferences"), 1u) << "the same refusal is logged once";
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_EQ(engine::Toast::Current(engine.RealTime()), "") << "told once";
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 11);

    // The folder becomes writable; nothing is tried until the next save point.
    fs::remove(folder);
    fs::create_directories(folder);
    FrameAt(1002.0);
    FrameAt(1003.0);
    EXPECT_FALSE(fs::exists(file));
    PlayerPrefs::SetInt("VelkarGemsAmount", 12);
    FrameAt(1004.0);
    EXPECT_TRUE(OnDisk(file, "VelkarGemsAmount"));
    EXPECT_TRUE(log.Contains("Preferences saved again to " + file));

    // A later refusal is a new problem and is told again.
    fs::remove_all(folder);
    WriteBytes(folder, "in the way again");
    PlayerPrefs::SetInt("VelkarGemsAmount", 13);
    FrameAt(1005.0);
    EXPECT_NE(engine::Toast::Current(engine.RealTime()), "");
    fs::remove(folder);
    fs::create_directories(folder);
    engine.RunQuitListeners();
    EXPECT_NE(ReadBytes(file).find("13"), std::string::npos) << "quit is a save point";
}

} // namespace
