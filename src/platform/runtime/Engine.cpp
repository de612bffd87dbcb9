/*
 * Keeps a game's objects, components, delayed calls and timed tasks, and moves them through each
 * frame. Step is the main path: posted work and pause notices, Starts, Updates, delayed calls,
 * tasks, LateUpdates, end-of-frame tasks, and last the freeing of what was destroyed and any
 * requested scene load. Destruction has two stages, marking at once and freeing later, so raw
 * pointers in the per-frame lists stay valid while a frame or a DeferScope is open. Building is
 * bracketed by BeginBuild and EndBuild, so new components wake together. The object and component
 * lists stay sorted by creation number, which both insertion and removal rely on.
 */
#include "platform/runtime/Engine.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace engine {
namespace {
// Set by the constructor; when the current engine goes, the destructor hands this to the newest
// one left.
Engine* g_current = nullptr;
std::atomic<uint64_t> g_structureVersions{0}; // shared, so that no two engines ever read alike
std::atomic<uint64_t> g_sceneStamps{0};       // the same
std::vector<Engine*> g_engines; // the newest live one is current

// Game and real time are sums of float frame lengths; a due time this close counts as reached,
// so that a wait of a whole number of frames never slips to the frame after.
constexpr double kDueTolerance = 1e-5;
// Size of the ring that FinishTask writes outcomes into; the 1025th finished task overwrites the
// first, which TaskStateOf then reports as Done.
constexpr std::size_t kFinishedTaskMemory = 1024;
// Bounds the repeated freeing on scene change and shutdown, which would otherwise never end if
// each OnDestroy made another object.
constexpr int kMaxFreePasses = 16;

// The longest game step allowed for the frame that resumes: a target of 30 gives 1/30 s, and a
// target of zero or less counts as 60.
float ResumeStep(int targetFrameRate) { return 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : 60); }

// A thrown exception in one component's step is logged and the frame goes on, as a player's
// build would rather limp than quit.
template <class F>
void Guarded(const char* step, const GameObject* object, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + step + (object ? " of " + object->name : std::string()) +
                   ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + step + (object ? " of " + object->name : std::string()));
    }
}

// The two overloads let EraseInOrder compare addresses both in lists of plain pointers and in
// lists that own their elements.
template <class T>
T* RawOf(T* p) { return p; }
template <class T>
T* RawOf(const std::unique_ptr<T>& p) { return p.get(); }

// Takes `gone` out of `list`, both in the same order (by `key`), as std::erase_if would, but
// starting at the first of them and telling them apart by address. False when one was missing.
template <class Element, class Item, class Key>
bool EraseInOrder(std::vector<Element>& list, const std::vector<Item*>& gone, Key key) {
    if (gone.empty()) return true;
    // The binary search needs the list sorted by key. Entries older than the first one to go are
    // not touched at all.
    const auto first = std::lower_bound(list.begin(), list.end(), key(gone.front()),
                                        [&key](const Element& e, uint64_t k) { return key(RawOf(e)) < k; });
    auto out = first;
    std::size_t next = 0;
    // With A B C D E and B, D to go: the scan starts at B, C moves into B's slot, E into D's
    // neighbour slot behind it, and the two slots left at the end are erased. In an owning list,
    // moving into a slot frees what it held.
    for (auto it = first; it != list.end(); ++it) {
        if (next < gone.size() && RawOf(*it) == gone[next]) {
            ++next;
            continue;
        }
        if (out != it) *out = std::move(*it);
        ++out;
    }
    list.erase(out, list.end());
    // If an item is not met, `next` stops there and the later ones stay in the list too, so on
    // false the caller must sweep the whole list.
    return next == gone.size();
}

} // namespace

Engine::Engine() : activeScene_(std::make_unique<Scene>()) {
    StructureChanged();
    sceneStamp_ = g_sceneStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    activeScene_->name = "Untitled";
    // Sized up front because FinishTask writes by index and wraps at this size, which must not be
    // zero.
    finishedTasks_.resize(kFinishedTaskMemory);
    g_engines.push_back(this);
    g_current = this;
}

