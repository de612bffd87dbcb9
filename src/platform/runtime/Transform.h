#pragma once
#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// Whether two plain values are the same bit for bit: a NaN that stays put is unchanged, -0 and +0
// differ. What a placement value set anew is compared with.
template <typename T>
bool SameBits(const T& a, const T& b) {
    if constexpr (sizeof(T) % sizeof(uint32_t) == 0) {
        // Word by word in registers: a library memcmp call costs more than the comparison.
        constexpr std::size_t words = sizeof(T) / sizeof(uint32_t);
        uint32_t x[words];
        uint32_t y[words];
        std::memcpy(x, &a, sizeof(T));
        std::memcpy(y, &b, sizeof(T));
        uint32_t differ = 0;
        for (std::size_t i = 0; i < words; ++i) differ |= x[i] ^ y[i];
        return differ == 0;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

// A local placement value of a transform that, like a property, is read whole and set whole, and
// tells its transform when it is set to something else. Component writes
// (`localPosition.x = 1`) do not compile, so no change can slip past the mark: set the whole
// value, or read components through value().
template <typename T>
class LocalValue {
public:
    LocalValue(Transform& owner, const T& initial) : owner_(owner), value_(initial) {}
    LocalValue(const LocalValue&) = delete;
    LocalValue& operator=(const LocalValue& other) { return *this = other.value_; }
    LocalValue& operator=(const T& v);
    LocalValue& operator+=(const T& d) { return *this = value_ + d; }
    LocalValue& operator-=(const T& d) { return *this = value_ - d; }

    operator const T&() const { return value_; }
    const T& value() const { return value_; }
    friend bool operator==(const LocalValue& a, const T& b) { return a.value_ == b; }

private:
    Transform& owner_;
    T value_;
};

// Placement of an object: local position, rotation and scale relative to its parent, and the world
// forms derived from them. Rotations are quaternions so that half turns stay exact.
class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : gameObject_(owner) {}

    GameObject& gameObject() const { return gameObject_; }

    LocalValue<glm::vec3> localPosition{*this, glm::vec3(0.0f)};
    LocalValue<glm::quat> localRotation{*this, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    LocalValue<glm::vec3> localScale{*this, glm::vec3(1.0f)};

    glm::vec3 position() const { return parent_ ? parent_->TransformPoint(localPosition.value()) : localPosition.value(); }
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const { return parent_ ? parent_->rotation() * localRotation.value() : localRotation.value(); }
    void SetRotation(const glm::quat& world);
    void SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation);

    // World directions of the local axes; exact for quarter and half turns.
    glm::vec3 up() const;
    glm::vec3 right() const;
    glm::vec3 forward() const;
    // Turns the object so that its up direction becomes `direction` while its depth axis stays.
    void SetUp2D(const glm::vec2& direction);

    // Rotates about the object's own depth axis by `degrees` (positive turns +x towards +y).
    void RotateZ(float degrees);

    // Maps a point from local to world space, scale included; quarter and half turns map exactly.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    // The same for several points at once, in place: one walk up the parents for all of them.
    template <std::size_t N>
    void TransformPoints(glm::vec3 (&points)[N]) const {
        const glm::mat3& matrix = LocalMatrix();
        for (glm::vec3& p : points) p = localPosition.value() + matrix * (localScale.value() * p);
        if (parent_) parent_->TransformPoints(points);
    }
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    // World scale, assuming no rotated non-uniform scale in the chain (true for everything we build).
    glm::vec3 lossyScale() const;

    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorld the world placement is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    Transform* Find(const std::string& childName) const;

    // Moves of this transform and its ancestors are counted on one clock shared by every
    // transform: the tick of the last change of its local placement or parent, or of an
    // ancestor's, that anyone may not have seen yet. PlacementClock tells whether it moved since.
    uint64_t movedAt() const { return movedAt_; }
    // A holder of many records (the physics world's statics) watches their transforms: a move of
    // a watched transform, its own or an ancestor's, also advances PlacementClock::WatchedMoves,
    // so that one look tells the holder whether any of its records can have changed. Watching
    // changes nothing of the placement; every Watch is matched by an Unwatch.
    void Watch() const { ++watchers_; }
    void Unwatch() const {
        if (watchers_ > 0) --watchers_;
    }

private:
    friend class GameObject;
    friend class Engine;
    template <typename T>
    friend class LocalValue;
    // Marks this transform and everything under it as moved now.
    void MarkMoved();
    void MarkTree(uint64_t tick);
    // Rotation::Matrix(localRotation), made again only when the rotation's bits differ from the
    // ones it was made from, so it cannot go stale whatever sets the rotation.
    const glm::mat3& LocalMatrix() const;

    GameObject& gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t movedAt_ = 0;
    mutable uint32_t watchers_ = 0;
    mutable glm::quat matrixOf_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::mat3 matrix_{1.0f};
};

template <typename T>
LocalValue<T>& LocalValue<T>::operator=(const T& v) {
    // Writing back what is there (NaN included) is no move.
    if (!SameBits(value_, v)) {
        value_ = v;
        owner_.MarkMoved();
    }
    return *this;
}

// The clock transforms' moves are counted on. A reading taken now tells later whether a transform
// (or any of its ancestors) has moved since: MovedSince(transform, reading).
namespace PlacementClock {
// The current tick, noted as seen: moves after it get later ticks.
uint64_t Read();
// Counts the moves of watched transforms (and of their ancestors); it only ever grows.
uint64_t WatchedMoves();
inline bool MovedSince(const Transform& transform, uint64_t reading) { return transform.movedAt() > reading; }
} // namespace PlacementClock

// Whether a transform has moved since it was recorded: its own local placement, its parent or any
// ancestor's placement changed. Constant time: transforms mark themselves and their subtree when
// they move, so no ancestor is compared. Writing back the same bits is no move.
class PlacementRecord {
public:
    void Record(const Transform& transform);
    // True when nothing was recorded, or the transform recorded then (which must still be alive)
    // or an ancestor has moved, turned, scaled or changed parent since.
    bool Changed() const { return !transform_ || PlacementClock::MovedSince(*transform_, reading_); }

private:
    const Transform* transform_ = nullptr;
    uint64_t reading_ = 0;
};

// Rotation helpers with exact results where the game relies on them.
namespace Rotation {
// About the depth axis by `degrees`; multiples of 90 degrees are exact.
glm::quat AboutZ(float degrees);
glm::quat AboutX(float degrees);
glm::quat AboutY(float degrees);
// Euler angles in degrees, applied about z, then x, then y (the order the scenes were authored in).
glm::quat Euler(const glm::vec3& degrees);
// Half turns about the world x or y axis, exact (no cosine rounding).
glm::quat HalfTurnX();
glm::quat HalfTurnY();
// Angle of a rotation's up direction about the depth axis, in degrees, measured from +y.
float ZAngle(const glm::quat& rotation);
// The rotation as a matrix whose entries within rounding of 0 or +-1 are made exact, so that
// chains of quarter and half turns map whole-number points to whole-number points.
glm::mat3 Matrix(const glm::quat& rotation);
// Rotates a vector through Matrix().
glm::vec3 Apply(const glm::quat& rotation, const glm::vec3& v);
} // namespace Rotation

} // namespace engine
