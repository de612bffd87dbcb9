#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace velkar {

// Road width at every module's entry and exit.
inline constexpr float RoadWidth = 2.6f;

// One road module template as stored in assets/track/, in the module's own coordinates: entered
// at the origin heading +y, left at (endX, endY) heading +y (Straight), -x (Left) or +x (Right).
struct TrackModuleData {
    // A trigger area across the road: "Start" on the start module, "Finish" on the finish module.
    struct Marker {
        std::string tag;
        glm::vec2 center{0.0f};
        glm::vec2 size{0.0f};
    };

    std::string name;
    int direction = 0; // 0 Straight, 1 Left, 2 Right, as TrackModule::ModuleDirection
    float endX = 0.0f;
    float endY = 0.0f;
    float width = 0.0f; // road width at the entry and at the exit
    std::vector<glm::vec2> gemPositions;
    std::vector<glm::vec2> centerLine; // from the origin to (endX, endY)
    // Open polylines that kill the ball: the left edge, the right edge, and on the start module a
    // third one closing the road behind the ball.
    std::vector<std::vector<glm::vec2>> edges;
    std::vector<glm::vec2> roadVertices;
    std::vector<uint32_t> roadIndices; // triangles into roadVertices
    std::vector<Marker> markers;
};

// Every template listed in track/modules.json under the asset root, in list order. A malformed
// template is reported in the log and left out; entries 0 (start), 1 (finish) and 2 (plain
// straight) are always present, replaced by a built-in straight when theirs cannot be used.
std::vector<TrackModuleData> LoadTrackModules();

// LoadTrackModules a file at a time, so that the reading can be spread over frames.
class TrackModuleReader {
public:
    // Reads the list first, then one template a call; false once nothing is left to read.
    bool ReadNext();
    // What LoadTrackModules returns, after reading whatever is left. The reader is spent.
    std::vector<TrackModuleData> Finish();

private:
    bool listRead_ = false;
    bool listUsable_ = false;
    // The list's entries, an empty name for one that is no file name.
    std::vector<std::string> names_;
    std::size_t next_ = 0;
    std::vector<TrackModuleData> modules_;
};

// The straight the loader falls back on: `length` long, full width, carrying a marker with the
// given tag ("Start", "Finish") across the road when the tag is not empty.
TrackModuleData BuiltInStraight(const std::string& name, float length, const std::string& markerTag);

} // namespace velkar