Engine::~Engine() {
    // Free everything while the engine is still current: OnDestroy may use it.
    inFrame_ = false;
    FlushDestroyed();
    // An OnDestroy may create new objects, so one pass may not empty the list. FlushDestroyed then
    // takes whatever those calls only marked.
    for (int pass = 0; pass < kMaxFreePasses && !objects_.empty(); ++pass) {
        FreeObjects([](GameObject&) { return true; });
        FlushDestroyed();
    }
    if (!objects_.empty()) {
        Log::Error("Objects kept being created while the engine shut down; freed without OnDestroy");
        for (auto& o : objects_) {
            // The marks have to be set before AbortTasksOfFreed, which picks out tasks by the
            // `freeing_` of their owner or its object.
            o->freeing_ = true;
            for (auto& c : o->components_) c->freeing_ = true;
        }
        AbortTasksOfFreed();
        // These lists hold plain pointers into the objects, so they are emptied before `objects_`
        // frees what they point to.
        components_.clear();
        updaters_.clear();
        lateUpdaters_.clear();
        marked_.clear();
        objects_.clear();
        StructureChanged();
    }
    // Goes by index and reads the size anew each time, since ending a task runs its local
    // destructors and these may add tasks.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i].handle) FinishTask(i, TaskState::Aborted);
    }
    tasks_.clear();
    invokes_.clear();
    std::erase(g_engines, this);
    // Engines may end in any order: with A, B and C alive and C current, ending C makes B current,
    // while ending A leaves C in place.
    if (g_current == this) g_current = g_engines.empty() ? nullptr : g_engines.back();
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// Registering a build index a second time replaces its earlier name and builder.
void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    sceneBuilders_[buildIndex] = {std::move(name), std::move(builder)};
}

// Loads at once only outside a frame and any deferral. Otherwise the request is kept for the end
// of the next Step that is not suspended, and a later request replaces an earlier one.
void Engine::LoadScene(int buildIndex) {
    if (!sceneBuilders_.count(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
        return;
    }
    if (inFrame_ || deferDepth_ > 0) {
        pendingScene_ = buildIndex;
        scenePending_ = true;
    } else {
        LoadSceneNow(buildIndex);
    }
}

// Unloads the active scene, then builds the next one. The old scene stays active during unloading,
// so objects made by an OnDestroy are recognised as part of it, while objects moved to
// `keptScene_` do not match and survive.
void Engine::LoadSceneNow(int buildIndex) {
    DeferScope scope(*this);
    FlushDestroyed();
    const Scene* old = activeScene_.get();
    auto inOldScene = [old](GameObject& o) { return o.scene_ == old; };
    // OnDestroy may create objects, which land in the scene being unloaded; they go with it.
    for (int pass = 0; pass < kMaxFreePasses; ++pass) {
        if (std::none_of(objects_.begin(), objects_.end(), [&](const auto& o) { return inOldScene(*o); })) break;
        FreeObjects(inOldScene);
        FlushDestroyed();
    }
    auto& entry = sceneBuilders_.at(buildIndex);
    const std::string& name = entry.first;
    SceneBuilder& builder = entry.second;
    auto scene = std::make_unique<Scene>();
    scene->buildIndex = buildIndex;
    scene->name = name;
    for (auto& o : objects_) {
        if (o->scene_ == old) o->scene_ = scene.get(); // only if unloading never settled
    }
    // This frees the old scene, so no object may still point to it; the loop above has moved any
    // that were left.
    activeScene_ = std::move(scene);
    sceneStamp_ = g_sceneStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    // Components the builder adds are only queued, and EndBuild wakes them once the whole scene
    // stands, even if the builder threw halfway.
    BeginBuild();
    Guarded("scene builder", nullptr, [&] { builder(*this); });
    EndBuild();
}

// The object joins the active scene and takes the next creation number, which keeps `objects_`
// sorted for EraseInOrder. The pointer stays good while the list grows, because the list holds
// owning pointers, and ends when the object is freed.
GameObject* Engine::CreateObject(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, activeScene_.get(), std::move(name)));
    objects_.back()->creationOrder_ = nextObjectOrder_++;
    StructureChanged();
    return objects_.back().get();
}

// Relaxed counting is enough here: the number only has to be unique across engines, and no other
// memory is published through it.
void Engine::StructureChanged() { structureVersion_ = g_structureVersions.fetch_add(1, std::memory_order_relaxed) + 1; }

// Builds the template, places it, and only then lets EndBuild wake it, so Awake and OnEnable
// already see the final parent and position.
GameObject* Engine::InstantiateWith(const Prefab& prefab, const std::function<void(Transform&)>& place) {
    Ref<GameObject> made;
    {
        DeferScope scope(*this);
        BeginBuild();
        GameObject* root = CreateObject(prefab.name);
        made = root;
        if (prefab.build) Guarded("template build", root, [&] { prefab.build(*root); });
        if (place) place(root->transform());
        EndBuild();
    }
    // Read through the Ref after the scope has closed, because waking the object may have led to
    // its destruction.
    return made.get();
}

