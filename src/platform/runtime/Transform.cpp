#include "platform/runtime/Transform.h"

#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

// The last tick handed to a move, and the highest tick a reading has noted. Atomic because
// engines on other threads (tests) move their own transforms on the same clock.
std::atomic<uint64_t> lastTick{0};
std::atomic<uint64_t> lastSeen{0};
std::atomic<uint64_t> watchedMoves{0};

} // namespace

uint64_t PlacementClock::Read() {
    const uint64_t now = lastTick.load(std::memory_order_relaxed);
    uint64_t seen = lastSeen.load(std::memory_order_relaxed);
    while (seen < now && !lastSeen.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return now;
}

uint64_t PlacementClock::WatchedMoves() { return watchedMoves.load(std::memory_order_relaxed); }

void Transform::MarkMoved() {
    // Marked after the last reading, this transform and its whole subtree already read as moved
    // to every record, so a second change before anyone looks costs nothing.
    if (movedAt_ > lastSeen.load(std::memory_order_relaxed)) return;
    MarkTree(lastTick.fetch_add(1, std::memory_order_relaxed) + 1);
}

void Transform::MarkTree(uint64_t tick) {
    movedAt_ = tick;
    if (watchers_ != 0) watchedMoves.fetch_add(1, std::memory_order_relaxed);
    for (Transform* child : children_) child->MarkTree(tick);
}

const glm::mat3& Transform::LocalMatrix() const {
    if (!SameBits(matrixOf_, localRotation.value())) {
        matrix_ = Rotation::Matrix(localRotation);
        matrixOf_ = localRotation;
    }
    return matrix_;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const glm::quat& world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    SetPosition(world);
    SetRotation(worldRotation);
}

glm::vec3 Transform::up() const {
    return parent_ ? Rotation::Apply(rotation(), glm::vec3(0, 1, 0)) : LocalMatrix() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
    return parent_ ? Rotation::Apply(rotation(), glm::vec3(1, 0, 0)) : LocalMatrix() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::forward() const {
    return parent_ ? Rotation::Apply(rotation(), glm::vec3(0, 0, 1)) : LocalMatrix() * glm::vec3(0, 0, 1);
}

void Transform::SetUp2D(const glm::vec2& direction) {
    const float len = glm::length(direction);
    if (!(len > 0.0f)) return;
    const glm::vec2 d = direction / len;
    const glm::vec3 currentUp = up();
    const float current = std::atan2(currentUp.y, currentUp.x);
    const float wanted = std::atan2(d.y, d.x);
    // A turn about the world depth axis leaves the object's own depth axis where it is.
    const glm::quat turn = glm::angleAxis(wanted - current, glm::vec3(0, 0, 1));
    SetRotation(glm::normalize(turn * rotation()));
}

void Transform::RotateZ(float degrees) {
    // Spinners and the pieces of a burst each turn by their own angle every frame: the turns of
    // recent angles are kept, by the angle's bits (every entry starts as +0's, the identity).
    struct Turn {
        uint32_t bits = 0;
        glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    };
    thread_local std::array<Turn, 64> turns{};
    uint32_t bits;
    std::memcpy(&bits, &degrees, sizeof bits);
    Turn& slot = turns[(bits * 2654435761u) >> 26];
    if (slot.bits != bits) {
        slot.bits = bits;
        slot.turn = Rotation::AboutZ(degrees);
    }
    localRotation = glm::normalize(localRotation.value() * slot.turn);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    const glm::vec3 inParent = localPosition.value() + LocalMatrix() * (localScale.value() * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    // The transpose of a rotation matrix is its inverse, and keeps the snapped entries exact.
    const glm::vec3 unrotated = glm::transpose(LocalMatrix()) * (inParent - localPosition.value());
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    const glm::vec3& scale = localScale;
    return {safeDiv(unrotated.x, scale.x), safeDiv(unrotated.y, scale.y), safeDiv(unrotated.z, scale.z)};
}

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale.value() : localScale;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) return; // never make a cycle
    }
    const bool wasActive = gameObject_.activeInHierarchy();
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    MarkMoved();
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        glm::vec3 scale;
        for (int i = 0; i < 3; ++i) scale[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        localScale = scale;
    }
    gameObject_.OnParentChanged(wasActive);
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* child : children_) {
        if (child->gameObject().name == childName) return child;
    }
    return nullptr;
}

void PlacementRecord::Record(const Transform& transform) {
    transform_ = &transform;
    reading_ = PlacementClock::Read();
}

namespace Rotation {
namespace {

// A turn about one axis (0, 1, 2 for x, y, z); quarter turns get exact components.
glm::quat AboutAxis(int axis, float degrees) {
    float w;
    float s;
    const float turns = degrees / 90.0f;
    if (std::isfinite(turns) && std::fabs(turns - std::round(turns)) < 1e-6f) {
        const float h = std::sqrt(0.5f);
        switch (((std::lround(turns) % 4) + 4) % 4) {
        case 0: w = 1.0f; s = 0.0f; break;
        case 1: w = h; s = h; break;
        case 2: w = 0.0f; s = 1.0f; break;
        default: w = h; s = -h; break;
        }
    } else {
        const float half = glm::radians(degrees) * 0.5f;
        w = std::cos(half);
        s = std::sin(half);
    }
    return {w, axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f};
}

float Snap(float v) {
    constexpr float tolerance = 1e-6f;
    if (std::fabs(v) < tolerance) return 0.0f;
    if (std::fabs(v - 1.0f) < tolerance) return 1.0f;
    if (std::fabs(v + 1.0f) < tolerance) return -1.0f;
    return v;
}

} // namespace

glm::quat AboutZ(float degrees) { return AboutAxis(2, degrees); }
glm::quat AboutX(float degrees) { return AboutAxis(0, degrees); }
glm::quat AboutY(float degrees) { return AboutAxis(1, degrees); }

glm::quat Euler(const glm::vec3& degrees) {
    return AboutY(degrees.y) * AboutX(degrees.x) * AboutZ(degrees.z);
}

glm::quat HalfTurnX() { return {0.0f, 1.0f, 0.0f, 0.0f}; }
glm::quat HalfTurnY() { return {0.0f, 0.0f, 1.0f, 0.0f}; }

float ZAngle(const glm::quat& rotation) {
    const glm::vec3 u = Apply(rotation, glm::vec3(0, 1, 0));
    return glm::degrees(std::atan2(-u.x, u.y));
}

glm::mat3 Matrix(const glm::quat& rotation) {
    glm::mat3 m = glm::mat3_cast(rotation);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) m[c][r] = Snap(m[c][r]);
    }
    return m;
}

glm::vec3 Apply(const glm::quat& rotation, const glm::vec3& v) { return Matrix(rotation) * v; }

} // namespace Rotation
} // namespace engine
