#include "platform/render/SdlSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The video subsystem starts with an empty table of compose sequences, which saves X11 parsing the
// locale's whole table; what a browser or a notification started later sees must be the
// environment as the player left it. (Each test runs in a process of its own under ctest, where
// video is started here for the first time.)
TEST(SdlSystem, StartingVideoLeavesNoComposeSettingBehind) {
    unsetenv("XCOMPOSEFILE");
    ASSERT_TRUE(engine::SdlSystem::Require(engine::SdlSystem::Video));
    EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
}

TEST(SdlSystem, StartingVideoKeepsThePlayersComposeFile) {
    setenv("XCOMPOSEFILE", "/home/player/.XCompose", 1);
    ASSERT_TRUE(engine::SdlSystem::Require(engine::SdlSystem::Video));
    const char* kept = std::getenv("XCOMPOSEFILE");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept), "/home/player/.XCompose");
    unsetenv("XCOMPOSEFILE");
}
