/*
 * Turns the JSON road templates into TrackModuleData records and supplies built-in straights where
 * a needed one cannot be used. TrackModuleReader reads the list on its first ReadNext call and
 * takes one entry on each later call; Finish runs whatever is left and fills up a short list.
 * ParseTemplate does the checking through small helpers that throw BadTemplate, and ReadNext
 * catches it, logs it and drops that module. List position carries meaning: the first three
 * results are the start, the finish and the plain straight, so the code keeps these slots filled
 * in order.
 */
#include "scenes/TrackModuleData.h"

#include "platform/device/AssetFiles.h"
#include "platform/files/JsonFields.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace velkar {
namespace {

using Json = nlohmann::json;

constexpr const char* ListPath = "track/modules.json";
// A module file is a few kilobytes, four levels deep.
constexpr engine::JsonFile::Limits FileLimits{.maxBytes = 256u << 10, .maxDepth = 8};
// A built-in road surface runs this far past its exit, while its edges and centre line stop at the
// exact length, so at a joint it overlaps the next module's surface.
constexpr float ExitOverlap = 0.02f;
// Centre lines are written with four decimals, so their ends may sit a hair off the exact points.
constexpr float EndTolerance = 0.01f;
// Far beyond any module, and small enough that sums and squares of coordinates stay finite floats.
constexpr double MaxCoordinate = 1000.0;
// Closer points make a zero-length piece of an edge or the centre line, which the physics cannot
// take as a wall and the autopilot cannot steer along.
constexpr float MinPointGap = 0.01f;
// In square units. A right triangle with sides of 0.01 and 0.01 has an area of 0.00005 and is
// refused.
constexpr float MinTriangleArea = 1e-4f;
// A module carries a start or a finish line at most; every marker is an object with a trigger in
// each module laid, so a template may not bury the world in them.
constexpr std::size_t MaxMarkers = 8;
// Likewise for edges: each is a wall and a strip drawn in every module laid.
constexpr std::size_t MaxEdges = 8;

// Thrown by the parsing helpers and caught in ReadNext, so one bad template costs one module and
// not the whole load. The message says what is wrong without the file, which the catch adds.
struct BadTemplate : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reference points into `object`, so the document must outlive it. ParseTemplate and
// ParseMarker make sure they hold an object before they call this.
const Json& Field(const Json& object, const char* key) {
    const Json* field = engine::JsonFile::Field(object, key);
    if (!field) throw BadTemplate(std::string("\"") + key + "\" is missing");
    return *field;
}

// `what` is the field's name as the log shows it. The range is checked on the double, before the
// narrowing to float; exactly 1000 and -1000 still pass.
float Number(const Json& value, const std::string& what) {
    const std::optional<double> number = engine::JsonFile::AsNumber(&value);
    if (!number) throw BadTemplate(what + " must be a number");
    const double v = *number;
    // The finite test is needed besides the range test: every comparison with NaN is false, so NaN
    // would slip past the second half.
    if (!std::isfinite(v) || std::abs(v) > MaxCoordinate) {
        throw BadTemplate(what + " must lie within +-" + std::to_string(static_cast<int>(MaxCoordinate)));
    }
    return static_cast<float>(v);
}

// The index is added to `what`, so an error deep in a list names its exact number, as in
// "centerLine"[3][1].
glm::vec2 Point(const Json& value, const std::string& what) {
    if (!value.is_array() || value.size() != 2) throw BadTemplate(what + " must be a pair [x, y]");
    return {Number(value[0], what + "[0]"), Number(value[1], what + "[1]")};
}

// Accepts points that coincide; lists where that matters go through Polyline instead. The file
// size limit is what bounds the list's length.
std::vector<glm::vec2> Points(const Json& value, const std::string& what, std::size_t atLeast) {
    if (!value.is_array()) throw BadTemplate(what + " must be a list of points");
    if (value.size() < atLeast) {
        throw BadTemplate(what + " needs at least " + std::to_string(atLeast) + (atLeast == 1 ? " point" : " points"));
    }
    std::vector<glm::vec2> points;
    points.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        points.push_back(Point(value[i], what + "[" + std::to_string(i) + "]"));
    }
    return points;
}

