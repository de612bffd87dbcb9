#pragma once
#include "track/LaidRoad.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Task.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class GameObject;
}

namespace velkar {

class MainManager;
class TrackDestoyer;
class TrackModule;

// Lays the road: a new track when a run is prepared, one more module each time a gate is passed.
class TrackGenerator final : public engine::Component {
public:
    enum class Dir : int { Up = 0, Down = 1, Left = 2, Right = 3 };

    engine::PrefabRef ClosingGatePrefab;
    engine::PrefabRef GemPrefab;
    engine::PrefabRef ShieldPrefab;
    std::vector<engine::PrefabRef> modules;
    float speedOfFade = 1.5f;

    static engine::Ref<TrackGenerator> instance;

    void GenerateNewTrack(bool afterRewardedAd);
    void SetNextModule(bool onlyStraight);
    static float GetZRotation(Dir direction);
    void ChangeDirToLeft();
    void ChangeDirToRight();
    void FadeIn(engine::GameObject* obj);

    // Pool bound of a level before the cap by the number of templates.
    static int PoolBound(int level);
    // Offset of the next module's origin from the last one's, by the heading the last one was
    // laid with and its exit point (x negated when it was laid mirrored).
    static glm::vec2 ModuleOffset(Dir lastDirection, float endX, float endY, bool isRotated);
    // A float draw below 0.15 puts a shield on the module, anything else a gem.
    static bool IsShieldDraw(float r) { return r < 0.15f; }

    Dir CurrentDirection() const { return currentDirection; }
    Dir LastDirection() const { return lastDirection; }
    engine::GameObject* LastModuleObject() const;
    TrackModule* LastTrackModule() const;
    // The ground of the modules of the current track, where the ball may be.
    const LaidRoad& Road() const { return road; }

    void Awake() override;

private:
    engine::Task FadeInTask(engine::Ref<engine::GameObject> obj);
    int CurrentLevelNumber() const;

    engine::Ref<TrackDestoyer> trackDestoyer;
    engine::Ref<MainManager> mainManager;
    engine::Ref<engine::GameObject> lastModuleObject;
    engine::Ref<TrackModule> lastTrackModule;
    Dir currentDirection = Dir::Up;
    Dir lastDirection = Dir::Up;
    LaidRoad road;
};

} // namespace velkar
