#pragma once
#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstring>
#include <vector>

namespace engine {

class GameObject;

// Placement of an object: local position, rotation and scale relative to its parent, and the world
// forms derived from them. Rotations are quaternions so that half turns stay exact.
class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : gameObject_(owner) {}

    GameObject& gameObject() const { return gameObject_; }

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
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

private:
    friend class GameObject;
    friend class Engine;
    GameObject& gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// Whether two plain values are the same bit for bit: a NaN that stays put is unchanged, -0 and +0
// differ. What the caches of placements compare with.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The local placement of a transform and of each of its ancestors as they stood when recorded, so
// that whatever was worked out from the world placement can be kept until one of them moves. Values
// are compared bit for bit (a NaN that stays put has not moved); a new parent anywhere counts.
class PlacementRecord {
public:
    void Record(const Transform& transform);
    // True when nothing was recorded, or the transform recorded then (which must still be alive)
    // or an ancestor has moved, turned, scaled or changed parent since. Ancestors are reached
    // through the recorded parents, each confirmed before it is read.
    bool Changed() const;

private:
    struct Link {
        const Transform* transform = nullptr;
        const Transform* parent = nullptr;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    static bool Moved(const Link& link);

    // Most chains are short: they are kept in place, so checking one reads no further storage.
    static constexpr std::size_t kInlineLinks = 3;
    Link near_[kInlineLinks];
    std::size_t count_ = 0;
    std::vector<Link> far_; // the links beyond the first few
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
