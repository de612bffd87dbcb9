/*
 * Finds or makes the run-length coverage of a shape at a given size and turn. Get rounds the
 * request to a key, tries that key's slot in recent_, then entries_, and on a miss has Rasterise
 * paint the shape white on a scratch surface and read the nonzero pixels back as spans. Each
 * successful lookup marks its entry with the current frame number, which EndFrame compares before
 * trimming and then advances. Stamps are handed out as pointers into entries_, so they must not be
 * kept past EndFrame.
 */
#include "platform/render/StampCache.h"

#include "platform/log/Log.h"
#include "platform/render/Rounding.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {
namespace {

// The scratch surface is this many pixels square, the stamp's centre at its middle; a stamp is
// under LargestPixels across, so it fits with room to spare.
constexpr int ScratchSize = 64;
constexpr int ScratchCentre = ScratchSize / 2;
static_assert(StampCache::LargestPixels + 4.0f <= static_cast<float>(ScratchSize));

// Columns are the images of the axes: x goes to (c, s), the same angle OrientationOf reads back
// with atan2.
glm::mat2 Turn(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return glm::mat2(glm::vec2(c, s), glm::vec2(-s, c));
}

} // namespace

std::size_t StampCache::KeyHash::operator()(const Key& key) const {
    uint64_t h = reinterpret_cast<uintptr_t>(key.shape);
    h = (h ^ static_cast<uint32_t>(key.scale)) * 0x9E3779B97F4A7C15ull;
    // The mirrored flag takes bit 0 and the turn the bits above it, so the two cannot overlap.
    h = (h ^ (static_cast<uint64_t>(static_cast<uint16_t>(key.turn)) << 1 | (key.mirrored ? 1u : 0u))) * 0xBF58476D1CE4E5B9ull;
    // Folds high bits into the low ones, which alone pick the slot in recent_.
    return static_cast<std::size_t>(h ^ (h >> 31));
}

StampCache::StampCache(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

StampCache::~StampCache() {
    // The raster still draws into scratch_, so it has to finish before the surface is freed.
    raster_.End();
    if (scratch_) SDL_FreeSurface(scratch_);
}

StampCache::Orientation StampCache::OrientationOf(const glm::mat2& toPixels) {
    return {std::atan2(toPixels[0].y, toPixels[0].x), glm::determinant(toPixels) < 0.0f};
}

const StampCache::Stamp* StampCache::Get(const PieceShapeRef& shape, const glm::mat2& toPixels) {
    if (!shape || !std::isfinite(glm::determinant(toPixels))) return nullptr;
    return Get(shape, glm::length(toPixels[0]) * shape->radius, OrientationOf(toPixels));
}

const StampCache::Stamp* StampCache::Get(const PieceShapeRef& shape, float pixelRadius, Orientation orientation) {
    // The comparisons are negated so that NaN, which fails every comparison, is turned away too.
    if (!shape || !(shape->radius > 0.0f) || !(pixelRadius * 2.0f < LargestPixels) || !(pixelRadius >= 0.0f) ||
        !std::isfinite(orientation.radians)) {
        return nullptr;
    }
    const int symmetry = std::max(shape->symmetry, 1);
    const float period = 2.0f * std::numbers::pi_v<float> / static_cast<float>(symmetry);
    // From the quantised size, so that one key always means one turn.
    const auto scale = static_cast<int32_t>(RoundHalfAway(pixelRadius * ScaleSteps));
    const int revolution = scale > 8 * ScaleSteps ? 2 * TurnSteps : TurnSteps;
    // A symmetry of 5 gives 64 / 5 = 12.8, so 13 steps over a period of 72 degrees, or 26 steps
    // above 8 pixels.
    const int steps = std::max(1, static_cast<int>(RoundHalfAway(static_cast<float>(revolution) / static_cast<float>(symmetry))));
    float angle = std::fmod(orientation.radians, period);
    // fmod keeps the sign of its input, so a negative turn is brought into the period here.
    if (angle < 0.0f) angle += period;
    // The remainder wraps a turn that rounds up to a whole period: 70 of 72 degrees in 13 steps
    // gives 12.6, rounded to 13, which is step 0.
    const int turn = static_cast<int>(RoundHalfAway(angle / period * static_cast<float>(steps))) % steps;
    const Key key{shape.get(), scale, static_cast<int16_t>(turn),
                  orientation.mirrored};

    const std::size_t hash = KeyHash()(key);
    Recent& recent = recent_[hash % RecentSlots];
    // Different keys can share a slot, so the whole key is compared; a mismatch falls through to
    // the map and the slot is overwritten.
    if (recent.entry && recent.key == key) {
        recent.entry->lastUsedFrame = frame_;
        return &recent.entry->stamp;
    }
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
        found->second.lastUsedFrame = frame_;
        recent = {key, &found->second};
        return &found->second.stamp;
    }
    if (unavailable_ || entries_.size() >= 2 * capacity_) return nullptr;

    // The stamp is cut at the quantised size and turn, so every piece it stands for looks alike.
    const float quantisedScale = static_cast<float>(key.scale) / ScaleSteps / shape->radius;
    glm::mat2 map = quantisedScale * Turn(static_cast<float>(turn) * period / static_cast<float>(steps));
    // Multiplied on the right, the flip of y happens before the turn and leaves the x axis where
    // the orientation put it.
    if (key.mirrored) map = map * glm::mat2(glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, -1.0f));
    Entry entry;
    if (!Rasterise(*shape, map, entry.stamp)) return nullptr;
    entry.shape = shape;
    entry.lastUsedFrame = frame_;
    // The key was not found above, so this always inserts. References to unordered_map elements
    // survive rehashing, which lets recent_ and callers hold pointers while more entries are
    // added.
    Entry& added = entries_.emplace(key, std::move(entry)).first->second;
    recent = {key, &added};
    return &added.stamp;
}