GameObject* Engine::Instantiate(const Prefab& prefab) { return InstantiateWith(prefab, nullptr); }

GameObject* Engine::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation) {
    return InstantiateWith(prefab, [&](Transform& t) { t.SetPositionAndRotation(position, rotation); });
}

GameObject* Engine::Instantiate(const Prefab& prefab, Transform& parent) {
    return InstantiateWith(prefab, [&](Transform& t) { t.SetParent(&parent, false); });
}

GameObject* Engine::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                                Transform& parent) {
    return InstantiateWith(prefab, [&](Transform& t) {
        // The parent is attached first, so that the given pose is applied last and attaching
        // cannot disturb it.
        t.SetParent(&parent, false);
        t.SetPositionAndRotation(position, rotation);
    });
}

// Flags the object, its components and its whole subtree, but frees nothing. Only an object marked
// for the first time joins `marked_`, so it is listed once however often it is reached.
void Engine::MarkDestroyed(GameObject& object) {
    if (!object.destroyed_) {
        object.destroyed_ = true;
        for (auto& c : object.components_) c->destroyed_ = true;
        marked_.push_back(&object);
        destroyPending_ = true;
    }
    // Descendants are visited even when this one was marked before: a child may have been
    // attached since.
    for (Transform* child : object.transform().children()) MarkDestroyed(child->gameObject());
}

// Null and an object already marked are ignored. Within a frame or a deferral the object stays in
// memory, flagged; otherwise it is freed before this returns.
void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    MarkDestroyed(*object);
    if (!inFrame_ && deferDepth_ == 0) FlushDestroyed();
}

// Removes one component and leaves its object. A component whose object was marked carries the
// flag already, so it is not queued a second time.
void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    component->destroyed_ = true;
    pendingComponentDestroy_.push_back(component);
    destroyPending_ = true;
    if (!inFrame_ && deferDepth_ == 0) FlushDestroyed();
}

// Moves the whole tree from its root, whichever member was passed, so that no parent is left
// behind in a scene that gets unloaded.
void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    root->MoveTreeToScene(&keptScene_);
}

// Returns the earliest created match. Objects marked as destroyed are passed over although they
// are still in memory.
GameObject* Engine::Find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->name != name) continue;
        if (includeInactive || o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->tag != tag) continue;
        if (includeInactive || o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    FindGameObjectsWithTag(tag, out, includeInactive);
    return out;
}

// Clears `out` before filling it in creation order, so a caller can reuse one buffer and its
// capacity.
void Engine::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out, bool includeInactive) const {
    out.clear();
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->tag != tag) continue;
        if (includeInactive || o->activeInHierarchy()) out.push_back(o.get());
    }
}

// Builds nest. While the depth is above zero, RegisterComponent queues components instead of
// waking them.
void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
    // Only the outermost build wakes anything: a template instantiated by a scene builder takes
    // the depth from 2 to 1 here, and its components wait for the end of the scene's build.
    if (--buildDepth_ > 0) return;
    DeferScope scope(*this);
    // Awake every new component first, then enable them: a component may rely on the others of
    // the same template having woken. Destruction is deferred, so the pointers stay valid.
    std::vector<Component*> batch;
    // Swapped out so that a build begun inside one of these Awakes fills and wakes a queue of its
    // own.
    batch.swap(pendingWake_);
    std::vector<Component*> woken;
    for (Component* c : batch) {
        // Checked again for each one, since an earlier Awake in the batch may have destroyed it,
        // woken it or deactivated its object. A component on an inactive object stays unwoken.
        if (c->destroyed_ || c->awoken_ || !c->gameObject_->activeInHierarchy()) continue;
        c->awoken_ = true;
        Guarded("Awake", c->gameObject_, [c] { c->Awake(); });
        woken.push_back(c);
    }
    for (Component* c : woken) {
        if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) EnableComponent(c);
    }
}

void Engine::RegisterComponent(Component* component) {
    components_.push_back(component);
    StructureChanged();
    // Numbers only rise, so appending keeps `components_` sorted by them; the update lists are
    // ordered by the same number.
    component->order_ = nextComponentOrder_++;
    if (buildDepth_ > 0) {
        pendingWake_.push_back(component);
    } else if (component->gameObject_->activeInHierarchy()) {
        WakeComponent(component);
    }
}

