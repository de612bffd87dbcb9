/*
 * Handles the ball touching a module's gate: the gate's own collider asks for the next module and
 * counts a segment as passed, while each side collider makes the opposite half grow. The side
 * scripts reach the gate's script through mainGate and start its tasks, which widen a half a
 * little every frame.
 */
#include "track/ClosingGateScript.h"

#include "track/Levels.h"
#include "track/TrackGenerator.h"
#include "ui/AudioManager.h"

#include "platform/physics/Collider2D.h"
#include "platform/runtime/Engine.h"

namespace velkar {

namespace {
// The gate's own collider is the one across the road; the side colliders sit on child objects.
bool IsOwnCollider(const engine::Contact& contact, const engine::GameObject& self) {
    return contact.ownCollider && &contact.ownCollider->gameObject() == &self;
}
} // namespace

void ClosingGateScript::OnContactBegin(const engine::Contact& contact) {
    if (contact.otherTag != "Player" || !IsOwnCollider(contact, gameObject())) return;
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayClip(AudioManager::AudioClipType::CloseGap);
    if (TrackGenerator* generator = TrackGenerator::instance.get()) generator->SetNextModule(false);
    // The count must drop first, since UpdateLevelProgress computes the progress from it: with a
    // budget of 4, going from 4 to 3 gives 0.25.
    Levels::PlayerSegmentsLeft -= 1;
    Levels::UpdateLevelProgress();
}

void ClosingGateScript::CloseLeftGate() { StartTask(CloseTask(left), "CloseLeftGate"); }
void ClosingGateScript::CloseRightGate() { StartTask(CloseTask(right), "CloseRightGate"); }

// The reference is passed by value, so the coroutine keeps its own copy across frames.
engine::Task ClosingGateScript::CloseTask(engine::Ref<engine::GameObject> half) {
    // Both halves share `scale`: two running tasks make it grow twice as fast.
    while (scale < ClosedScale) {
        // A lone task needs about 0.96 s to grow from 0.01 to 1.938 at speed 2, and its last step
        // may end slightly above that.
        scale += engine::Time::deltaTime() * speed;
        if (engine::GameObject* h = half.get()) h->transform().localScale = {scale, 1.0f, 1.0f};
        co_await engine::NextFrame{};
    }
}

void LeftGateColliderScript::OnContactBegin(const engine::Contact& contact) {
    if (contact.otherTag != "Player" || !IsOwnCollider(contact, gameObject())) return;
    if (engine::GameObject* gate = mainGate.get()) {
        if (auto* script = gate->GetComponent<ClosingGateScript>()) script->CloseRightGate();
    }
}

void RightGateColliderScript::OnContactBegin(const engine::Contact& contact) {
    if (contact.otherTag != "Player" || !IsOwnCollider(contact, gameObject())) return;
    if (engine::GameObject* gate = mainGate.get()) {
        if (auto* script = gate->GetComponent<ClosingGateScript>()) script->CloseLeftGate();
    }
}

} // namespace velkar