bool StampCache::Rasterise(const PieceShape& shape, const glm::mat2& toPixels, Stamp& stamp) {
    if (!scratch_) {
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, ScratchSize, ScratchSize, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!scratch_ || !raster_.Begin(scratch_)) {
            Log::Error(std::string("Stamps cannot be made, small shapes are painted as triangles: ") + SDL_GetError());
            if (scratch_) SDL_FreeSurface(scratch_);
            scratch_ = nullptr;
            unavailable_ = true; // and no second try every frame
            return false;
        }
    }
    auto* pixels = static_cast<uint8_t*>(scratch_->pixels);
    const glm::vec2 centre(static_cast<float>(ScratchCentre));
    vertices_.clear();
    glm::vec2 low(static_cast<float>(ScratchSize)), high(0.0f);
    for (const glm::vec2& v : shape.vertices) {
        const glm::vec2 at = centre + toPixels * v;
        // Opaque white makes a covered pixel nonzero whatever the piece's own colour; the colour
        // is given when the stamp is laid.
        vertices_.push_back({{at.x, at.y}, SDL_Color{255, 255, 255, 255}, {0.0f, 0.0f}});
        low = glm::min(low, at);
        high = glm::max(high, at);
    }
    // Only the pixels whose centres may lie within the shape's box are cleared and read back: a
    // small star would otherwise pay for the whole scratch surface.
    const auto within = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(ScratchSize))); };
    // One pixel of margin on each side, kept within the surface. With no vertices low stays 64 and
    // high 0, so x0 and x1 both become 63 and the box is empty.
    const int x0 = within(std::floor(low.x) - 1.0f), x1 = std::max(x0, within(std::ceil(high.x) + 1.0f));
    const int y0 = within(std::floor(low.y) - 1.0f), y1 = std::max(y0, within(std::ceil(high.y) + 1.0f));
    auto rowAt = [&](int y) { return reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * scratch_->pitch); };
    for (int y = y0; y < y1; ++y) std::fill(rowAt(y) + x0, rowAt(y) + x1, 0u);
    const SDL_Rect box{x0, y0, x1 - x0, y1 - y0};
    // Drawing is held to the area just cleared, the same area that is read back below.
    raster_.SetClip(&box);
    indices_.assign(shape.indices.begin(), shape.indices.end());
    raster_.Triangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()));

    stamp.spans.clear();
    stamp.top = stamp.bottom = 0;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* row = rowAt(y);
        for (int x = x0; x < x1;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            // Runs are half-open and relative to the centre: pixels 30 to 33 on row 31 become dy
            // -1, x0 -2, x1 2. A gap within a row starts another span.
            const int from = x;
            while (x < x1 && row[x] != 0) ++x;
            if (stamp.spans.empty()) stamp.top = y - ScratchCentre;
            stamp.bottom = y - ScratchCentre + 1;
            stamp.spans.push_back({static_cast<int16_t>(y - ScratchCentre), static_cast<int16_t>(from - ScratchCentre),
                                   static_cast<int16_t>(x - ScratchCentre)});
        }
    }
    // A shape that covers no pixel centre also succeeds, with no spans and top equal to bottom,
    // and is cached like the others.
    return true;
}

void StampCache::EndFrame() {
    if (entries_.size() > capacity_) {
        // The slots point into entries_, so they are emptied before anything is erased.
        recent_.fill(Recent{});
        std::erase_if(entries_, [this](const auto& item) { return item.second.lastUsedFrame != frame_; });
        // A frame that used more than the capacity starts the next one afresh.
        if (entries_.size() > capacity_) entries_.clear();
    }
    ++frame_;
}

} // namespace engine