// Points of a line the ball meets: no two in a row may coincide.
std::vector<glm::vec2> Polyline(const Json& value, const std::string& what, std::size_t atLeast) {
    std::vector<glm::vec2> points = Points(value, what, atLeast);
    // Compares neighbours alone, so a line may cross itself or come back to its first point. Two
    // neighbours 0.005 apart are refused, as that is below MinPointGap.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (glm::length(points[i] - points[i - 1]) < MinPointGap) {
            throw BadTemplate(what + "[" + std::to_string(i - 1) + "] and [" + std::to_string(i) + "] coincide");
        }
    }
    return points;
}

// The left and right edges must meet the neighbouring modules' edges, or the road would have a
// gap or no width at a joint.
void CheckEdgesMeetTheJoints(const TrackModuleData& m) {
    // Edge 0 is taken as the left one and edge 1 as the right one. ParseTemplate calls this after
    // reading at least two edges of two or more points each, so the indexing and front() and
    // back() have something to return.
    const glm::vec2 left = m.edges[0].front();
    const glm::vec2 right = m.edges[1].front();
    if (glm::length(left - glm::vec2(-m.width / 2.0f, 0.0f)) > EndTolerance ||
        glm::length(right - glm::vec2(m.width / 2.0f, 0.0f)) > EndTolerance) {
        throw BadTemplate("the left and right edges must start at the entry's sides (-width/2, 0) and (width/2, 0)");
    }
    // The exit may face three ways, so the ends are tested by their distance and midpoint rather
    // than by fixed places. With a width of 2.6 and a left exit at (-3, 3), ends at (-3, 1.7) and
    // (-3, 4.3) lie 2.6 apart around (-3, 3) and pass.
    const glm::vec2 leftEnd = m.edges[0].back();
    const glm::vec2 rightEnd = m.edges[1].back();
    if (std::abs(glm::length(leftEnd - rightEnd) - m.width) > EndTolerance ||
        glm::length((leftEnd + rightEnd) / 2.0f - glm::vec2(m.endX, m.endY)) > EndTolerance) {
        throw BadTemplate("the left and right edges must end \"width\" apart on either side of the exit");
    }
}

// The match is exact, capitals included. A value that is not text leaves `text` null, fails all
// three tests and ends in the throw.
int ParseDirection(const Json& value) {
    const std::string* text = engine::JsonFile::AsText(&value);
    if (text && *text == "Straight") return 0;
    if (text && *text == "Left") return 1;
    if (text && *text == "Right") return 2;
    throw BadTemplate("\"Direction\" must be \"Straight\", \"Left\" or \"Right\"");
}

// Any non-empty tag is accepted here; whether a module has the tag its role needs is decided in
// ReadNext.
TrackModuleData::Marker ParseMarker(const Json& value, const std::string& what) {
    if (!value.is_object()) throw BadTemplate(what + " must be an object");
    TrackModuleData::Marker marker;
    const std::string* tag = engine::JsonFile::AsText(&Field(value, "tag"));
    if (!tag || tag->empty()) throw BadTemplate(what + ".tag must be a non-empty text");
    marker.tag = *tag;
    marker.center = Point(Field(value, "center"), what + ".center");
    marker.size = Point(Field(value, "size"), what + ".size");
    if (marker.size.x <= 0.0f || marker.size.y <= 0.0f) throw BadTemplate(what + ".size must be positive");
    return marker;
}

