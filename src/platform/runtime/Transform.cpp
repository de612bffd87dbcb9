#include "platform/runtime/Transform.h"

#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition;
    return parent_->TransformPoint(localPosition);
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    if (!parent_) return localRotation;
    return parent_->rotation() * localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void Transform::SetPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    SetPosition(world);
    SetRotation(worldRotation);
}

void Transform::SetUp2D(const glm::vec2& direction) {
    const float len = glm::length(direction);
    if (len <= 0.0f) return;
    const glm::vec2 d = direction / len;
    const glm::vec3 currentUp = up();
    const float current = std::atan2(currentUp.y, currentUp.x);
    const float wanted = std::atan2(d.y, d.x);
    // A turn about the world depth axis leaves the object's own depth axis where it is.
    const glm::quat turn = glm::angleAxis(wanted - current, glm::vec3(0, 0, 1));
    SetRotation(glm::normalize(turn * rotation()));
}

void Transform::RotateZ(float degrees) {
    localRotation = glm::normalize(localRotation * Rotation::AboutZ(degrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    const glm::vec3 inParent = localPosition + localRotation * (localScale * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const glm::vec3 unrotated = glm::inverse(localRotation) * (inParent - localPosition);
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
            safeDiv(unrotated.z, localScale.z)};
}

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale : localScale;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) return; // never make a cycle
    }
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        localScale = worldScale / parentScale;
    }
    gameObject_.OnParentChanged();
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* child : children_) {
        if (child->gameObject().name == childName) return child;
    }
    return nullptr;
}

namespace Rotation {

glm::quat AboutZ(float degrees) {
    // Exact quarter turns keep the track's right angles free of drift.
    const float turns = degrees / 90.0f;
    if (std::fabs(turns - std::round(turns)) < 1e-6f) {
        const int q = ((static_cast<int>(std::lround(turns)) % 4) + 4) % 4;
        const float h = std::sqrt(0.5f);
        switch (q) {
        case 0: return {1.0f, 0.0f, 0.0f, 0.0f};
        case 1: return {h, 0.0f, 0.0f, h};
        case 2: return {0.0f, 0.0f, 0.0f, 1.0f};
        default: return {h, 0.0f, 0.0f, -h};
        }
    }
    const float half = glm::radians(degrees) * 0.5f;
    return {std::cos(half), 0.0f, 0.0f, std::sin(half)};
}

glm::quat HalfTurnX() { return {0.0f, 1.0f, 0.0f, 0.0f}; }
glm::quat HalfTurnY() { return {0.0f, 0.0f, 1.0f, 0.0f}; }

float ZAngle(const glm::quat& rotation) {
    const glm::vec3 u = rotation * glm::vec3(0, 1, 0);
    return glm::degrees(std::atan2(-u.x, u.y));
}

} // namespace Rotation
} // namespace engine
