/*
 * Runs LoadTrackModules against real files on disk and checks both what it returns and what it
 * logs. A test writes templates and a modules.json into the fixture's folder, opens a log capture,
 * loads, then compares module names in order along with chosen log lines. The asset root is shared
 * state that the loader reads, so the fixture redirects it before a test and puts it back
 * afterwards. The list and templates must be in place, and the capture open, before the load. The
 * cases go from a single bad template through unusable required entries to a list that cannot be
 * used at all.
 */
#include "scenes/RoadDriving.h"
#include "scenes/TrackModuleData.h"

#include "platform/device/AssetFiles.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace velkar;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// An asset folder of its own per test, seeded with copies of the shipped start, finish, plain
// and long straight templates.
class TrackModuleLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process reuse the same path, which works because TearDown
        // deletes it between them.
        root = fs::temp_directory_path() / ("velkar-track-" + std::to_string(::getpid()));
        fs::create_directories(root / "track");
        // overwrite_existing matters when a killed run left its folder behind under the same
        // process id: without it copy_file would throw on the first file already there. No
        // modules.json is copied, so a test that needs a list must write one.
        for (const char* name : {"00_start.json", "01_finish.json", "02_plain.json", "03_long_straight.json"}) {
            fs::copy_file(fs::path(VELKAR_SOURCE_ASSETS) / "track" / name, root / "track" / name,
                          fs::copy_options::overwrite_existing);
        }
        previousRoot = engine::Assets::Root();
        engine::Assets::SetRoot(root.string());
    }
    void TearDown() override {
        // The root is restored first, so later tests in this process do not look for assets in a
        // folder that is about to be deleted.
        engine::Assets::SetRoot(previousRoot);
        fs::remove_all(root);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file. An existing file of that name is replaced.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / "track" / name) << text; }
    // The doubled braces make an object with one key, {"modules": [...]}, rather than an array
    // holding two values.
    void WriteList(const Json& names) { Write("modules.json", Json{{"modules", names}}.dump()); }
    // Reads the copy in the test's folder, so after a Write to the same name it returns the
    // changed template, not the shipped one.
    Json Shipped(const std::string& name) {
        std::ifstream in(root / "track" / name);
        return Json::parse(in);
    }
    static std::vector<std::string> Names(const std::vector<TrackModuleData>& modules) {
        std::vector<std::string> names;
        for (const auto& m : modules) names.push_back(m.name);
        return names;
    }

    fs::path root;
    std::string previousRoot;
};

} // namespace