// Wakes one component outside a build. The flag is set before the call, so Awake runs at most
// once, even if it throws or leads back here.
void Engine::WakeComponent(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    DeferScope scope(*this);
    c->awoken_ = true;
    Guarded("Awake", c->gameObject_, [c] { c->Awake(); });
    if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) EnableComponent(c);
}

// `enabledCalled_` pairs OnEnable with OnDisable: a second enable without a disable between them
// does nothing. Start is not called here but queued, unless it has run or is queued already.
void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    List(updaters_, c, &Component::noUpdate_, &Component::inUpdaters_);
    List(lateUpdaters_, c, &Component::noLateUpdate_, &Component::inLateUpdaters_);
    Guarded("OnEnable", c->gameObject_, [c] { c->OnEnable(); });
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
}

// Leaves the component in the update lists, where RunEach skips it and drops it on a later walk.
// If it is enabled again before that, its listed flag prevents a second entry.
void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    Guarded("OnDisable", c->gameObject_, [c] { c->OnDisable(); });
}

void Engine::RunStarts() {
    // Components queued in the same frame start by their StartOrder, then in creation order.
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        // The sort is stable, so components with equal StartOrder keep the order in which they
        // were queued.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Component* a, const Component* b) { return a->StartOrder() < b->StartOrder(); });
        for (Component* c : batch) {
            // Cleared before the checks, so that a component skipped for being inactive can be
            // queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            Guarded("Start", c->gameObject_, [c] { c->Start(); });
        }
    }
}

void Engine::List(std::vector<Component*>& list, Component* c, bool Component::*baseFlag, bool Component::*listed) {
    // Once the base Update or LateUpdate has been seen to run, the component is never listed for
    // that step again.
    if (c->*listed || c->*baseFlag) return;
    c->*listed = true;
    const auto at = std::upper_bound(list.begin(), list.end(), c->order_,
                                     [](uint64_t order, const Component* other) { return order < other->order_; });
    const auto index = static_cast<std::size_t>(at - list.begin());
    list.insert(at, c);
    // Keeps a running walk on course. With the walk at index 3, an insertion at 2 pushes the
    // running component to 4, so the index follows it and nobody runs twice. An insertion at 6
    // only moves the end, and the newcomer is still visited this frame.
    if (walk_.list == &list) {
        if (index <= walk_.index) ++walk_.index; // behind the walk: its turn this frame has passed
        ++walk_.end;
    }
}

// Calls `call` on every started, enabled component of `list`, then drops those that are disabled
// or destroyed, or whose `call` turned out to be the base one (it sets `baseFlag`).
template <class F>
void Engine::RunEach(std::vector<Component*>& list, const char* step, F call, bool Component::*baseFlag,
                     bool Component::*listed) {
    bool stale = false;
    // The walk goes by index through shared state because a call may enable components, and List
    // then inserts into this very vector. Nothing is erased during the walk, as freeing waits for
    // the end of the frame.
    walk_ = {&list, 0, list.size()};
    for (; walk_.index < walk_.end; ++walk_.index) {
        Component* c = list[walk_.index];
        // A listed component whose Start has not run yet is passed over but kept, so its Update
        // begins only after its Start.
        if (c->started_ && c->enabledCalled_ && !c->destroyed_) Guarded(step, c->gameObject_, [&] { call(c); });
        stale = stale || c->*baseFlag || !c->enabledCalled_ || c->destroyed_;
    }
    walk_ = {};
    // The sweep is skipped unless the walk met something to drop, so a settled list costs nothing
    // extra.
    if (!stale) return;
    std::erase_if(list, [baseFlag, listed](Component* c) {
        const bool drop = c->*baseFlag || !c->enabledCalled_ || c->destroyed_;
        // Clearing the flag lets List take the component in again when it is re-enabled.
        if (drop) c->*listed = false;
        return drop;
    });
}

