/*
 * Keeps a world-space copy of each module's outline and tests points against those whose module
 * still stands. Add drops destroyed pieces before recording a new one, and lookups start from the
 * piece that matched last.
 */
#include "track/LaidRoad.h"

#include "track/TrackModule.h"

#include "platform/runtime/GameObject.h"

namespace velkar {

void LaidRoad::Clear() {
    pieces_.clear();
    lastFound_ = 0;
}

bool LaidRoad::Standing(const Piece& piece) {
    const TrackModule* module = piece.module.get();
    return module && !module->IsDestroyed() && !module->gameObject().IsDestroyed();
}

void LaidRoad::Add(TrackModule& module) {
    std::erase_if(pieces_, [](const Piece& p) { return !Standing(p); });
    // Erasing shifts the indices, so the remembered one may now name another piece.
    lastFound_ = 0;
    if (module.Outline.Empty()) return;
    const engine::Transform& t = module.transform();
    RoadOutline ground = module.Outline.Mapped([&t](glm::vec2 p) {
        const glm::vec3 w = t.TransformPoint({p.x, p.y, 0.0f});
        return glm::vec2(w.x, w.y);
    });
    pieces_.push_back({&module, std::move(ground)});
}

bool LaidRoad::IsOffRoad(glm::vec2 point) const {
    if (lastFound_ < pieces_.size()) {
        const Piece& last = pieces_[lastFound_];
        if (last.ground.Contains(point) && Standing(last)) return false;
    }
    bool anyStanding = false;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!Standing(pieces_[i])) continue;
        anyStanding = true;
        // The remembered piece has already been tested above and need not be tested twice.
        if (i != lastFound_ && pieces_[i].ground.Contains(point)) {
            lastFound_ = i;
            return false;
        }
    }
    // With no piece standing this is false, so a ball is not judged off a road that does not
    // exist.
    return anyStanding;
}

std::size_t LaidRoad::Count() const {
    std::size_t n = 0;
    for (const Piece& p : pieces_) n += Standing(p) ? 1 : 0;
    return n;
}

} // namespace velkar
