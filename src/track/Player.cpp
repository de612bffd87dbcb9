/*
 * Moves the ball, takes its steering input and decides what each thing it touches does. Button
 * handlers only record which side is held and the direction; Step reads that each frame to move,
 * turn and speed up, and each change of speed also rewrites the score. Contacts are told apart by
 * tag: an edge either ends the run through Die or, under GodMode, becomes a bounce. LateUpdate is
 * the second way to Die, for a ball that left the road without a reported contact.
 */
#include "track/Player.h"

#include "core/GameValues.h"
#include "core/MainManager.h"
#include "services/FirebaseManager.h"
#include "track/EdgeClearance.h"
#include "track/TrackGenerator.h"
#include "ui/AndroidVibration.h"
#include "ui/AudioManager.h"
#include "ui/UiController.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cmath>

namespace velkar {

bool Player::GodMode = false;
bool Player::InTutorial = false;

namespace {
void Play(AudioManager::AudioClipType type) {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayClip(type);
}

// Beyond the touching distance of the ball and an edge's skin, so that the pair really parts.
constexpr float EdgeGap = 0.03f;

// Moves the ball along the contact normal until it no longer touches the outline it hit.
void SetClearOf(engine::Transform& ball, float radius, const engine::Collider2D* other, glm::vec2 normal) {
    const auto* chain = other ? other->As<engine::ChainCollider2D>() : nullptr;
    // Without an outline to measure against, the ball stays where it is.
    if (!chain) return;
    std::vector<glm::vec2> line;
    line.reserve(chain->points.size());
    const engine::Transform& t = chain->transform();
    for (const glm::vec2& p : chain->points) {
        // The outline's points are local to its collider, while the ball's position and the normal
        // are in world space.
        const glm::vec3 w = t.TransformPoint({p.x, p.y, 0.0f});
        line.emplace_back(w.x, w.y);
    }
    const glm::vec3 at = ball.position();
    const glm::vec2 clear = ClearOfPolyline({at.x, at.y}, normal, radius + EdgeGap, line, chain->loop);
    ball.SetPosition({clear.x, clear.y, at.z});
}
} // namespace

void Player::Awake() {
    // A new ball stands still until the run starts.
    SetEnabled(false);
    slowValue = 1.0f;
    // Kept because LateUpdate needs it every frame and the bounce needs its radius.
    circle = gameObject().GetComponent<engine::CircleCollider2D>();
}

void Player::SetMainManager(MainManager* manager) { mainManager = manager; }

void Player::Speed(float value) {
    speed = value;
    if (MainManager* manager = mainManager.get()) {
        // The score is worked out afresh from the whole gain in speed, not added to step by step,
        // so calling this twice with one value changes nothing. A gain of 0.25 over the initial
        // speed is worth about 250 points on top of LastScore.
        const int gained = static_cast<int>((value - GameValues::InitialPlayerSpeed) * 1000.0f);
        manager->Score(manager->LastScore + gained);
    }
}

void Player::Update() { Step(engine::Time::deltaTime()); }

void Player::LateUpdate() {
    // Only a ball that can touch the edge can leave the road: not after the finish.
    const engine::CircleCollider2D* collider = circle.get();
    if (!collider || !collider->isActiveAndEnabled() || !IsOffRoad()) return;
    const glm::vec3 p = transform().position();
    engine::Log::Info("The ball is off the road at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                      "); it ends as at the edge");
    Die();
}

bool Player::IsOffRoad() const {
    const TrackGenerator* generator = TrackGenerator::instance.get();
    // With no generator there is no road to compare with, so the ball counts as on it.
    if (!generator) return false;
    const glm::vec3 p = transform().position();
    return generator->Road().IsOffRoad({p.x, p.y});
}

void Player::Die() {
    // The flag is static and would otherwise carry over to the next ball.
    GodMode = false;
    if (auto* shield = Shield.get()) shield->SetActive(false);
    engine::Transform& t = transform();
    if (MainManager* manager = mainManager.get()) manager->EndGame(speed);
    Play(AudioManager::AudioClipType::Fail);
    if (ExplosionParticles) engine::Instantiate(*ExplosionParticles, t.position(), t.rotation());
    AndroidVibration::Vibrate(500);
    engine::Destroy(&gameObject());
}

void Player::Step(float dt) {
    engine::Transform& t = transform();
    // The move uses the heading from before this frame's turn.
    const float f = std::clamp(speed * dt * slowValue, 0.0f, 1.0f);
    t.SetPosition(t.position() + t.up() * f);
    // A bounce sets slowValue to 0, so full speed is back after 1 / 0.8 = 1.25 s.
    if (slowValue < 1.0f) slowValue = std::min(1.0f, slowValue + 0.8f * dt);
    if (std::fabs(direction) > 0.001f) {
        // The turn rate grows in step with speed, so the ball's curve keeps the same radius as it
        // gets faster. slowValue is left out, which makes turns tighter just after a bounce.
        rotationSpeed = 2.0f * speed * GameValues::PlayerTurnRadius;
        t.RotateZ(-direction * rotationSpeed * dt);
    }
    // Goes through the setter so that the score rises with the speed.
    if (isAccelerating) Speed(speed + dt * GameValues::PlayerSpeedIncrease);
}

void Player::ButtonSetup(engine::GameObject* leftButton, engine::GameObject* rightButton) {
    // Bound to this ball, so a ball that is gone is never called.
    const engine::Ref<engine::Component> self(this);
    const engine::Ref<Player> me(this);
    if (auto* trigger = leftButton ? leftButton->GetComponent<engine::EventTrigger>() : nullptr) {
        trigger->AddPointerDown([me](const engine::PointerEventData& d) { if (me) me->OnPointerDownDelegateLeft(d); }, self);
        trigger->AddPointerUp([me](const engine::PointerEventData& d) { if (me) me->OnPointerUpDelegateLeft(d); }, self);
    }
    if (auto* trigger = rightButton ? rightButton->GetComponent<engine::EventTrigger>() : nullptr) {
        trigger->AddPointerDown([me](const engine::PointerEventData& d) { if (me) me->OnPointerDownDelegateRight(d); }, self);
        trigger->AddPointerUp([me](const engine::PointerEventData& d) { if (me) me->OnPointerUpDelegateRight(d); }, self);
    }
}

void Player::OnPointerDownDelegateLeft(const engine::PointerEventData&) { Press(true); }
void Player::OnPointerDownDelegateRight(const engine::PointerEventData&) { Press(false); }

void Player::OnPointerUpDelegateLeft(const engine::PointerEventData&) {
    isLeftButtonPressed = false;
    if (!isRightButtonPressed) direction = 0.0f;
}

void Player::OnPointerUpDelegateRight(const engine::PointerEventData&) {
    isRightButtonPressed = false;
    if (!isLeftButtonPressed) direction = 0.0f;
}

void Player::Press(bool left) {
    bool& held = left ? isLeftButtonPressed : isRightButtonPressed;
    // A repeated press of a held button is dropped, so it neither plays the sound again nor counts
    // in the tutorial.
    if (held) return;
    Play(AudioManager::AudioClipType::ChangeDirection);
    // The latest press decides, even while the other button is still held.
    direction = left ? -1.0f : 1.0f;
    held = true;
    if (InTutorial) TutorialPress(left);
}

// The first stage needs both buttons pressed once, in either order; the next press of either one
// ends the tutorial. Testing the finished stage first keeps the press that completes stage one
// from also ending stage two.
void Player::TutorialPress(bool left) {
    if (tutorialFirstStageCompleted) {
        if (UiController* ui = MainManager::uiController.get()) ui->UpdateTutorial(true);
        InTutorial = false;
        return;
    }
    bool& mine = left ? tutorialLeft : tutorialRight;
    const bool& other = left ? tutorialRight : tutorialLeft;
    // Pressing the same side again does not stand in for the other side.
    if (mine) return;
    mine = true;
    if (other) {
        if (UiController* ui = MainManager::uiController.get()) ui->UpdateTutorial(false);
        tutorialFirstStageCompleted = true;
        tutorialLeft = false;
        tutorialRight = false;
    }
}

void Player::DestroyPlayer() { engine::Destroy(&gameObject()); }

void Player::OnContactBegin(const engine::Contact& contact) {
    const std::string& tag = contact.otherTag;
    engine::Transform& t = transform();
    if (tag == "track") {
        // A ball already off the road is past saving: no bounce can bring it back. Pieces of edge
        // touched in the frame of a bounce (two modules' edges where they meet) are the same touch.
        const bool sameTouch = bouncedInFrame == engine::Time::frameCount();
        if ((GodMode || sameTouch) && !IsOffRoad()) {
            if (!contact.points.empty()) {
                const glm::vec2 n = glm::normalize(contact.points.front().normal);
                // A second piece of edge in the same frame only pushes the ball clear; mirroring
                // the heading again could turn it back into the wall.
                if (!sameTouch) {
                    const glm::vec2 h{t.up()};
                    // Mirrors the heading at the edge: (0.6, 0.8) against the normal (-1, 0)
                    // becomes (-0.6, 0.8). The normal's sign makes no difference here, but it does
                    // in SetClearOf, which moves the ball along it.
                    t.SetUp2D(h - 2.0f * glm::dot(h, n) * n);
                }
                // The bounce ends this touch. Left touching, the ball could slide along and through
                // the same edge unseen, since a pair that stays in touch is never reported again.
                const engine::CircleCollider2D* own = circle.get();
                const glm::vec3 scale = t.lossyScale();
                const float radius =
                    own ? own->radius * std::max(std::fabs(scale.x), std::fabs(scale.y)) : 0.0f;
                SetClearOf(t, radius, contact.otherCollider, n);
            }
            bouncedInFrame = engine::Time::frameCount();
            GodMode = false;
            if (auto* shield = Shield.get()) shield->SetActive(false);
            // Stops the ball for a moment; Step then brings the speed back gradually.
            slowValue = 0.0f;
        } else if (enabled()) {
            // Awake leaves the ball disabled, so touching an edge before it is enabled does not
            // end the run.
            Die();
        }
    } else if (tag == "Start") {
        isAccelerating = true;
        FirebaseManager::GameStartedEvent();
    } else if (tag == "Finish") {
        if (Confetti) engine::Instantiate(*Confetti, t.position(), t.rotation());
        // With the collider off, LateUpdate stops checking the road, so the ball can roll on past
        // its end during the 1.5 s before it is destroyed.
        if (auto* collider = gameObject().GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(false);
        // Speed, and with it the score, stops growing from here.
        isAccelerating = false;
        if (MainManager* manager = mainManager.get()) manager->LevelPassed();
        Invoke(&Player::DestroyPlayer, "DestroyPlayer", 1.5f);
    } else if (tag == "Gem") {
        Play(AudioManager::AudioClipType::Gem);
        AndroidVibration::Vibrate(200);
        engine::Destroy(contact.other);
        if (GemParticles) engine::Instantiate(*GemParticles, t.position(), t.rotation());
        MainManager::AddGems(1);
        if (MainManager* manager = mainManager.get()) manager->GemsInCurrentGame += 1;
    } else if (tag == "Shield") {
        Play(AudioManager::AudioClipType::Gem);
        engine::Destroy(contact.other);
        if (GemParticles) engine::Instantiate(*GemParticles, t.position(), t.rotation());
        // Lasts until the next bounce or Die, with no time limit; a second shield picked up
        // meanwhile adds nothing.
        GodMode = true;
        if (auto* shield = Shield.get()) shield->SetActive(true);
    }
}

} // namespace velkar
