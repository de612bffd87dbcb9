#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

enum class FaceFile { Good, Missing, Garbage, Truncated };

// A regular family's folder: each face a copy of the shipped one, absent, or spoiled.
void Place(const velkar_test::ScratchDir& dir, const char* name, FaceFile file) {
    const fs::path shipped = fs::path(FontSet::DefaultDirectory) / name;
    switch (file) {
    case FaceFile::Good: fs::copy_file(shipped, dir.Path() / name); break;
    case FaceFile::Missing: break;
    case FaceFile::Garbage: velkar_test::WriteBytes(dir.File(name), std::string(4096, 'x')); break;
    case FaceFile::Truncated: velkar_test::WriteBytes(dir.File(name), velkar_test::ReadBytes(shipped.string()).substr(0, 2000)); break;
    }
}

// A damaged face is passed over as a missing one is: its labels are drawn in the other face, and
// only a family without any usable face draws nothing.
TEST(FontSet, ADamagedFaceFallsBackToTheOtherAsAMissingOneDoes) {
    struct Case {
        FaceFile regular, bold;
        bool drawn;
        const char* logged;
    };
    const Case cases[] = {
        {FaceFile::Good, FaceFile::Garbage, true, "Font damaged: "},
        {FaceFile::Good, FaceFile::Truncated, true, "Font damaged: "},
        {FaceFile::Garbage, FaceFile::Good, true, "Font damaged: "},
        {FaceFile::Good, FaceFile::Missing, true, "Font not found: "},
        {FaceFile::Garbage, FaceFile::Truncated, false, "Fonts damaged ("},
        {FaceFile::Missing, FaceFile::Garbage, false, "Fonts not usable ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.regular)) + "/" + std::to_string(static_cast<int>(c.bold)));
        velkar_test::ScratchDir dir;
        Place(dir, FontSet::RegularFile, c.regular);
        Place(dir, FontSet::BoldFile, c.bold);
        Log::Capture log;
        FontSet fonts(dir.Path().string());
        TextCache cache(nullptr, fonts);
        for (const bool bold : {false, true}) {
            EXPECT_EQ(cache.Get("Score", 24, bold, 0xFFFFFFFFu, TextAlign::Center) != nullptr, c.drawn) << bold;
        }
        EXPECT_TRUE(log.ContainsPart(c.logged));
        if (c.regular == FaceFile::Garbage) {
            EXPECT_TRUE(log.ContainsPart("cannot be opened as a font"));
        }
    }
}

} // namespace