// Stops at the first problem, so a returned module has passed all the checks. The order matters:
// the exit and width are read before the lines that are measured against them. `where` serves the
// warnings alone, as errors get their file name in ReadNext.
TrackModuleData ParseTemplate(const Json& doc, const std::string& where) {
    if (!doc.is_object()) throw BadTemplate("the top level must be an object");

    TrackModuleData m;
    const std::string* name = engine::JsonFile::AsText(&Field(doc, "name"));
    if (!name || name->empty()) throw BadTemplate("\"name\" must be a non-empty text");
    m.name = *name;
    m.direction = ParseDirection(Field(doc, "Direction"));
    m.endX = Number(Field(doc, "EndX"), "\"EndX\"");
    m.endY = Number(Field(doc, "EndY"), "\"EndY\"");
    m.width = Number(Field(doc, "width"), "\"width\"");
    if (m.width <= 0.0f) throw BadTemplate("\"width\" must be positive");
    m.gemPositions = Points(Field(doc, "GemPositions"), "\"GemPositions\"", 1);

    m.centerLine = Polyline(Field(doc, "centerLine"), "\"centerLine\"", 2);
    if (glm::length(m.centerLine.front()) > EndTolerance) {
        throw BadTemplate("\"centerLine\" must start at the entry (0, 0)");
    }
    if (glm::length(m.centerLine.back() - glm::vec2(m.endX, m.endY)) > EndTolerance) {
        throw BadTemplate("\"centerLine\" must end at the exit (\"EndX\", \"EndY\")");
    }

    const Json& edges = Field(doc, "edges");
    if (!edges.is_array() || edges.size() < 2) {
        throw BadTemplate("\"edges\" must hold at least the left and the right edge");
    }
    // Too many edges are cut with a warning, not refused. The left and right edges come first and
    // so are never the ones cut, and entries past the limit are not parsed at all.
    if (edges.size() > MaxEdges) {
        engine::Log::Warning("Track module \"" + where + "\" has " + std::to_string(edges.size()) + " edges; only the first " +
                             std::to_string(MaxEdges) + " are laid");
    }
    for (std::size_t i = 0; i < std::min(edges.size(), MaxEdges); ++i) {
        m.edges.push_back(Polyline(edges[i], "\"edges\"[" + std::to_string(i) + "]", 2));
    }
    CheckEdgesMeetTheJoints(m);

    const Json& road = Field(doc, "road");
    if (!road.is_object()) throw BadTemplate("\"road\" must be an object");
    m.roadVertices = Points(Field(road, "vertices"), "\"road.vertices\"", 3);
    const Json& indices = Field(road, "indices");
    if (!indices.is_array() || indices.empty() || indices.size() % 3 != 0) {
        throw BadTemplate("\"road.indices\" must list whole triangles");
    }
    // With four vertices the indices 0 to 3 pass. This has to finish before the area loop below,
    // which looks vertices up without a bounds check.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::optional<int64_t> index = engine::JsonFile::AsInteger(&indices[i]);
        if (!index || *index < 0 || *index >= static_cast<int64_t>(m.roadVertices.size())) {
            throw BadTemplate("\"road.indices\"[" + std::to_string(i) + "] is not a vertex number");
        }
        m.roadIndices.push_back(static_cast<uint32_t>(*index));
    }
    for (std::size_t t = 0; t < m.roadIndices.size(); t += 3) {
        const glm::vec2 a = m.roadVertices[m.roadIndices[t]];
        const glm::vec2 b = m.roadVertices[m.roadIndices[t + 1]];
        const glm::vec2 c = m.roadVertices[m.roadIndices[t + 2]];
        const glm::vec2 ab = b - a;
        const glm::vec2 ac = c - a;
        // Half the cross product of two sides is the area; taking its absolute value lets either
        // winding pass. Corners (0, 0), (1, 0) and (2, 0) lie on one line, give 1 * 0 - 0 * 2 = 0
        // and are refused.
        if (std::abs(ab.x * ac.y - ab.y * ac.x) / 2.0f < MinTriangleArea) {
            throw BadTemplate("\"road\" triangle " + std::to_string(t / 3) + " has no area");
        }
    }

    // Looked up with find and not Field because the list is optional: a plain module has no marker
    // to give.
    if (auto it = doc.find("markers"); it != doc.end()) {
        if (!it->is_array()) throw BadTemplate("\"markers\" must be a list");
        if (it->size() > MaxMarkers) {
            engine::Log::Warning("Track module \"" + where + "\" has " + std::to_string(it->size()) + " markers; only the first " +
                                 std::to_string(MaxMarkers) + " are laid");
        }
        for (std::size_t i = 0; i < std::min(it->size(), MaxMarkers); ++i) {
            m.markers.push_back(ParseMarker((*it)[i], "\"markers\"[" + std::to_string(i) + "]"));
        }
    }
    return m;
}

