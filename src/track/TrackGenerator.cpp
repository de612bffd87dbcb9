/*
 * Builds the track module by module, each placed at the exit of the one before. GenerateNewTrack
 * lays the first module and resets the headings, then SetNextModule extends the chain from
 * lastModuleObject and lastTrackModule. Two headings carry the state: lastDirection is the one the
 * last module was laid with, currentDirection the one the next will get. Each new module is also
 * handed to the road ground and to the destroyer's queue, and it counts SegmentsLeft down by one.
 */
#include "track/TrackGenerator.h"

#include "core/MainManager.h"
#include "track/FadeTint.h"
#include "track/Levels.h"
#include "track/TrackDestoyer.h"
#include "track/TrackModule.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <cmath>

namespace velkar {

engine::Ref<TrackGenerator> TrackGenerator::instance;

void TrackGenerator::Awake() {
    instance = this;
    trackDestoyer = gameObject().GetComponent<TrackDestoyer>();
    mainManager = gameObject().GetComponent<MainManager>();
    currentDirection = Dir::Up;
    lastDirection = Dir::Up;
}

engine::GameObject* TrackGenerator::LastModuleObject() const { return lastModuleObject.get(); }
TrackModule* TrackGenerator::LastTrackModule() const { return lastTrackModule.get(); }

// Levels below 4 give 8, levels 4 and 5 give 10, level 6 gives 2 * 2 + 8 = 12 and level 10 gives 2
// * 3 + 8 = 14.
int TrackGenerator::PoolBound(int level) {
    if (level < 4) return 8;
    if (level <= 5) return 10;
    return 2 * static_cast<int>(std::floor(static_cast<float>(level + 2) / 4.0f)) + 8;
}

glm::vec2 TrackGenerator::ModuleOffset(Dir lastDirection, float endX, float endY, bool isRotated) {
    // The last module's exit carried through the rotation and mirroring it was laid with.
    const float ex = isRotated ? -endX : endX;
    const float ey = endY;
    // An exit at (1, 4) on a module laid heading left gives (-4, 1), or (-4, -1) when that module
    // was mirrored.
    switch (lastDirection) {
    case Dir::Down: return {-ex, -ey};
    case Dir::Left: return {-ey, ex};
    case Dir::Right: return {ey, -ex};
    default: return {ex, ey};
    }
}

// Degrees counterclockwise from up, the heading in which templates are drawn.
float TrackGenerator::GetZRotation(Dir direction) {
    switch (direction) {
    case Dir::Down: return 180.0f;
    case Dir::Left: return 90.0f;
    case Dir::Right: return -90.0f;
    default: return 0.0f;
    }
}

void TrackGenerator::ChangeDirToLeft() {
    switch (currentDirection) {
    case Dir::Up: currentDirection = Dir::Left; break;
    case Dir::Down: currentDirection = Dir::Right; break;
    case Dir::Left: currentDirection = Dir::Down; break;
    case Dir::Right: currentDirection = Dir::Up; break;
    }
}

void TrackGenerator::ChangeDirToRight() {
    switch (currentDirection) {
    case Dir::Up: currentDirection = Dir::Right; break;
    case Dir::Down: currentDirection = Dir::Left; break;
    case Dir::Left: currentDirection = Dir::Up; break;
    case Dir::Right: currentDirection = Dir::Down; break;
    }
}

// Prefers the manager's levels, then a Levels component on this object, and falls back to level 1
// when neither is there.
int TrackGenerator::CurrentLevelNumber() const {
    if (MainManager* manager = mainManager.get(); manager && manager->levels) return manager->levels->CurrentLevel();
    if (auto* levels = gameObject().GetComponent<Levels>()) return levels->CurrentLevel();
    return 1;
}

void TrackGenerator::GenerateNewTrack(bool afterRewardedAd) {
    const std::size_t templateIndex = afterRewardedAd ? 2 : 0;
    // Templates 0, 1 and 2 are picked by fixed index here and in SetNextModule, so fewer than
    // three templates means no track at all.
    if (modules.size() < 3 || !modules[templateIndex]) return;
    engine::GameObject* first = engine::Instantiate(*modules[templateIndex]);
    lastModuleObject = first;
    lastTrackModule = first->GetComponent<TrackModule>();
    // The ground of the previous track must go first, or the ball would still count as on the road
    // there.
    road.Clear();
    if (TrackModule* m = lastTrackModule.get()) road.Add(*m);
    currentDirection = Dir::Up;
    lastDirection = Dir::Up;
    if (TrackDestoyer* destroyer = trackDestoyer.get()) destroyer->SetObjectToDestroy(first);
    Levels::SegmentsLeft -= 1;
    if (afterRewardedAd) {
        FadeIn(first);
        // Four modules are laid on this path against three for a fresh track.
        SetNextModule(true);
        SetNextModule(false);
        SetNextModule(false);
    } else {
        SetNextModule(false);
        SetNextModule(false);
    }
}

void TrackGenerator::SetNextModule(bool onlyStraight) {
    engine::GameObject* previous = lastModuleObject.get();
    TrackModule* previousModule = lastTrackModule.get();
    if (!previous || !previousModule) return; // no track to extend (destroyed by a reset)

    int a = PoolBound(CurrentLevelNumber());
    if (a > static_cast<int>(modules.size())) a = static_cast<int>(modules.size());
    // The upper bound is exclusive: at level 1 with 20 templates the draw is 2 to 7, and with 6
    // templates it is 2 to 5.
    const int b = onlyStraight ? 2 : engine::Random::Range(2, a);
    const int s = Levels::SegmentsLeft;
    Levels::SegmentsLeft = s - 1;
    // The counter overrides the draw: with SegmentsLeft at 1 the drawn template is laid, at 0
    // template 1, and below 0 template 2 from then on.
    const int index = s == 0 ? 1 : s < 0 ? 2 : b;

    const bool mirrored = engine::Random::Range(0, 2) == 1;
    // Uses the heading and mirroring of the previous module, so it must run before lastDirection
    // is overwritten below.
    const glm::vec2 offset =
        ModuleOffset(lastDirection, previousModule->EndX, previousModule->EndY, previousModule->IsRotated);
    const glm::vec3 from = previous->transform().position();
    const glm::vec3 position{from.x + offset.x, from.y + offset.y, 0.0f};
    glm::quat rotation = engine::Rotation::AboutZ(GetZRotation(currentDirection));
    if (mirrored) {
        // The half turn comes after the turn about the depth axis: a mirror across the heading.
        const bool vertical = currentDirection == Dir::Up || currentDirection == Dir::Down;
        // For a heading up or down the half turn about y swaps left and right; for a heading left
        // or right the one about x swaps up and down.
        rotation = (vertical ? engine::Rotation::HalfTurnY() : engine::Rotation::HalfTurnX()) * rotation;
    }

    const engine::PrefabRef& chosen = modules[static_cast<std::size_t>(index)];
    engine::GameObject* module = engine::Instantiate(*chosen, position, rotation);
    lastModuleObject = module;
    TrackModule* trackModule = module->GetComponent<TrackModule>();
    lastTrackModule = trackModule;
    if (trackModule) road.Add(*trackModule);

    // Without gem positions the item lands on the module's origin.
    glm::vec2 spot{0.0f};
    if (trackModule && !trackModule->GemPositions.empty()) {
        const int t = engine::Random::Range(0, static_cast<int>(trackModule->GemPositions.size()));
        spot = trackModule->GemPositions[static_cast<std::size_t>(t)];
    }
    const float r = engine::Random::Value();
    const engine::PrefabRef& item = IsShieldDraw(r) ? ShieldPrefab : GemPrefab;
    if (item) {
        engine::GameObject* placed = engine::Instantiate(*item, module->transform());
        placed->transform().localPosition = {spot.x, spot.y, 0.0f};
        placed->transform().SetRotation(module->transform().rotation());
    }
    // The fade starts before the gate exists, so the item fades in and the gate does not.
    FadeIn(module);
    if (ClosingGatePrefab) {
        engine::GameObject* gate = engine::Instantiate(*ClosingGatePrefab, module->transform());
        gate->transform().localPosition = {0.0f, 0.04f, 0.0f};
    }
    if (TrackDestoyer* destroyer = trackDestoyer.get()) destroyer->SetObjectToDestroy(module);
    // Kept on the module because the next call needs it to find this module's exit.
    if (trackModule) trackModule->IsRotated = mirrored;
    // Must come before the turn below changes currentDirection, since the offset of the next
    // module depends on the heading this one was laid with.
    lastDirection = currentDirection;

    if (!trackModule) return;
    TrackModule::ModuleDirection turn = trackModule->Direction;
    // A mirrored left bend leads right and the other way round; a straight piece is unaffected.
    if (mirrored) {
        if (turn == TrackModule::ModuleDirection::Left) {
            turn = TrackModule::ModuleDirection::Right;
        } else if (turn == TrackModule::ModuleDirection::Right) {
            turn = TrackModule::ModuleDirection::Left;
        }
    }
    if (turn == TrackModule::ModuleDirection::Left) ChangeDirToLeft();
    if (turn == TrackModule::ModuleDirection::Right) ChangeDirToRight();
}

void TrackGenerator::FadeIn(engine::GameObject* obj) { StartTask(FadeInTask(obj), "FadeIn"); }

engine::Task TrackGenerator::FadeInTask(engine::Ref<engine::GameObject> obj) {
    engine::GameObject* target = obj.get();
    if (!target) co_return;
    const FadeTint tint(*target);
    float alpha = tint.StartAlpha(1.0f);
    // Ends early when the module is destroyed during its fade. The last step can carry alpha
    // slightly above 1.
    while (alpha < 1.0f && obj) {
        alpha += speedOfFade * engine::Time::deltaTime();
        tint.Apply(alpha);
        co_await engine::EndOfFrame{};
    }
}

} // namespace velkar
