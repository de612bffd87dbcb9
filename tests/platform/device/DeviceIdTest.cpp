/*
 * Checks a SHA-256 helper against known digests, and the device id made from a machine id and a
 * salt. Derive trims its text and returns 32 hex digits, or nothing for blank text. FromFiles goes
 * through candidate paths in order, derives from the first usable one, and otherwise makes up a
 * random id.
 */
#include "platform/device/DeviceId.h"
#include "platform/device/Sha256.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

TEST(Sha256Test, KnownDigestsAcrossTheBlockBoundaries) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // SHA-256 works on 64-byte blocks, and its padding needs at least 9 bytes, so 55 is the
    // longest input that fits one block. The 64-byte case adds a block of padding alone, and 1000
    // bytes spread over 16 blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(DeviceIdTest, DerivedFromTheMachineIdAndSaltWithoutRevealingIt) {
    const std::string machineId = "4c4c4544004a3910804bb4c04f4d3332";
    const std::string id = engine::DeviceId::Derive(machineId + "\n", "velkar-salt-00001");
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id, engine::DeviceId::Derive("  " + machineId + "\r\n", "velkar-salt-00001")) << "stable, trimmed";
    EXPECT_NE(id, engine::DeviceId::Derive(machineId, "other-game-salt-1")) << "each application its own";
    // This machine id differs from the first in its last digit only.
    EXPECT_NE(id, engine::DeviceId::Derive("4c4c4544004a3910804bb4c04f4d3333", "velkar-salt-00001"));
    EXPECT_EQ(id.find(machineId.substr(0, 8)), std::string::npos);
    // Blank text must give no id: hashing the salt alone would give every such machine the same
    // one.
    EXPECT_TRUE(engine::DeviceId::Derive(" \n", "velkar-salt-00001").empty());
}

TEST(DeviceIdTest, ReadsTheFirstUsableMachineIdFileElseARandomOne) {
    ScratchDir dir;
    // Exists and can be read but holds only a newline, so it has to be passed over just like the
    // missing file.
    WriteBytes(dir.File("empty-id"), "\n");
    WriteBytes(dir.File("machine-id"), "0123456789abcdef0123456789abcdef\n");
    const std::string missing = dir.File("missing");
    const std::string empty = dir.File("empty-id");
    const std::string good = dir.File("machine-id");
    EXPECT_EQ(engine::DeviceId::FromFiles({missing.c_str(), empty.c_str(), good.c_str()}, "velkar-salt-00001"),
              engine::DeviceId::Derive("0123456789abcdef0123456789abcdef", "velkar-salt-00001"));

    // A folder or an endless device in its place is no machine id.
    engine::Log::Capture log;
    const std::string folder = dir.Path().string();
    const std::string first = engine::DeviceId::FromFiles({missing.c_str(), folder.c_str(), "/dev/zero"}, "s");
    const std::string second = engine::DeviceId::FromFiles({missing.c_str()}, "s");
    EXPECT_EQ(first.size(), 32u);
    // Two fallbacks with the same salt differ, so a fallback id is not repeatable from one call to
    // the next; a caller that needs a lasting one has to keep it.
    EXPECT_NE(first, second);
    EXPECT_TRUE(log.ContainsPart("No machine id found"));
}