void Engine::Step(float realDelta) {
    if (!(realDelta >= 0.0f)) realDelta = 0.0f; // negative or NaN
    // The pause notices are taken before the queue is drained: a reward flag posted before a
    // resume is then always applied first, whichever moment the other thread chose.
    std::vector<bool> notices;
    // The flag spares an ordinary frame the lock; its acquire pairs with the release in
    // NotifyPause.
    if (pausesPending_.load(std::memory_order_acquire)) {
        std::lock_guard lock(pauseMutex_);
        notices.swap(pendingPauses_);
        pausesPending_.store(false, std::memory_order_relaxed);
    }
    // A suspended application runs no game frame until a resume arrives; the frame that delivers
    // the pause still finishes, as the one in progress does on a phone.
    const bool suspended = paused_ && (notices.empty() || notices.back());
    inFrame_ = true;
    // Advances in suspended frames too, so a real-time wait that ran out during a pause is due as
    // soon as tasks run again.
    realTime_ += realDelta;
    if (suspended) {
        unscaledDeltaTime_ = 0.0f;
        deltaTime_ = 0.0f;
    } else {
        ++frameCount_;
        // The frame that resumes covers time spent suspended; the game goes on by one frame.
        unscaledDeltaTime_ = paused_ ? std::min(realDelta, ResumeStep(targetFrameRate_)) : realDelta;
        // The cap is applied before the scale, and to game time only: a 0.5 s frame with a cap of
        // 0.1 and a scale of 2 adds 0.2 s, while the unscaled delta stays 0.5.
        deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime) * timeScale_;
        time_ += deltaTime_;
    }

    mainThread_.Drain();
    for (bool paused : notices) {
        paused_ = paused;
        // Counted before the calls, so a listener added by one of them first hears the next
        // notice.
        const std::size_t listeners = pauseListeners_.size();
        for (std::size_t i = 0; i < listeners; ++i) {
            Guarded("pause listener", nullptr, [&] { pauseListeners_[i](paused); });
        }
        const std::size_t count = components_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            // Disabled components are told as well; it is enough to have been woken and not
            // destroyed.
            if (!c->destroyed_ && c->awoken_) {
                Guarded("OnApplicationPause", c->gameObject_, [c, paused] { c->OnApplicationPause(paused); });
            }
        }
    }
    const std::size_t realTimeListeners = realTimeListeners_.size();
    for (std::size_t i = 0; i < realTimeListeners; ++i) {
        Guarded("real-time listener", nullptr, [&] { realTimeListeners_[i](realTime_); });
    }
    // Posted work, notices and real-time listeners have run by now. What they destroyed is freed,
    // but a requested scene waits for a frame that is not suspended.
    if (suspended) {
        inFrame_ = false;
        FlushDestroyed();
        return;
    }

    // Starts come before Updates, so a component enabled during this frame's Updates gets its
    // Start in the next frame.
    RunStarts();
    RunEach(updaters_, "Update", [](Component* c) { c->Update(); }, &Component::noUpdate_, &Component::inUpdaters_);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();
    RunInvokes();
    // This pass resumes every kind of wait except EndOfFrame, which is left to the second pass
    // after the LateUpdates.
    RunTasks(false);
    RunEach(lateUpdaters_, "LateUpdate", [](Component* c) { c->LateUpdate(); }, &Component::noLateUpdate_,
            &Component::inLateUpdaters_);
    RunTasks(true);
    inFrame_ = false;
    FlushDestroyed();
    if (scenePending_) {
        // Cleared before loading, so a scene requested by the builder itself is kept for the next
        // frame and not lost.
        scenePending_ = false;
        LoadSceneNow(pendingScene_);
    }
}

void Engine::RunInvokes() {
    // Calls scheduled while this loop runs land beyond the count. Those scheduled earlier in this
    // frame are held back by their `frame`.
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        InvokeEntry* entry = invokes_[i].get(); // stays put while the table grows
        if (entry->cancelled || entry->frame >= frameCount_ || entry->due > time_ + kDueTolerance) continue;
        Component* owner = entry->owner;
        if (owner->destroyed_) {
            entry->cancelled = true;
            std::erase(owner->invokes_, entry);
            continue;
        }
        if (entry->repeatRate >= 0.0f) {
            // Counts on from the due time, not the present, so lateness does not add up: due at
            // 1.0 with a rate of 0.5 and run at 1.016, it is next due at 1.5. The minimum step
            // keeps the due time moving at a rate of 0, which gives one run per frame.
            entry->due += std::max(static_cast<double>(entry->repeatRate), 1e-6);
        } else {
            // Retired before the call, so a function that schedules itself again gets a fresh
            // entry and IsInvoking no longer counts this one.
            entry->cancelled = true;
            std::erase(owner->invokes_, entry);
        }
        try {
            entry->call();
        } catch (const std::exception& e) {
            Log::Error("Exception in delayed call " + entry->name + " of " + owner->gameObject_->name + ": " + e.what());
        } catch (...) {
            Log::Error("Exception in delayed call " + entry->name + " of " + owner->gameObject_->name);
        }
    }
    // Cancelled entries are removed only after the loop, so that indices hold while calls cancel
    // one another.
    std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled; });
}

