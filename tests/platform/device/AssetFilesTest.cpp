/*
 * Checks that asset reads stay below a root folder, and that a refused or failed read returns no
 * value and logs a line. The fixture builds a temporary tree with one file inside the root and one
 * beside it, then points the root there. The root is shared by the whole process, so whoever
 * changes it must put the former value back.
 */
#include "platform/device/AssetFiles.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AssetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("velkar-assets-" + std::to_string(::getpid()));
        fs::create_directories(base / "assets" / "track");
        Write(base / "assets" / "track" / "a.json", "{\"a\": 1}");
        // Sits one level above the root and really exists, so a path that escapes would find it
        // and the read would succeed.
        Write(base / "secret.txt", "outside");
        previousRoot = engine::Assets::Root();
        engine::Assets::SetRoot((base / "assets").string());
    }
    void TearDown() override {
        // Restored before the folder is deleted, so the root does not end up naming a folder that
        // is gone.
        engine::Assets::SetRoot(previousRoot);
        fs::remove_all(base);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the text
    // is on file before any read.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path base;
    std::string previousRoot;
};

} // namespace

TEST_F(AssetFiles, ReadsAFileUnderTheRoot) {
    EXPECT_EQ(engine::Assets::ReadText("track/a.json"), "{\"a\": 1}");
    EXPECT_EQ(engine::Assets::ReadText("./track/a.json"), "{\"a\": 1}");
    Write(base / "assets" / "empty.txt", "");
    // An empty file is a successful read that holds an empty string, distinct from the missing
    // value of a failure.
    EXPECT_EQ(engine::Assets::ReadText("empty.txt"), "");
}

TEST_F(AssetFiles, RefusesPathsThatLeaveTheRoot) {
    // Covers a direct climb, a climb hidden behind a valid folder, absolute paths and an empty
    // path. The second one enters track, then goes up twice, ending beside the root.
    const std::vector<std::string> paths{"../secret.txt", "track/../../secret.txt", (base / "secret.txt").string(),
                                         "/etc/hostname", ""};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // A new capture for each path, so a line logged for an earlier path cannot satisfy the
        // check for this one.
        engine::Log::Capture capture;
        EXPECT_FALSE(engine::Assets::ReadText(path).has_value());
        EXPECT_TRUE(capture.ContainsPart("Asset path refused")) << "refusal is logged";
    }
}

TEST_F(AssetFiles, MissingFileOrFolderIsAnErrorLineNotACrash) {
    const std::pair<std::string, std::string> cases[] = {
        {"track/missing.json", "Asset file not found: " + (base / "assets" / "track/missing.json").string()},
        {"track", "Asset file could not be read: " + (base / "assets" / "track").string() +
                      " (it is not a regular file)"},
    };
    for (const auto& [path, line] : cases) {
        SCOPED_TRACE(path);
        engine::Log::Capture capture;
        EXPECT_FALSE(engine::Assets::ReadText(path).has_value());
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].level, engine::Log::Level::Error);
        EXPECT_EQ(capture.Lines()[0].text, line);
    }
}

TEST_F(AssetFiles, FileOverTheCapIsRefusedByName) {
    Write(base / "assets" / "big.txt", std::string(100, 'x'));
    engine::Log::Capture capture;
    // The cap is inclusive: 100 bytes pass with a cap of 100 and are refused with 99.
    EXPECT_EQ(engine::Assets::ReadText("big.txt", 100), std::string(100, 'x'));
    EXPECT_FALSE(engine::Assets::ReadText("big.txt", 99).has_value());
    EXPECT_TRUE(capture.Contains("Asset file could not be read: " + (base / "assets" / "big.txt").string() +
                                 " (it is larger than the 99 bytes allowed)"));
}

TEST(AssetFilesRoot, StartsAtTheShippedAssets) {
    // Uses no fixture, as that would replace the starting root. The comparison asks whether both
    // paths lead to the same folder, however they are spelled.
    EXPECT_TRUE(fs::equivalent(engine::Assets::Root(), VELKAR_SOURCE_ASSETS));
    EXPECT_TRUE(engine::Assets::ReadText("track/modules.json").has_value());
}

// With no data folder found the root is empty; nothing is then read from the working folder.
TEST(AssetFilesRoot, AnEmptyRootReadsNothing) {
    const std::string previous = engine::Assets::Root();
    const fs::path here = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("velkar-noroot-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "track");
    // A decoy at the same relative path in the working folder: if an empty root were simply joined
    // with the path, this file would be read and the test would fail.
    std::ofstream(scratch / "track" / "modules.json") << "{}";
    fs::current_path(scratch);
    engine::Assets::SetRoot("");
    engine::Log::Capture log;
    const bool read = engine::Assets::ReadText("track/modules.json").has_value();
    // Root, working folder and scratch files are put back before the expectations, so a failed
    // check leaves nothing changed for later tests. The working folder is left before it is
    // removed.
    engine::Assets::SetRoot(previous);
    fs::current_path(here);
    fs::remove_all(scratch);
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.ContainsPart("data folder was not found"));
}