// Compares the whole tag, capitals included.
bool HasMarker(const TrackModuleData& m, const std::string& tag) {
    for (const auto& marker : m.markers) {
        if (marker.tag == tag) return true;
    }
    return false;
}

// The three entries every track needs, with the marker their role depends on.
struct RequiredEntry {
    // Used in log messages, while fallbackName becomes the name of the built-in module.
    const char* role;
    const char* fallbackName;
    float length;
    // Empty when the role needs no marker; BuiltInStraight then adds none.
    const char* markerTag;
};
// The index is the entry's position in the list, so the order here must match the order in
// modules.json. ReadNext demands a marker for the first two rows only.
constexpr RequiredEntry Required[3] = {
    {"start", "built-in start", 6.0f, "Start"},
    {"finish", "built-in finish", 6.0f, "Finish"},
    {"plain straight", "built-in plain", 5.0f, ""},
};

// The complete result when the list itself cannot be used: one straight for each role, in role
// order.
std::vector<TrackModuleData> AllBuiltIn() {
    std::vector<TrackModuleData> modules;
    for (const auto& r : Required) modules.push_back(BuiltInStraight(r.fallbackName, r.length, r.markerTag));
    return modules;
}

} // namespace

// The result does not pass through ParseTemplate, so a change here must keep to the same rules by
// hand: edges that start and end at the road's sides, and a centre line from the origin to the
// exit.
TrackModuleData BuiltInStraight(const std::string& name, float length, const std::string& markerTag) {
    TrackModuleData m;
    m.name = name;
    m.direction = 0;
    m.endX = 0.0f;
    m.endY = length;
    m.width = RoadWidth;
    const float half = RoadWidth / 2.0f;
    // Pieces of at most 0.25: a length of 6 gives 24 steps and 25 points. The lower bound of one
    // keeps the division in the next line away from zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.25f)));
    for (int i = 0; i <= steps; ++i) m.centerLine.push_back({0.0f, length * static_cast<float>(i) / steps});
    m.edges = {{{-half, 0.0f}, {-half, length}}, {{half, 0.0f}, {half, length}}};
    // A length of 6 gives a surface that ends at 6.02, while the edges above end at 6.
    m.roadVertices = {{-half, 0.0f}, {half, 0.0f}, {-half, length + ExitOverlap}, {half, length + ExitOverlap}};
    // Two triangles sharing the diagonal between vertices 1 and 2, both wound counter-clockwise
    // with y up.
    m.roadIndices = {0, 1, 2, 1, 3, 2};
    // A length of 5 puts the gems at 2, 3 and 4. Below a length of 4 the first would fall short of
    // 1.6 and is held there.
    for (float f : {0.4f, 0.6f, 0.8f}) m.gemPositions.push_back({0.0f, std::max(1.6f, f * length)});
    if (markerTag == "Start") {
        // Rolling straight from (0, 1.5) must reach it, and nothing may be open behind the ball.
        m.edges.push_back({{-half, 0.0f}, {half, 0.0f}});
        // For the built-in length of 6 the smaller value is 3.5, as 0.6 * 6 is 3.6; on a shorter
        // straight the share of the length wins and keeps the marker on the module.
        m.markers.push_back({markerTag, {0.0f, std::min(3.5f, 0.6f * length)}, {RoadWidth, 0.3f}});
    } else if (!markerTag.empty()) {
        // A length of 6 puts the line at 4.5.
        m.markers.push_back({markerTag, {0.0f, 0.75f * length}, {RoadWidth, 0.3f}});
    }
    return m;
}

std::vector<TrackModuleData> LoadTrackModules() { return TrackModuleReader().Finish(); }

