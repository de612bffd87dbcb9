/*
 * Checks which folders the program picks for its data, state, configuration and assets, from an
 * explicit root, from environment variables or from the place of the executable. The paths are
 * state shared by the whole process, so a test first sets the variables through the guard, then
 * calls Init where it needs to, and then compares the results with paths inside its scratch
 * folder. The fixture undoes both on the way out: it points the paths at a fresh root and lets the
 * guard restore the variables.
 */
#include "platform/device/AppPaths.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

namespace AppPaths = engine::AppPaths;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    void Set(const char* name, const std::optional<std::string>& value) {
        // Only the first Set of a name records the old value. VELKAR_ASSETS is set three times in
        // one test, and the value to restore is the one from before the first.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class AppPathsTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so dir still exists for Init. After it env
    // goes first and dir last, the reverse of their declaration.
    ~AppPathsTest() override { AppPaths::Init(dir.File("after")); }
    velkar_test::ScratchDir dir;
    EnvironmentGuard env;
};

TEST_F(AppPathsTest, DataDirFlagPutsEverythingUnderOneFolder) {
    env.Set("XDG_DATA_HOME", dir.File("xdg-data"));
    AppPaths::Init(dir.File("root"));
    EXPECT_EQ(AppPaths::DataDir(), dir.File("root/data"));
    EXPECT_EQ(AppPaths::StateDir(), dir.File("root/state"));
    EXPECT_EQ(AppPaths::ConfigDir(), dir.File("root/config"));
    EXPECT_EQ(AppPaths::PrefsFile(), dir.File("root/data/prefs.json"));
    EXPECT_EQ(AppPaths::LogFile(), dir.File("root/state/velkar.log"));
    for (const char* sub : {"root/data", "root/state", "root/config"}) EXPECT_TRUE(fs::is_directory(dir.File(sub)));
    EXPECT_FALSE(fs::exists(dir.File("xdg-data")));
}

TEST_F(AppPathsTest, XdgVariablesAndTheirHomeFallbacks) {
    env.Set("HOME", dir.File("home"));
    env.Set("XDG_DATA_HOME", dir.File("d"));
    env.Set("XDG_STATE_HOME", std::nullopt);
    env.Set("XDG_CONFIG_HOME", "relative/config");  // relative values are to be ignored
    AppPaths::Init(std::nullopt);
    EXPECT_EQ(AppPaths::DataDir(), dir.File("d/velkar"));
    EXPECT_EQ(AppPaths::StateDir(), dir.File("home/.local/state/velkar"));
    EXPECT_EQ(AppPaths::ConfigDir(), dir.File("home/.config/velkar"));
    EXPECT_TRUE(fs::is_directory(dir.File("home/.config/velkar")));
    EXPECT_FALSE(fs::exists("relative"));
}

// The data is found from the executable (here the test binary, whose build folder links to the
// game's assets) or from the environment, never from the source path of the build.
TEST_F(AppPathsTest, AssetsFolderFromTheEnvironmentElseBesideTheExecutable) {
    fs::create_directories(dir.File("shipped"));
    std::ofstream(dir.File("shipped/settings.json")) << "{}";
    env.Set("VELKAR_ASSETS", dir.File("shipped"));
    EXPECT_EQ(AppPaths::AssetsDir(), dir.File("shipped"));
    // A folder named by the environment is the sole candidate; the places beside the executable
    // are not added behind it.
    EXPECT_EQ(AppPaths::AssetCandidates(), std::vector<std::string>{dir.File("shipped")});

    // A folder named by the environment but without the game's data is no data folder at all.
    env.Set("VELKAR_ASSETS", dir.File("empty"));
    EXPECT_EQ(AppPaths::AssetsDir(), "");

    env.Set("VELKAR_ASSETS", std::nullopt);
    const std::vector<std::string> candidates = AppPaths::AssetCandidates();
    ASSERT_EQ(candidates.size(), 2u);
    // On Linux this link names the running binary. For /b/tests/run the candidates are
    // /b/tests/assets and /b/share/velkar.
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(candidates[0], (exeDir / "assets").string());
    EXPECT_EQ(candidates[1], (exeDir.parent_path() / "share" / "velkar").string());
    EXPECT_EQ(AppPaths::AssetsDir(), candidates[0]);
    // The two path strings differ, so this compares the folders they lead to, following the link.
    EXPECT_TRUE(fs::equivalent(AppPaths::AssetsDir(), VELKAR_SOURCE_ASSETS));
    EXPECT_TRUE(AppPaths::HoldsFiles(AppPaths::AssetsDir(), {"settings.json", "track/modules.json"}));
    // One missing name is enough for false, even though settings.json is there.
    EXPECT_FALSE(AppPaths::HoldsFiles(AppPaths::AssetsDir(), {"settings.json", "no/such.json"}));
}

} // namespace
