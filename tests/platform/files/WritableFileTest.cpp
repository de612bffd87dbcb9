#include "platform/files/WritableFile.h"

#include "platform/prefs/ScratchDir.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using engine::Files::WritableFile;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;
namespace fs = std::filesystem;

// A folder, a pipe with or without a reader, or a device in the file's place is refused at once
// and left as it is; only a regular file is written.
TEST(WritableFile, OnlyARegularFileIsOpened) {
    ScratchDir dir;
    fs::create_directory(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.File("read pipe").c_str(), 0600), 0);
    const int reader = ::open(dir.File("read pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.File("folder"), "it is not a regular file"},
        {dir.File("pipe"), "it is not a regular file"},
        {dir.File("read pipe"), "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
        {dir.File("missing/file"), "it cannot be opened (No such file or directory)"},
    };
    for (const Case& c : cases) {
        for (const auto mode : {WritableFile::Mode::Append, WritableFile::Mode::Truncate}) {
            WritableFile file;
            EXPECT_EQ(file.Open(c.path, mode), c.reason) << c.path;
            EXPECT_FALSE(file.IsOpen()) << c.path;
        }
    }
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the pipe's reader";
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe")));
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));

    const std::string path = dir.File("file");
    WriteBytes(path, "kept\n");
    WritableFile file;
    ASSERT_EQ(file.Open(path, WritableFile::Mode::Append), "");
    EXPECT_EQ(file.Size(), 5u);
    EXPECT_EQ(file.Write("added\n"), "");
    EXPECT_EQ(ReadBytes(path), "kept\nadded\n");
    ASSERT_EQ(file.Open(path, WritableFile::Mode::Truncate), "");
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Write("new\n"), "");
    EXPECT_EQ(ReadBytes(path), "new\n");
}

// The disk fills in the middle of a write: the part that fitted is taken back, so the file holds
// whole writes only, and writing goes on once there is room.
TEST(WritableFile, AWriteThatDoesNotFitLeavesTheFileAsItWas) {
    ScratchDir dir;
    const std::string path = dir.File("file");
    const std::string first(60, 'a');
    const std::string second = std::string(59, 'b') + "\n";
    WritableFile file;
    ASSERT_EQ(file.Open(path, WritableFile::Mode::Append), "");
    velkar_test::FileSizeLimit full(100);
    EXPECT_EQ(file.Write(first), "");
    EXPECT_EQ(file.Write(second), "writing it failed (File too large)");
    EXPECT_EQ(ReadBytes(path), first);
    EXPECT_EQ(file.Size(), 60u);
    full.Lift();
    EXPECT_EQ(file.Write(second), "");
    EXPECT_EQ(ReadBytes(path), first + second);
    EXPECT_EQ(file.Size(), 120u);
}
