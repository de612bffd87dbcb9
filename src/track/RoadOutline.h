#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace velkar {

// The ground of one road piece on the plane: a closed outline with its bounds. A point on the
// outline itself may count either way; the pieces overlap at their seams, so that does not matter.
class RoadOutline {
public:
    // How far the outline reaches past a piece's exit line, so that the seam with the next piece
    // has no gap however the two were rounded when laid.
    static constexpr float ExitOverlap = 0.02f;

    RoadOutline() = default;
    // The road between a left and a right edge, both drawn from the entry to the exit. Empty when
    // an edge has no point or a point is not finite.
    static RoadOutline Between(const std::vector<glm::vec2>& left, const std::vector<glm::vec2>& right);

    // The same outline carried by an affine map of the plane (`map(p)` gives the new point).
    template <class Map>
    RoadOutline Mapped(const Map& map) const {
        std::vector<glm::vec2> moved;
        moved.reserve(points_.size());
        for (const glm::vec2& p : points_) moved.push_back(map(p));
        return RoadOutline(std::move(moved));
    }

    bool Empty() const { return points_.size() < 3; }
    // Whether `p` lies inside; bounds are tested before the outline.
    bool Contains(glm::vec2 p) const;
    const std::vector<glm::vec2>& Points() const { return points_; }

private:
    explicit RoadOutline(std::vector<glm::vec2> points);
    std::size_t BandOf(float y) const;

    std::vector<glm::vec2> points_;
    glm::vec2 min_{0.0f};
    glm::vec2 max_{0.0f};
    // The outline's sides sorted into horizontal bands of its bounds, so that a point is tested
    // against the few sides that reach its height: side k runs from point k to the next.
    float bandsPerUnit_ = 0.0f;
    std::size_t bandCount_ = 1;
    std::vector<uint32_t> bandStart_; // band b holds bandSides_[bandStart_[b] .. bandStart_[b + 1])
    std::vector<uint32_t> bandSides_;
};

} // namespace velkar