void Engine::ResumeTask(std::size_t index) {
    DeferScope scope(*this);
    Task::Handle handle = tasks_[index].handle;
    // Tells AbortTask and AbortTasksOfFreed that this coroutine is on the stack: they then only
    // mark it, since destroying a running frame is not allowed.
    tasks_[index].resuming = true;
    handle.resume();
    // The step may have started other tasks, so the table is indexed again.
    tasks_[index].resuming = false;
    // An error outranks a stop, and a stop outranks completion. If none applies, the task has
    // suspended again and stays Running.
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& e) {
            Log::Error("Timed task " + tasks_[index].name + " failed: " + e.what());
        } catch (...) {
            Log::Error("Timed task " + tasks_[index].name + " failed");
        }
        FinishTask(index, TaskState::Aborted);
    } else if (tasks_[index].state == TaskState::Aborted) {
        FinishTask(index, TaskState::Aborted); // stopped during its own step
    } else if (handle.done()) {
        FinishTask(index, TaskState::Done);
    }
}

// Records the outcome, then destroys the coroutine frame as the last act, because the destructors
// it runs may grow the table and move its entries.
void Engine::FinishTask(std::size_t index, TaskState state) {
    tasks_[index].state = state;
    finishedTasks_[finishedNext_] = {tasks_[index].id, state};
    finishedNext_ = (finishedNext_ + 1) % finishedTasks_.size();
    // Destroying the frame runs the task's local destructors, which may start or stop tasks.
    Task::Handle handle = std::exchange(tasks_[index].handle, {});
    tasks_[index].owner = nullptr;
    if (handle) handle.destroy();
}

void Engine::AbortTask(std::size_t index) {
    TaskEntry& entry = tasks_[index];
    if (entry.state != TaskState::Running) return;
    entry.state = TaskState::Aborted;
    // A task stopping itself is still on the stack; ResumeTask frees it when the step returns.
    if (!entry.resuming && entry.handle) FinishTask(index, TaskState::Aborted);
}

// Must run while the owners are still in memory, as it reads them and their objects.
void Engine::AbortTasksOfFreed() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Component* owner = tasks_[i].owner;
        if (!tasks_[i].handle || !owner) continue;
        if (owner->freeing_ || owner->gameObject_->freeing_) {
            if (tasks_[i].resuming) {
                tasks_[i].state = TaskState::Aborted;
            } else {
                FinishTask(i, TaskState::Aborted);
            }
        }
    }
}

TaskState Engine::TaskStateOf(TaskId id) const {
    if (id == 0) return TaskState::Aborted;
    for (const auto& entry : tasks_) {
        if (entry.id == id) return entry.state;
    }
    for (const auto& [finishedId, state] : finishedTasks_) {
        if (finishedId == id) return state;
    }
    // An id found neither in the table nor in the ring is taken for one that finished long ago.
    return TaskState::Done;
}

void Engine::RunTasks(bool endOfFrame) {
    using Wait = Task::promise_type::Wait;
    // Tasks started during this pass are not visited, as their first step has already run.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskEntry& entry = tasks_[i];
        if (entry.state != TaskState::Running || !entry.handle) continue;
        if (entry.owner->destroyed_) {
            FinishTask(i, TaskState::Aborted);
            continue;
        }
        const auto& promise = entry.handle.promise();
        // A task that suspended in this frame waits for a later one, even if its time is already
        // up. EndOfFrame is the exception: a task that yields it during an Update in frame 10 goes
        // on at the end of frame 10.
        if (promise.yieldFrame >= frameCount_ && promise.wait != Wait::EndOfFrame) continue;
        bool ready = false;
        switch (promise.wait) {
        case Wait::EndOfFrame: ready = endOfFrame && promise.yieldFrame <= frameCount_; break;
        case Wait::NextFrame: ready = !endOfFrame; break;
        // Game time stands still at a time scale of 0, and these waits with it; the real-time
        // waits below go on.
        case Wait::GameTime: ready = !endOfFrame && time_ + kDueTolerance >= promise.until; break;
        case Wait::RealTime: ready = !endOfFrame && realTime_ + kDueTolerance >= promise.until; break;
        case Wait::None: ready = !endOfFrame; break;
        }
        if (ready) ResumeTask(i);
    }
    if (endOfFrame) {
        // Entries are erased only here, at the end of a frame, so the indices held by ResumeTask
        // stay valid during steps. Frames of stopped tasks are destroyed first, as an entry with a
        // handle is not erased.
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            if (tasks_[i].handle && tasks_[i].state != TaskState::Running) FinishTask(i, tasks_[i].state);
        }
        std::erase_if(tasks_, [](const TaskEntry& e) { return e.state != TaskState::Running && !e.handle; });
    }
}

