#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Task.h"

namespace engine {
class GameObject;
}

namespace velkar {

// The gate across a module's entry: passing it lays the next module and counts a gate; touching
// one side closes the half on the other side.
class ClosingGateScript final : public engine::Component {
public:
    engine::Ref<engine::GameObject> left;
    engine::Ref<engine::GameObject> right;

    void CloseLeftGate();
    void CloseRightGate();
    void OnContactBegin(const engine::Contact& contact) override;

    float Scale() const { return scale; }
    static constexpr float ClosedScale = 1.938f;

private:
    engine::Task CloseTask(engine::Ref<engine::GameObject> half);
    float speed = 2.0f;
    float scale = 0.01f;
};

class LeftGateColliderScript final : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainGate;
    void OnContactBegin(const engine::Contact& contact) override;
};

class RightGateColliderScript final : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainGate;
    void OnContactBegin(const engine::Contact& contact) override;
};

} // namespace velkar
