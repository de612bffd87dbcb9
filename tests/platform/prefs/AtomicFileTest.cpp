#include "platform/prefs/AtomicFile.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using velkar_test::FileNames;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

TEST(AtomicFile, ExclusiveCreationRefusesEveryNameThatIsTakenAndNeverWritesThroughALink) {
    ScratchDir dir;
    const std::string victim = dir.File("victim");
    WriteBytes(victim, "the player's other file");
    fs::create_symlink(victim, dir.File("live-link"));
    fs::create_symlink(dir.File("nowhere"), dir.File("dangling-link"));
    WriteBytes(dir.File("plain"), "taken");
    for (const char* name : {"live-link", "dangling-link", "plain"}) {
        const int fd = engine::CreateFileExclusively(dir.File(name));
        const int error = errno;
        if (fd >= 0) ::close(fd);
        EXPECT_LT(fd, 0) << name;
        EXPECT_EQ(error, EEXIST) << name;
    }
    EXPECT_EQ(ReadBytes(victim), "the player's other file");
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));

    const int fd = engine::CreateFileExclusively(dir.File("fresh"));
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(fs::status(dir.File("fresh")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Links planted under the temporary file's old fixed name and over the target itself: the save
// replaces the link at the target, and the files the links point at stay as they were.
TEST(AtomicFile, PlantedLinksAreNeverFollowedAndNoTemporaryFileIsLeft) {
    ScratchDir dir;
    const std::string victim = dir.File("victim");
    WriteBytes(victim, "untouched");
    const std::string target = dir.File("prefs.json");
    fs::create_symlink(victim, target + ".tmp");
    fs::create_symlink(victim, target);

    EXPECT_EQ(engine::WriteFileAtomically(target, "new content"), "");
    EXPECT_EQ(ReadBytes(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadBytes(target), "new content");
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"prefs.json", "prefs.json.tmp", "victim"}));
}

TEST(AtomicFile, AFailedSaveRemovesItsTemporaryFileAndLeavesTheTargetAlone) {
    ScratchDir dir;
    // A folder that is not empty cannot be replaced by a file, so the rename fails.
    const std::string target = dir.File("prefs.json");
    fs::create_directories(target + "/inside");
    const std::string failure = engine::WriteFileAtomically(target, "content");
    EXPECT_NE(failure.find("rename failed"), std::string::npos) << failure;
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(fs::is_directory(target + "/inside"));
}

// A process killed between creating its temporary file and the rename leaves the file behind; the
// next start clears such leftovers, and only those.
TEST(AtomicFile, OpeningTheStoreClearsTemporaryFilesLeftByAKilledSave) {
    ScratchDir dir;
    const std::string target = dir.File("prefs.json");
    for (const char* name : {"prefs.json.tmp-a1b2c3", "prefs.json.bak.tmp-zz9", "prefs.json.tmp-", "prefs.json.tmpfile",
                             "other.json.tmp-a1b2c3", "prefs.json.corrupt-20261223T000000Z"}) {
        WriteBytes(dir.File(name), "x");
    }
    engine::PlayerPrefs::Open(target);
    engine::PlayerPrefs::Close();
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"other.json.tmp-a1b2c3", "prefs.json.corrupt-20261223T000000Z",
                                                           "prefs.json.tmp-", "prefs.json.tmpfile"}));
}

} // namespace
