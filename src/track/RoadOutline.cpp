/*
 * Turns the two edges of a road piece into one closed ring and answers whether a point lies inside
 * it. Between joins the edges, the private constructor takes the bounds and files each side under
 * the horizontal bands it touches, and Contains tests just the sides of the point's own band. Both
 * go through BandOf, so a point and the sides that reach its height meet in the same band.
 */
#include "track/RoadOutline.h"

#include <algorithm>
#include <cmath>

namespace velkar {

RoadOutline::RoadOutline(std::vector<glm::vec2> points) : points_(std::move(points)) {
    // One coordinate that is not finite empties the whole outline. The bands are then never built,
    // and Contains must answer false before it reads them.
    for (const glm::vec2& p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            points_.clear();
            break;
        }
    }
    if (Empty()) {
        points_.clear();
        return;
    }
    min_ = max_ = points_.front();
    for (const glm::vec2& p : points_) {
        min_ = glm::min(min_, p);
        max_ = glm::max(max_, p);
    }
    const std::size_t n = points_.size();
    // One band for about four points, from 1 to 64: 40 points give 10 bands, 1000 points give 64.
    const std::size_t bands = std::clamp<std::size_t>(n / 4, 1, 64);
    const float height = max_.y - min_.y;
    bandsPerUnit_ = height > 0.0f ? static_cast<float>(bands) / height : 0.0f;
    bandCount_ = bandsPerUnit_ > 0.0f ? bands : 1;
    // Counted first, then filled in side order: each band lists its sides by index, in one block.
    auto forEachBand = [this, n](auto&& visit) {
        for (std::size_t k = 0; k < n; ++k) {
            const float y0 = points_[k].y;
            const float y1 = points_[k + 1 < n ? k + 1 : 0].y;
            const std::size_t last = BandOf(std::max(y0, y1));
            for (std::size_t b = BandOf(std::min(y0, y1)); b <= last; ++b) visit(b, static_cast<uint32_t>(k));
        }
    };
    bandStart_.assign(bandCount_ + 1, 0);
    forEachBand([this](std::size_t b, uint32_t) { ++bandStart_[b + 1]; });
    // Running sums turn counts into start offsets: counts of 2, 3 and 1, held as 0 2 3 1, become 0
    // 2 5 6.
    for (std::size_t b = 0; b < bandCount_; ++b) bandStart_[b + 1] += bandStart_[b];
    bandSides_.resize(bandStart_.back());
    std::vector<uint32_t> next(bandStart_.begin(), bandStart_.end() - 1);
    forEachBand([this, &next](std::size_t b, uint32_t k) { bandSides_[next[b]++] = k; });
}

std::size_t RoadOutline::BandOf(float y) const {
    const float at = (y - min_.y) * bandsPerUnit_;
    // Written as a negation so that NaN also ends in band 0 and never reaches the cast.
    if (!(at > 0.0f)) return 0;
    if (at >= static_cast<float>(bandCount_)) return bandCount_ - 1;
    return static_cast<std::size_t>(at);
}

RoadOutline RoadOutline::Between(const std::vector<glm::vec2>& left, const std::vector<glm::vec2>& right) {
    if (left.empty() || right.empty()) return {};
    std::vector<glm::vec2> points;
    points.reserve(left.size() + right.size() + 2);
    points.insert(points.end(), left.begin(), left.end());
    // Forward at the exit is the exit line, left to right, turned a quarter to the left.
    const glm::vec2 across = right.back() - left.back();
    const float width = glm::length(across);
    if (width > 0.0f && std::isfinite(width)) {
        // An exit from (-1, 5) to (1, 5) gives across (2, 0) and forward (0, 0.02).
        const glm::vec2 forward = glm::vec2(-across.y, across.x) * (ExitOverlap / width);
        points.push_back(left.back() + forward);
        points.push_back(right.back() + forward);
    }
    points.insert(points.end(), right.rbegin(), right.rend());
    return RoadOutline(std::move(points));
}

bool RoadOutline::Contains(glm::vec2 p) const {
    if (p.x < min_.x || p.x > max_.x || p.y < min_.y || p.y > max_.y || Empty()) return false;
    // Even-odd rule: count the outline's crossings of the ray from p towards +x.
    bool inside = false;
    const std::size_t n = points_.size();
    const std::size_t band = BandOf(p.y);
    for (uint32_t s = bandStart_[band]; s < bandStart_[band + 1]; ++s) {
        const uint32_t k = bandSides_[s];
        const glm::vec2 a = points_[k];
        const glm::vec2 b = points_[k + 1 < n ? k + 1 : 0]; // no division on the per-frame path
        // A horizontal side fails the first test, so the division never has a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

} // namespace velkar
