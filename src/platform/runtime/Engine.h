#pragma once
#include "platform/runtime/GameObject.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Task.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct Scene {
    int buildIndex = -1;
    std::string name;
};

// Something outside the component model that takes part in every frame (physics, for one).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    // After every component's Update; physics steps here and delivers its contact notices.
    virtual void AfterUpdate() {}
    // Just before an object is freed (it and its components are still alive).
    virtual void OnObjectFreed(GameObject& /*object*/) {}
    // Just before a component destroyed on its own is freed; its object stays.
    virtual void OnComponentFreed(Component& /*component*/) {}
};

// One delayed call of a component; its owner keeps a pointer to it while it is live and cancels
// it when freed, so a live entry's owner is alive.
struct InvokeEntry {
    Component* owner = nullptr;
    std::string name;
    std::function<void()> call;
    double due = 0.0;
    float repeatRate = -1.0f;
    int64_t frame = 0;
    bool cancelled = false;
};

// The runtime: owns the objects of the loaded scene and of the kept set, and runs the frame.
// One engine is current at a time; the class-wide helpers (Time, Instantiate, Destroy, Find) use it.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // ---- scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // Replaces the loaded scene by the one with that index at the end of this frame; the objects
    // kept across scene changes stay. Outside a frame it loads at once, except from inside a
    // callback the engine is running (a creation step, a destruction), then at the end of the next
    // frame. An unknown index is logged and ignored.
    void LoadScene(int buildIndex);
    const Scene& ActiveScene() const { return *activeScene_; }
    // Changes whenever a scene is loaded, and is never the same for two engines, so state kept for
    // one scene (the keys held, their edges) can tell that it belongs to another.
    uint64_t SceneStamp() const { return sceneStamp_; }

    // ---- objects
    // A new empty object in the loaded scene, active, at the origin.
    GameObject* CreateObject(std::string name);
    // Builds the template; with no placement given the root keeps the template's own. Returns the
    // root, or null if one of its creation steps destroyed it outside a frame (it is gone already).
    GameObject* Instantiate(const Prefab& prefab);
    GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation);
    // As a child of `parent`, keeping the template's local placement.
    GameObject* Instantiate(const Prefab& prefab, Transform& parent);
    // As a child of `parent`, placed at a world position and rotation.
    GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                            Transform& parent);
    // Marks the object and its descendants; they are freed at the end of the frame (outside a
    // frame: once the engine call in progress returns). Until then the object is still readable but
    // is skipped by the finds and gets no more Updates; afterwards every Ref to it reads as empty.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Moves the object's whole tree (from its root) to the set kept across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // The first live object with that name or tag, in creation order; null when there is none.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag, bool includeInactive = false) const;
    // The same into `out` (emptied first), so a caller that asks every frame can keep the storage.
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    std::size_t ObjectCount() const { return objects_.size(); }
    std::size_t ComponentCount() const { return components_.size(); }
    // Timed tasks and delayed calls still held; tests and benchmarks check they do not pile up.
    std::size_t TaskCount() const { return tasks_.size(); }
    std::size_t InvokeCount() const { return invokes_.size(); }
    // Every object, in creation order (for the draw list and the UI).
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    // Changes whenever an object or a component is added to or freed from this engine, and is
    // never the same for two engines: while it reads the same, pointers to the objects and
    // components taken from Objects() stay valid and in the same order.
    uint64_t StructureVersion() const { return structureVersion_; }

    // Groups object creation so that the new components wake together once it ends: all Awakes,
    // then the OnEnables. Scene loading and instantiation use it; nesting is allowed.
    void BeginBuild();
    void EndBuild();

    // ---- frame
    // Runs one frame whose real duration is `realDelta` seconds, in this order: game time advances,
    // the main-thread queue is drained, pause and resume notices are delivered, pending Starts run
    // (by StartOrder), Updates, frame systems (physics), delayed calls, timed tasks, LateUpdates,
    // end-of-frame tasks, then destroyed objects are freed and a requested scene is loaded.
    // While the application is paused only real time advances: the queue is drained and pause
    // notices are delivered, but no game frame runs (no frame count, game time, Start, Update,
    // physics, delayed call or task) until a frame that delivers the resume.
    void Step(float realDelta);
    int64_t FrameCount() const { return frameCount_; }
    double Time() const { return time_; }
    double RealTime() const { return realTime_; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    // Longest game-time step of one frame, so that a stall cannot throw the ball across the road.
    float maximumDeltaTime = 1.0f / 3.0f;
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool InFrame() const { return inFrame_; }

    // ---- application
    // Reported by the platform (focus lost, minimised, an ad shown); delivered at a fixed point of
    // the next frame, after the main-thread work that was posted before it. Any thread. Each source
    // holds the application paused on its own: the game is told of a pause when the first source
    // pauses it and of the resume when the last one lets it go, so that regaining the focus under
    // an ad or a store sheet does not resume the game beneath it. A source's repeated notice of the
    // state it already holds changes nothing.
    enum class PauseSource : uint8_t { Focus = 1, Overlay = 2, Other = 4 };
    void NotifyPause(bool paused, PauseSource source = PauseSource::Other);
    bool IsPaused() const { return paused_; }
    // A resume was reported and the next frame delivers it (an ad closed inside this frame, say).
    bool ResumePending();
    void AddPauseListener(std::function<void(bool)> listener);
    // Called every frame with the real time, suspended or not, after the pause notices: what lives
    // in real time over a suspended game (an ad, a store sheet) counts down here.
    void AddRealTimeListener(std::function<void(double realTime)> listener);
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    void AddQuitListener(std::function<void()> listener);
    // Runs the quit listeners once (the app calls it after its loop ends).
    void RunQuitListeners();

    MainThreadQueue& MainThread() { return mainThread_; }
    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);