// Frees what Destroy had to hold back; inside a frame it does nothing, because the end of Step
// will do it.
void Engine::SettleDeferred() {
    if (!inFrame_ && destroyPending_) FlushDestroyed();
}

void Engine::FlushDestroyed() {
    if (flushing_) return; // OnDestroy may destroy more; the loop below picks it up
    if (!destroyPending_) return;
    DeferScope scope(*this);
    flushing_ = true;
    while (destroyPending_) {
        // Lowered before the work, so that anything an OnDestroy marks raises it again and the
        // loop makes another round.
        destroyPending_ = false;
        if (!pendingComponentDestroy_.empty()) {
            std::vector<Component*> batch;
            batch.swap(pendingComponentDestroy_);
            // Every OnDestroy in the batch runs before any component is freed, so they can still
            // reach one another.
            for (Component* c : batch) NotifyDestroyed(c);
            for (Component* c : batch) {
                c->freeing_ = true;
                for (FrameSystem* system : systems_) system->OnComponentFreed(*c);
            }
            // Tasks end and the plain pointers are forgotten before the object's own list, erased
            // below, frees the components.
            AbortTasksOfFreed();
            ForgetComponents([](const Component* c) { return c->freeing_; });
            for (Component* c : batch) {
                auto& list = c->gameObject_->components_;
                std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            }
            StructureChanged();
        }
        // Objects follow the single components, which still needed their `gameObject_` above.
        FreeMarked();
    }
    flushing_ = false;
}

// Gives OnDisable, if one is owed, and then OnDestroy. A component that never woke gets no
// OnDestroy, and the flag prevents a second one.
void Engine::NotifyDestroyed(Component* c) {
    DisableComponent(c);
    if (c->awoken_ && !c->destroyNotified_) {
        c->destroyNotified_ = true;
        Guarded("OnDestroy", c->gameObject_, [c] { c->OnDestroy(); });
    }
}

template <class Which>
void Engine::ForgetComponents(Which which) {
    std::erase_if(components_, which);
    ForgetQueued(which);
}

// Clears the lists that may hold a component besides `components_`, which FreeDoomed closes up
// separately by order.
template <class Which>
void Engine::ForgetQueued(Which which) {
    std::erase_if(updaters_, which);
    std::erase_if(lateUpdaters_, which);
    std::erase_if(startQueue_, which);
    std::erase_if(pendingWake_, which);
    std::erase_if(pendingComponentDestroy_, which);
}

// Marking comes first, so descendants of a match go with it even if `which` does not name them.
// Collecting from `objects_` then gives the creation order FreeDoomed needs.
template <class Which>
void Engine::FreeObjects(Which which) {
    DeferScope scope(*this);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.freeing_ && (o.destroyed_ || which(o))) MarkDestroyed(o);
    }
    std::vector<GameObject*> doomed;
    for (auto& o : objects_) {
        if (o->destroyed_ && !o->freeing_) {
            o->freeing_ = true;
            doomed.push_back(o.get());
        }
    }
    if (doomed.empty()) return;
    FreeDoomed(doomed);
}

void Engine::FreeMarked() {
    DeferScope scope(*this);
    // By index: marking again reaches descendants attached since, and they join the list.
    for (std::size_t i = 0; i < marked_.size(); ++i) MarkDestroyed(*marked_[i]);
    if (marked_.empty()) return;
    // What OnDestroy marks from here on waits for the next pass, as it would have after a scan.
    std::vector<GameObject*> doomed;
    doomed.swap(marked_);
    // Marking lists a parent before its children, whatever their age, while EraseInOrder needs
    // creation order.
    std::sort(doomed.begin(), doomed.end(),
              [](const GameObject* a, const GameObject* b) { return a->creationOrder_ < b->creationOrder_; });
    for (GameObject* o : doomed) o->freeing_ = true;
    FreeDoomed(doomed);
}

