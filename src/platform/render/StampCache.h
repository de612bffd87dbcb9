#pragma once
#include "platform/render/DrawList.h"
#include "platform/render/SoftwareRaster.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace engine {

// The pixels small piece shapes cover on screen, each worked out once per shape, pixel size and
// turn, so that a sky of stars is laid span by span instead of set up triangle by triangle.
// A stamp's centre sits on a pixel corner: laid at (x, y), the shape's centre lands on the corner
// at x, y, and its coverage follows SoftwareRaster's rule (a pixel is in when its centre is).
// Sizes are kept to 1/ScaleSteps of a pixel of radius and turns to TurnSteps a revolution, twice
// as many for shapes reaching farther than 8 pixels (whose tips would otherwise miss their place
// by more than 0.4 pixels), fewer for a shape that repeats itself as it turns; so a moving,
// turning camera meets the same stamps again. Entries left unused in a frame are dropped at its end once there are more than
// `capacity`; a frame adds at most as many again, after which it gets no new stamps.
class StampCache {
public:
    static constexpr int ScaleSteps = 8;
    static constexpr int TurnSteps = 64;
    // Shapes this wide or wider on screen are better painted as triangles.
    static constexpr float LargestPixels = 32.0f;

    struct Stamp {
        std::vector<StampSpan> spans; // row by row from the top, left to right within a row
        int top = 0, bottom = 0;      // rows top..bottom-1, relative to the pixel it is laid at
    };

    explicit StampCache(std::size_t capacity = 4096);
    ~StampCache();
    StampCache(const StampCache&) = delete;
    StampCache& operator=(const StampCache&) = delete;

    // How a linear map from shape units to pixel offsets (y down), a turn and a uniform scale,
    // mirrored or not, turns shapes: many pieces share one.
    struct Orientation {
        float radians = 0.0f; // the turn of the shape's x axis on screen
        bool mirrored = false;
    };
    static Orientation OrientationOf(const glm::mat2& toPixels);

    // The stamp of `shape` under `toPixels`. Null when the shape would be LargestPixels across or
    // more, the map is not finite, or this frame has added all it may. The stamp stays valid until
    // the next EndFrame.
    const Stamp* Get(const PieceShapeRef& shape, const glm::mat2& toPixels);
    // The same for a map that takes the shape's farthest point `pixelRadius` pixels from its centre.
    const Stamp* Get(const PieceShapeRef& shape, float pixelRadius, Orientation orientation);
    // Ends a frame: beyond the capacity, drops what this frame did not use.
    void EndFrame();

    std::size_t Size() const { return entries_.size(); }
    std::size_t Capacity() const { return capacity_; }

private:
    struct Key {
        const PieceShape* shape;
        int32_t scale; // pixel radius in 1/ScaleSteps
        int16_t turn;  // in steps of the shape's own period, as many as the scale asks
        bool mirrored;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        Stamp stamp;
        PieceShapeRef shape; // kept alive, so that no other shape takes its address while the key names it
        uint64_t lastUsedFrame = 0;
    };

    bool Rasterise(const PieceShape& shape, const glm::mat2& toPixels, Stamp& stamp);

    // The entries asked for lately, by a few bits of their key's hash, in front of the map: most
    // pieces of a frame find theirs here without walking the map's buckets.
    struct Recent {
        Key key{};
        Entry* entry = nullptr;
    };
    static constexpr std::size_t RecentSlots = 1024;
    std::array<Recent, RecentSlots> recent_{};

    std::size_t capacity_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    uint64_t frame_ = 0;
    bool unavailable_ = false;
    SDL_Surface* scratch_ = nullptr; // where coverage is painted before it is read back as spans
    SoftwareRaster raster_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
