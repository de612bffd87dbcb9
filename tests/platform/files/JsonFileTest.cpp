/*
 * Checks that reading a JSON file gives either a parsed value or a state with a reason and a null
 * value. A table drives the cases that need only some text and limits: size, depth and syntax.
 * Separate tests handle what needs special preparation, such as a sparse file, a folder, a pipe or
 * a locked file. Each works in its own scratch folder.
 */
#include "platform/files/JsonFile.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace JsonFile = engine::JsonFile;
using State = JsonFile::JsonRead::State;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

// Nested(2) gives "[[]]": the text is twice as many bytes as it has levels.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct FileCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::optional<std::string> text;  // nullopt: no file at all
    // Given as bytes, then levels: {7, 8} allows 7 bytes and 8 levels. Empty braces keep the
    // defaults.
    JsonFile::Limits limits;
    State state;
    const char* reasonPart;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// a failure would print the raw bytes of the struct.
inline void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class JsonFileCases : public ::testing::TestWithParam<FileCase> {};

// Every refusal names its cause, and none repeats the file's text: the word "secret" sits in
// each faulty file right before its fault.
TEST_P(JsonFileCases, ReadsOrRefusesWithAReason) {
    const FileCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.File("file.json");
    // The row without text writes nothing, so its path leads to no file.
    if (c.text) WriteBytes(path, *c.text);
    const JsonFile::JsonRead read = JsonFile::Read(path, c.limits);
    EXPECT_EQ(read.state, c.state) << read.reason;
    EXPECT_NE(read.reason.find(c.reasonPart), std::string::npos) << read.reason;
    EXPECT_EQ(read.reason.find("secret"), std::string::npos) << read.reason;
    if (c.state != State::Good) {
        // A refused file must not hand over the part that was parsed before the fault.
        EXPECT_TRUE(read.value.is_null());
    }
}

// Limits are tested on both sides. {"a":1} is 7 bytes and passes a cap of 7, while {"a":12} has 8.
// Nested(4) passes a cap of 4, while Nested(5) inside an object makes 6 levels against 5. The
// deepest row is 200000 bytes, below its cap of 1048576, so only its depth can refuse it. The
// truncated text is 21 bytes long, the number its reason names. 1e400 is valid JSON syntax but
// exceeds the largest double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Files, JsonFileCases,
    ::testing::Values(
        FileCase{"good", R"({"a":[1,"x"]})", {}, State::Good, ""},
        FileCase{"missing", std::nullopt, {}, State::Missing, "does not exist"},
        FileCase{"exactlyAtTheSizeCap", R"({"a":1})", {7, 8}, State::Good, ""},
        FileCase{"oneByteOverTheSizeCap", R"({"a":12})", {7, 8}, State::TooLarge, "larger than the 7 bytes allowed"},
        FileCase{"exactlyAtTheDepthCap", Nested(4), {1024, 4}, State::Good, ""},
        FileCase{"oneLevelTooDeep", "{\"k\":\"secret\",\"d\":" + Nested(5) + "}", {1024, 5}, State::TooDeep,
                 "nested deeper than 5 levels"},
        FileCase{"hundredThousandDeep", Nested(100000), {1u << 20, 32}, State::TooDeep, "deeper than 32"},
        FileCase{"truncated", R"({"k":"secret","b":[1,)", {}, State::NotJson, "breaks off after byte 21"},
        FileCase{"notJson", "secret = 1", {}, State::NotJson, "not valid JSON (at byte"},
        FileCase{"trailingText", R"({"k":1} secret)", {}, State::NotJson, "not valid JSON"},
        FileCase{"empty", " \n", {}, State::NotJson, "it is empty"},
        FileCase{"numberBeyondDouble", R"({"k":"secret","n":1e400})", {}, State::NotJson, "number too large"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonFile, KeepsTheValuesItRead) {
    ScratchDir dir;
    WriteBytes(dir.File("a.json"), R"({"n": 1.5, "list": [true, null, "t"], "o": {"k": -3}, "o2": {}, "dup": 1, "dup": 2})");
    const auto read = JsonFile::Read(dir.File("a.json"));
    ASSERT_TRUE(read.Good()) << read.reason;
    // Compares parsed values, so spacing and key order do not matter. The repeated key "dup" keeps
    // its last value, 2.
    EXPECT_EQ(read.value, nlohmann::json::parse(R"({"n":1.5,"list":[true,null,"t"],"o":{"k":-3},"o2":{},"dup":2})"));
}

// The size is known before anything is read: a 200 MB file (sparse, so it costs no disk) is refused
// at once, and no buffer of its size is ever made.
TEST(JsonFile, HugeFileIsRefusedFromItsSize) {
    ScratchDir dir;
    const std::string path = dir.File("huge.json");
    WriteBytes(path, "{");
    // Extends the one-byte file to 209715200 bytes. The lone brace would be refused as bad JSON if
    // it were parsed, so TooLarge shows that the size was checked first.
    ASSERT_EQ(::truncate(path.c_str(), 200LL << 20), 0);
    const auto read = JsonFile::Read(path);
    EXPECT_EQ(read.state, State::TooLarge);
    // No limits are passed, so this is the default cap: 1048576 bytes, or 1 << 20.
    EXPECT_NE(read.reason.find("larger than the 1048576 bytes allowed"), std::string::npos) << read.reason;
}

// Something other than a file in the file's place: a folder, or a pipe nobody writes to (which
// must not hold the reader at open).
TEST(JsonFile, NonFilesAreUnreadable) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.File("folder.json"));
    // The owner may read the pipe, so the refusal comes from its type and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(dir.File("pipe.json").c_str(), 0600), 0);
    for (const char* name : {"folder.json", "pipe.json"}) {
        SCOPED_TRACE(name);
        const auto read = JsonFile::Read(dir.File(name));
        EXPECT_EQ(read.state, State::Unreadable);
        EXPECT_EQ(read.reason, "it is not a regular file");
    }
}

TEST(JsonFile, FileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchDir dir;
    // The text is valid JSON, so only the removed permissions can make the read fail.
    WriteBytes(dir.File("locked.json"), "{}");
    ::chmod(dir.File("locked.json").c_str(), 0);
    const auto read = JsonFile::Read(dir.File("locked.json"));
    EXPECT_EQ(read.state, State::Unreadable);
    EXPECT_NE(read.reason.find("cannot be opened"), std::string::npos) << read.reason;
}

} // namespace