private:
    friend class Component;
    friend class GameObject;

    // Held while the engine runs callbacks outside a frame: destruction waits until the outermost
    // scope closes, so that no loop walks over freed objects.
    struct DeferScope {
        explicit DeferScope(Engine& e) : engine(e) { ++engine.deferDepth_; }
        ~DeferScope() {
            if (--engine.deferDepth_ == 0) engine.SettleDeferred();
        }
        DeferScope(const DeferScope&) = delete;
        DeferScope& operator=(const DeferScope&) = delete;
        Engine& engine;
    };

    struct TaskEntry {
        Task::Handle handle;
        Component* owner = nullptr; // alive while the entry is running and holds a handle
        std::string name;
        TaskId id = 0;
        TaskState state = TaskState::Running;
        bool resuming = false;
    };

    void RegisterComponent(Component* component);
    void WakeComponent(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void RunStarts();
    template <class F>
    void RunEach(std::vector<Component*>& list, const char* step, F call, bool Component::*baseFlag,
                 bool Component::*listed);
    // Puts an enabled component into a per-frame list at its place in creation order, unless it is
    // there already or its step is known to be the base one.
    void List(std::vector<Component*>& list, Component* component, bool Component::*baseFlag, bool Component::*listed);
    void RunInvokes();
    void RunTasks(bool endOfFrame);
    void ResumeTask(std::size_t index);
    void FinishTask(std::size_t index, TaskState state);
    void AbortTask(std::size_t index);
    void AbortTasksOfFreed();
    TaskState TaskStateOf(TaskId id) const;
    void FlushDestroyed();
    // OnDisable, then OnDestroy once if the component ever woke.
    void NotifyDestroyed(Component* component);
    // Takes the components `which` picks out of every list of the frame.
    template <class Which>
    void ForgetComponents(Which which);
    // The same for every list but components_, which the caller closes up itself.
    template <class Which>
    void ForgetQueued(Which which);
    // Frees the objects marked destroyed and those `which` picks out, with their descendants.
    template <class Which>
    void FreeObjects(Which which);
    // The same for the objects marked destroyed only, found from marked_ instead of a scan.
    void FreeMarked();
    // Frees `doomed` (in creation order, all freeing): their components and their places in the lists.
    void FreeDoomed(const std::vector<GameObject*>& doomed);
    void LoadSceneNow(int buildIndex);
    void MarkDestroyed(GameObject& object);
    void SettleDeferred();
    void StructureChanged();
    GameObject* InstantiateWith(const Prefab& prefab, const std::function<void(Transform&)>& place);

    std::vector<std::unique_ptr<GameObject>> objects_; // in creation order
    // Every object marked destroyed and not yet freed, each once, in the order they were marked.
    std::vector<GameObject*> marked_;
    uint64_t nextObjectOrder_ = 0;
    std::vector<Component*> components_;   // update order: creation order
    // The enabled components (and some disabled since their list was last walked) in creation
    // order, less those whose Update is known to be the base one: a frame walks only these.
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_; // likewise for LateUpdate
    // The list a frame is walking and where, so that a component enabled meanwhile takes its place
    // without the walk skipping or repeating one.
    struct Walk {
        std::vector<Component*>* list = nullptr;
        std::size_t index = 0;
        std::size_t end = 0;
    };
    Walk walk_;
    uint64_t nextComponentOrder_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> pendingWake_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::vector<TaskEntry> tasks_;
    std::vector<FrameSystem*> systems_;
    std::vector<std::function<void(bool)>> pauseListeners_;
    std::vector<std::function<void(double)>> realTimeListeners_;
    std::vector<std::function<void()>> quitListeners_;
    std::mutex pauseMutex_;
    std::vector<bool> pendingPauses_;
    std::atomic<bool> pausesPending_{false}; // pendingPauses_ is not empty; set under pauseMutex_
    uint8_t pauseHolders_ = 0; // the sources holding the application paused, under pauseMutex_
    std::vector<std::pair<TaskId, TaskState>> finishedTasks_; // a ring of recent outcomes
    std::size_t finishedNext_ = 0;
    std::map<int, std::pair<std::string, SceneBuilder>> sceneBuilders_;
    std::unique_ptr<Scene> activeScene_;
    Scene keptScene_{-2, "DontDestroyOnLoad"};
    MainThreadQueue mainThread_;
    int buildDepth_ = 0;
    int deferDepth_ = 0;
    bool scenePending_ = false;
    int pendingScene_ = -1;
    bool destroyPending_ = false;
    bool flushing_ = false;
    bool inFrame_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool quitListenersRun_ = false;
    uint64_t structureVersion_ = 0;
    uint64_t sceneStamp_ = 0;
    int64_t frameCount_ = 0;
    double time_ = 0.0;
    double realTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    int targetFrameRate_ = -1;
    TaskId nextTaskId_ = 1;
};

// Class-wide helpers on the current engine, read like the engine API the game was written against.
namespace Time {
inline float deltaTime() { return Engine::Current().DeltaTime(); }
inline float unscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
inline double time() { return Engine::Current().Time(); }
inline double realtimeSinceStartup() { return Engine::Current().RealTime(); }
inline float timeScale() { return Engine::Current().TimeScale(); }
inline void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
inline int64_t frameCount() { return Engine::Current().FrameCount(); }
} // namespace Time

inline GameObject* Instantiate(const Prefab& p) { return Engine::Current().Instantiate(p); }
inline GameObject* Instantiate(const Prefab& p, const glm::vec3& pos, const glm::quat& rot) {
    return Engine::Current().Instantiate(p, pos, rot);
}
inline GameObject* Instantiate(const Prefab& p, Transform& parent) { return Engine::Current().Instantiate(p, parent); }
inline void Destroy(GameObject* o) { Engine::Current().Destroy(o); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }

} // namespace engine