// The first call reads just the list; each later call uses up one entry, whether its template is
// good or not.
bool TrackModuleReader::ReadNext() {
    if (!listRead_) {
        // Set before the reading, so a failed list is not tried again: the next call finds no
        // names and returns false.
        listRead_ = true;
        const engine::JsonFile::JsonRead listRead = engine::Assets::ReadJson(ListPath, FileLimits);
        if (!listRead.Good()) {
            engine::Log::Error(std::string("Track module list \"") + ListPath + "\" unusable (" + listRead.reason +
                               "); only built-in straights are laid");
            // These are already complete, and listUsable_ stays false, which tells Finish to hand
            // them over as they are.
            modules_ = AllBuiltIn();
            return false;
        }
        const Json* names = engine::JsonFile::ArrayField(listRead.value, "modules");
        if (!names) {
            engine::Log::Error(std::string("Track module list \"") + ListPath +
                               "\" needs a \"modules\" list of file names; only built-in straights are laid");
            modules_ = AllBuiltIn();
            return false;
        }
        listUsable_ = true;
        // An entry that is not text keeps its place as an empty name. Leaving it out would move
        // the later entries up into the wrong roles.
        for (const Json& entry : *names) {
            const std::string* fileName = engine::JsonFile::AsText(&entry);
            names_.push_back(fileName ? *fileName : std::string());
        }
        return next_ < names_.size();
    }
    if (next_ >= names_.size()) return false;
    // Advanced before any reading, so a bad entry is passed over and cannot hold up the loop in
    // Finish.
    const std::size_t i = next_++;
    std::optional<TrackModuleData> module;
    std::string where = std::string(ListPath) + " entry " + std::to_string(i);
    if (names_[i].empty()) {
        engine::Log::Error("Track module " + where + " skipped: it must be a file name");
    } else {
        where = "track/" + names_[i];
        if (const auto read = engine::Assets::ReadJson(where, FileLimits); read.Good()) {
            try {
                module = ParseTemplate(read.value, where);
                // Thrown inside the try, so a start or finish without its marker takes the same
                // way out as a malformed template.
                if (i < 2 && !HasMarker(*module, Required[i].markerTag)) {
                    throw BadTemplate(std::string("the ") + Required[i].role + " module needs a \"" +
                                      Required[i].markerTag + "\" marker");
                }
            } catch (const BadTemplate& e) {
                engine::Log::Error("Track module \"" + where + "\" skipped: " + e.what());
                // Needed when the marker check threw: by then the parsed template is already
                // stored and would otherwise be added below.
                module.reset();
            }
        } else {
            engine::Log::Error("Track module \"" + where + "\" skipped: " + read.reason);
        }
    }
    // Each of the first three entries adds exactly one module, its own or a built-in, so their
    // positions hold. A bad entry from 3 on adds nothing, and the ones after it move up.
    if (module) {
        modules_.push_back(std::move(*module));
    } else if (i < 3) {
        engine::Log::Error(std::string("Track module list: the ") + Required[i].role +
                           " module is unusable; a built-in straight stands in");
        modules_.push_back(BuiltInStraight(Required[i].fallbackName, Required[i].length, Required[i].markerTag));
    }
    return next_ < names_.size();
}

std::vector<TrackModuleData> TrackModuleReader::Finish() {
    while (ReadNext()) {
    }
    if (!listUsable_) return std::move(modules_);
    // Reached with fewer than three modules only when the list has fewer than three entries. With
    // one entry the loop adds the built-in finish and then the plain straight.
    for (std::size_t i = modules_.size(); i < 3; ++i) {
        engine::Log::Error(std::string("Track module list has no ") + Required[i].role +
                           " module; a built-in straight stands in");
        modules_.push_back(BuiltInStraight(Required[i].fallbackName, Required[i].length, Required[i].markerTag));
    }
    engine::Log::Info("Track modules loaded: " + std::to_string(modules_.size()));
    // A member is not moved by a plain return, so the explicit move avoids copying every module;
    // it also empties the reader's own list.
    return std::move(modules_);
}

} // namespace velkar