// Takes objects in creation order with `freeing_` set. The order of steps matters: notify, tell
// the systems, end tasks, unlink from the hierarchy, drop plain pointers, and only then free.
void Engine::FreeDoomed(const std::vector<GameObject*>& doomed) {
    for (GameObject* o : doomed) {
        // By index: OnDestroy may add components to its own object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) NotifyDestroyed(o->components_[i].get());
    }
    for (GameObject* o : doomed) {
        for (FrameSystem* system : systems_) system->OnObjectFreed(*o);
    }
    AbortTasksOfFreed();
    for (GameObject* o : doomed) {
        Transform& t = o->transform();
        // Only a surviving parent has to forget the child; one being freed takes its list with it.
        if (t.parent_ && !t.parent_->gameObject().freeing_) std::erase(t.parent_->children_, &t);
        // A child attached during OnDestroy would keep a freed parent; it goes in the next pass.
        for (Transform* child : t.children_) {
            if (child->gameObject().freeing_) continue;
            child->parent_ = nullptr;
            MarkDestroyed(child->gameObject());
        }
    }
    // Every list is in creation order, and so are the doomed and their components once sorted:
    // the long lists are closed up from the first freed entry on, with no look into the others.
    std::vector<Component*> gone;
    for (GameObject* o : doomed) {
        for (const auto& c : o->components_) gone.push_back(c.get());
    }
    // Needed because an older object may have gained a component late: orders 0 and 5 on the first
    // object and 3 on the second arrive as 0, 5, 3.
    std::sort(gone.begin(), gone.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    const auto onFreedObject = [](const Component* c) { return c->gameObject_->freeing_; };
    if (!EraseInOrder(components_, gone, [](const Component* c) { return c->order_; })) {
        Log::Error("Engine: a freed object's component was out of place in the update order");
        std::erase_if(components_, onFreedObject);
    }
    ForgetQueued(onFreedObject);
    // Objects doomed by FreeObjects are still listed here and would be left as dangling pointers.
    std::erase_if(marked_, [](const GameObject* o) { return o->freeing_; });
    // The objects and their components are freed here, so every test that reads `gameObject_` has
    // to come earlier.
    if (!EraseInOrder(objects_, doomed, [](const GameObject* o) { return o->creationOrder_; })) {
        Log::Error("Engine: a freed object was out of place in the object list");
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->freeing_; });
    }
    StructureChanged();
}

// Each source holds one bit, and a notice goes out only when the first takes hold or the last lets
// go. With bits 1 and 2, pausing both goes 0, 1, 3 and posts one pause; releasing both goes 3, 2,
// 0 and posts one resume.
void Engine::NotifyPause(bool paused, PauseSource source) {
    std::lock_guard lock(pauseMutex_);
    const auto bit = static_cast<uint8_t>(source);
    const bool wasPaused = pauseHolders_ != 0;
    pauseHolders_ = paused ? pauseHolders_ | bit : pauseHolders_ & ~bit;
    const bool isPaused = pauseHolders_ != 0;
    if (isPaused != wasPaused) {
        pendingPauses_.push_back(isPaused);
        pausesPending_.store(true, std::memory_order_release);
    }
}

// Looks only at the last notice not yet delivered: a resume followed by another pause gives false.
bool Engine::ResumePending() {
    std::lock_guard lock(pauseMutex_);
    return !pendingPauses_.empty() && !pendingPauses_.back();
}

void Engine::AddPauseListener(std::function<void(bool)> listener) { pauseListeners_.push_back(std::move(listener)); }

void Engine::AddRealTimeListener(std::function<void(double)> listener) {
    realTimeListeners_.push_back(std::move(listener));
}

// Only sets the request; a frame in progress runs to its end.
void Engine::Quit() { quitRequested_ = true; }

void Engine::AddQuitListener(std::function<void()> listener) { quitListeners_.push_back(std::move(listener)); }

void Engine::RunQuitListeners() {
    if (quitListenersRun_) return;
    // Set before the calls, so a listener that leads back here does not start the round again. A
    // listener added during the round still runs in it.
    quitListenersRun_ = true;
    DeferScope scope(*this);
    for (std::size_t i = 0; i < quitListeners_.size(); ++i) {
        Guarded("quit listener", nullptr, [&] { quitListeners_[i](); });
    }
}

// The engine keeps a plain pointer and does not own the system, which must be removed before it is
// freed. Systems are called in the order they were added.
void Engine::AddSystem(FrameSystem* system) { systems_.push_back(system); }

void Engine::RemoveSystem(FrameSystem* system) { std::erase(systems_, system); }

} // namespace engine
