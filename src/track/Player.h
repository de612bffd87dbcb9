#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"
#include "platform/ui/EventTrigger.h"

#include <cstdint>

namespace engine {
class CircleCollider2D;
class GameObject;
}

namespace velkar {

class MainManager;

// The ball: rolls along its heading, turns while a steering button is held, accelerates after
// the start marker, and reacts to edges, markers, gems and shields.
class Player final : public engine::Component {
public:
    engine::PrefabRef ExplosionParticles;
    engine::PrefabRef Confetti;
    engine::PrefabRef GemParticles;
    engine::Ref<engine::GameObject> Shield;

    static bool GodMode;
    static bool InTutorial;

    float Speed() const { return speed; }
    void Speed(float value);

    void ButtonSetup(engine::GameObject* leftButton, engine::GameObject* rightButton);
    void OnPointerDownDelegateLeft(const engine::PointerEventData& data);
    void OnPointerDownDelegateRight(const engine::PointerEventData& data);
    void OnPointerUpDelegateLeft(const engine::PointerEventData& data);
    void OnPointerUpDelegateRight(const engine::PointerEventData& data);
    void DestroyPlayer();
    void StartMoving() { SetEnabled(true); }
    void IsAccelerating(bool accelerating) { isAccelerating = accelerating; }
    void SetMainManager(MainManager* manager);

    // Read by the game manager, the tests and the autopilot.
    bool isAccelerating = false;
    engine::Ref<MainManager> mainManager;
    float Direction() const { return direction; }
    float SlowValue() const { return slowValue; }
    float RotationSpeed() const { return rotationSpeed; }
    bool IsLeftButtonPressed() const { return isLeftButtonPressed; }
    bool IsRightButtonPressed() const { return isRightButtonPressed; }
    bool TutorialLeft() const { return tutorialLeft; }
    bool TutorialRight() const { return tutorialRight; }
    bool TutorialFirstStageCompleted() const { return tutorialFirstStageCompleted; }

    void Awake() override;
    void Update() override;
    // A ball whose centre lies outside every laid module's road dies as at the edge, shield or not.
    void LateUpdate() override;
    void OnContactBegin(const engine::Contact& contact) override;

    // One frame of motion with the given frame duration (the Update step).
    void Step(float dt);

private:
    float speed = 0.0f;
    float direction = 0.0f;
    float rotationSpeed = 0.0f;
    bool isLeftButtonPressed = false;
    bool isRightButtonPressed = false;
    bool tutorialLeft = false;
    bool tutorialRight = false;
    bool tutorialFirstStageCompleted = false;
    float slowValue = 1.0f;
    engine::Ref<engine::CircleCollider2D> circle;
    int64_t bouncedInFrame = -1;

    bool IsOffRoad() const;
    void Die();
    void Press(bool left);
    void TutorialPress(bool left);
};

} // namespace velkar