// Each case breaks one thing in a fresh copy of the long straight, or supplies a whole broken
// text, and expects that entry alone to drop out with its reason logged.
TEST_F(TrackModuleLoader, MalformedTemplateIsSkippedWithTheReason) {
    struct Case {
        const char* reason;
        std::function<void(Json&)> spoil;
        std::string text = {};  // the whole file instead, for what a JSON value cannot hold
    };
    // The innermost list is empty and each round wraps it once more, so nestedList(8) is nine
    // arrays deep. Stored under a key of the template's top object, that makes ten levels, past
    // the limit of 8.
    const auto nestedList = [](int depth) {
        Json list = Json::array();
        for (int i = 0; i < depth; ++i) list = Json::array({list});
        return list;
    };
    // Indices in the reasons count from 0: triangle 1 uses indices 3, 4 and 5, so setting index 4
    // equal to index 3 flattens it. The values 1e300 and -1e39 fit a double but not a float, while
    // 1e400 does not even fit a double and so has to be given as text.
    const Case cases[] = {
        {"it is not complete JSON", {}, "{\"name\": \"half a file\", \"EndX\": "},
        {"it holds a number too large to be stored", {}, "{\"name\": \"far\", \"EndY\": 1e400}"},
        {"it is nested deeper than 8 levels", [&](Json& j) { j["extra"] = nestedList(8); }},
        {"\"EndY\" must lie within +-1000", [](Json& j) { j["EndY"] = 1e300; }},
        {"\"GemPositions\"[0][0] must lie within +-1000", [](Json& j) { j["GemPositions"][0][0] = -1e39; }},
        {"\"edges\"[0][0] and [1] coincide", [](Json& j) { j["edges"][0] = Json::array({{-1.3, 0}, {-1.3, 0}, {-1.3, 0}}); }},
        {"\"centerLine\"[2] and [3] coincide",
         [](Json& j) { j["centerLine"].insert(j["centerLine"].begin() + 3, j["centerLine"][2]); }},
        {"the left and right edges must start at the entry's sides", [](Json& j) { j["edges"][0] = j["edges"][1]; }},
        {"the left and right edges must end \"width\" apart on either side of the exit",
         [](Json& j) { j["edges"][1].back()[0] = 0.5; }},
        {"\"road\" triangle 1 has no area", [](Json& j) { j["road"]["indices"][4] = j["road"]["indices"][3]; }},
        {"the top level must be an object", [](Json& j) { j = Json::array({1, 2}); }},
        {"\"EndX\" is missing", [](Json& j) { j.erase("EndX"); }},
        {"\"EndX\" must be a number", [](Json& j) { j["EndX"] = "zero"; }},
        {"\"Direction\" must be \"Straight\", \"Left\" or \"Right\"", [](Json& j) { j["Direction"] = "Up"; }},
        {"\"width\" must be positive", [](Json& j) { j["width"] = -2.6; }},
        {"\"GemPositions\" needs at least 1 point", [](Json& j) { j["GemPositions"] = Json::array(); }},
        {"\"GemPositions\"[1] must be a pair [x, y]", [](Json& j) { j["GemPositions"][1] = {1, 2, 3}; }},
        {"\"centerLine\" must end at the exit", [](Json& j) { j["EndY"] = j["EndY"].get<double>() + 1.0; }},
        {"\"edges\" must hold at least the left and the right edge", [](Json& j) { j["edges"].erase(1); }},
        {"\"road.indices\" must list whole triangles", [](Json& j) { j["road"]["indices"].erase(0); }},
        {"\"road.indices\"[2] is not a vertex number", [](Json& j) { j["road"]["indices"][2] = 9999; }},
        {"\"markers\"[0].size must be positive",
         [](Json& j) { j["markers"] = Json::array({{{"tag", "Gem"}, {"center", {0, 1}}, {"size", {0, 1}}}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Json spoiled = Shipped("03_long_straight.json");
        // An empty std::function tests as false, which sends the cases with no spoil to their
        // literal text.
        if (c.spoil) {
            c.spoil(spoiled);
            Write("04_bad.json", spoiled.dump());
        } else {
            Write("04_bad.json", c.text);
        }
        // The bad file stands before the long straight, so a loader that gave up at the first
        // failure would lose "long_straight" and fail the name check. The three required entries
        // stay good, so no built-in appears.
        WriteList({"00_start.json", "01_finish.json", "02_plain.json", "04_bad.json", "03_long_straight.json"});

        engine::Log::Capture capture;
        const auto modules = LoadTrackModules();
        EXPECT_EQ(Names(modules), (std::vector<std::string>{"start", "finish", "plain", "long_straight"}));
        EXPECT_TRUE(capture.ContainsPart(std::string("Track module \"track/04_bad.json\" skipped: ") + c.reason))
            << (capture.Lines().empty() ? "no log line" : capture.Lines().back().text);
    }
}

// Without a usable start, finish or plain straight the game could not lay a track; built-in
// straights with the right markers take their places and the rest of the list still loads.
TEST_F(TrackModuleLoader, UnusableRequiredEntriesGetBuiltInStraights) {
    // Each required entry fails in its own way: the start file does not exist, the finish is
    // well-formed but has lost its markers, and the plain one is not JSON.
    Json finish = Shipped("01_finish.json");
    finish.erase("markers");
    Write("01_finish.json", finish.dump());
    Write("02_plain.json", "not json");
    WriteList({"00_missing.json", "01_finish.json", "02_plain.json", "03_long_straight.json"});

    engine::Log::Capture capture;
    const auto modules = LoadTrackModules();
    // This has to be an ASSERT, since the lines below index the first three modules.
    ASSERT_EQ(Names(modules),
              (std::vector<std::string>{"built-in start", "built-in finish", "built-in plain", "long_straight"}));
    EXPECT_EQ(modules[0].markers.at(0).tag, "Start");
    EXPECT_EQ(modules[1].markers.at(0).tag, "Finish");
    EXPECT_TRUE(modules[2].markers.empty());
    EXPECT_TRUE(capture.ContainsPart("Track module \"track/00_missing.json\" skipped: it does not exist"));
    EXPECT_TRUE(capture.ContainsPart("Track module \"track/01_finish.json\" skipped: the finish module needs a \"Finish\" marker"));
    EXPECT_TRUE(capture.Contains("Track module list: the plain straight module is unusable; a built-in straight stands in"));

    // The stand-ins are real road: the ball rolls from the start over them to the end.
    velkar::testing::Road road;
    for (int i = 0; i < 3; ++i) road.Add(modules[i], false);
    velkar::testing::Ball ball;
    ball.position = {0.0f, 1.5f};
    const auto result = velkar::testing::Drive(road, ball, 2, 1.0f / 60.0f);
    EXPECT_TRUE(result.finished);
    // Clearance must beat the ball's radius by more than 0.1 over the whole drive, so a road that
    // the ball only just scrapes through fails too.
    EXPECT_GT(result.minClearance, velkar::testing::BallRadius + 0.1f);
}

TEST_F(TrackModuleLoader, UnusableListGivesTheThreeBuiltInsOnly) {
    struct Case {
        const char* what;
        const char* listText; // nullptr: no list file
        const char* logged;
    };
    const Case cases[] = {
        {"missing", nullptr, "unusable (it does not exist)"},
        {"not JSON", "[\"00_start.json\",", "unusable (it is not complete JSON"},
        {"no modules list", "{\"templates\": []}", "needs a \"modules\" list of file names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder lasts through the loop, so the previous case's list has to go or the
        // "missing" case would depend on its place in the table. Removing a file that is not
        // there, as in the first round, is no error.
        fs::remove(root / "track" / "modules.json");
        if (c.listText) Write("modules.json", c.listText);
        engine::Log::Capture capture;
        const auto modules = LoadTrackModules();
        EXPECT_EQ(Names(modules), (std::vector<std::string>{"built-in start", "built-in finish", "built-in plain"}));
        EXPECT_TRUE(capture.ContainsPart(c.logged));
    }
}

TEST_F(TrackModuleLoader, ShortListIsCompletedAndBadNamesAreSkipped) {
    // The number 7 sits at index 1, which is the "entry 1" named in the log. With it dropped only
    // the start is left, and both other required modules are built in.
    WriteList({"00_start.json", 7});
    engine::Log::Capture capture;
    const auto modules = LoadTrackModules();
    EXPECT_EQ(Names(modules), (std::vector<std::string>{"start", "built-in finish", "built-in plain"}));
    EXPECT_TRUE(capture.ContainsPart("entry 1 skipped: it must be a file name"));
    EXPECT_TRUE(capture.ContainsPart("has no plain straight module"));
}

// Every marker becomes an object with a trigger, and every edge a wall, in each module laid: a
// template with thousands keeps only the first few, and the log names its file.
TEST_F(TrackModuleLoader, MarkersAndEdgesPastTheirCapsAreLeftOutWithALogLine) {
    Json crowded = Shipped("03_long_straight.json");
    crowded["markers"] = Json::array();
    // Markers start from an empty list, so there are exactly 3000, while the new edges go behind
    // the shipped ones. Each new edge is 1 long and the last lies at y = 1.0 + 2999 * 0.01 =
    // 30.99, well within the +-1000 limit, so the template is crowded but not malformed.
    for (int i = 0; i < 3000; ++i) {
        crowded["markers"].push_back({{"tag", "Deco" + std::to_string(i)}, {"center", {0, 1}}, {"size", {0.1, 0.1}}});
        crowded["edges"].push_back({{-5.0, 1.0 + i * 0.01}, {-4.0, 1.0 + i * 0.01}});
    }
    Write("04_crowded.json", crowded.dump());
    WriteList({"00_start.json", "01_finish.json", "02_plain.json", "04_crowded.json"});
    engine::Log::Capture capture;
    const auto modules = LoadTrackModules();
    ASSERT_EQ(modules.size(), 4u);
    ASSERT_EQ(modules[3].markers.size(), 8u);
    EXPECT_EQ(modules[3].markers.front().tag, "Deco0");
    EXPECT_EQ(modules[3].markers.back().tag, "Deco7");
    ASSERT_EQ(modules[3].edges.size(), 8u);
    // Edges are indexed by edge, point, then coordinate. Comparing the first x of edges 0 and 1
    // shows that the cut keeps the template's own left and right edges at the front, and drops
    // from the end.
    const Json shippedEdges = Shipped("03_long_straight.json")["edges"];
    EXPECT_FLOAT_EQ(modules[3].edges[0].front().x, shippedEdges[0][0][0].get<float>());
    EXPECT_FLOAT_EQ(modules[3].edges[1].front().x, shippedEdges[1][0][0].get<float>());
    EXPECT_TRUE(capture.ContainsPart("Track module \"track/04_crowded.json\" has 3000 markers; only the first 8 are laid"));
    // The logged total counts the shipped edges as well as the 3000 added here, so it is computed
    // rather than written out.
    const std::size_t edges = shippedEdges.size() + 3000;
    EXPECT_TRUE(capture.ContainsPart("Track module \"track/04_crowded.json\" has " + std::to_string(edges) +
                                     " edges; only the first 8 are laid"));
}
