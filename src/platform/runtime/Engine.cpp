#include "platform/runtime/Engine.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : activeScene_(std::make_unique<Scene>()) {
    activeScene_->name = "Untitled";
    g_current = this;
}

Engine::~Engine() {
    // Free everything while the engine is still current: OnDestroy may use it.
    inFrame_ = false;
    FreeObjects([](GameObject&) { return true; });
    for (auto& entry : tasks_) {
        if (entry.handle) entry.handle.destroy();
    }
    tasks_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    sceneBuilders_[buildIndex] = {std::move(name), std::move(builder)};
}

void Engine::LoadScene(int buildIndex) {
    if (!sceneBuilders_.count(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
        return;
    }
    if (inFrame_) {
        pendingScene_ = buildIndex;
    } else {
        LoadSceneNow(buildIndex);
    }
}

void Engine::LoadSceneNow(int buildIndex) {
    const Scene* old = activeScene_.get();
    FreeObjects([old](GameObject& o) { return o.scene_ == old; });
    auto& [name, builder] = sceneBuilders_.at(buildIndex);
    auto scene = std::make_unique<Scene>();
    scene->buildIndex = buildIndex;
    scene->name = name;
    activeScene_ = std::move(scene);
    BeginBuild();
    builder(*this);
    EndBuild();
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, activeScene_.get(), std::move(name)));
    return objects_.back().get();
}

GameObject* Engine::Instantiate(const Prefab& prefab) {
    BeginBuild();
    GameObject* root = CreateObject(prefab.name);
    if (prefab.build) prefab.build(*root);
    EndBuild();
    return root;
}

GameObject* Engine::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation) {
    BeginBuild();
    GameObject* root = CreateObject(prefab.name);
    if (prefab.build) prefab.build(*root);
    root->transform().SetPositionAndRotation(position, rotation);
    EndBuild();
    return root;
}

GameObject* Engine::Instantiate(const Prefab& prefab, Transform& parent) {
    BeginBuild();
    GameObject* root = CreateObject(prefab.name);
    if (prefab.build) prefab.build(*root);
    root->transform().SetParent(&parent, false);
    root->scene_ = parent.gameObject().scene_;
    EndBuild();
    return root;
}

void Engine::MarkDestroyed(GameObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    for (auto& c : object.components_) c->destroyed_ = true;
    for (Transform* child : object.transform().children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    // Components leave the enabled state at once, as far as callers can see; OnDisable and
    // OnDestroy run when the object is freed at the end of the frame.
    MarkDestroyed(*object);
    destroyPending_ = true;
    if (!inFrame_) FlushDestroyed();
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    component->destroyed_ = true;
    pendingComponentDestroy_.push_back(component);
    destroyPending_ = true;
    if (!inFrame_) FlushDestroyed();
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = &keptScene_;
        for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
    }
}

GameObject* Engine::Find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->name != name) continue;
        if (includeInactive || o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (!o->destroyed_ && o->tag == tag && o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->tag != tag) continue;
        if (includeInactive || o->activeInHierarchy()) out.push_back(o.get());
    }
    return out;
}

// ---------------------------------------------------------------- component life

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Awake every new component first, then enable them: a component may rely on the others of
    // the same template having woken.
    std::vector<Component*> batch;
    batch.swap(pendingWake_);
    std::vector<Component*> woken;
    for (Component* c : batch) {
        if (c->destroyed_ || c->awoken_ || !c->gameObject_->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
        woken.push_back(c);
    }
    for (Component* c : woken) {
        if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) EnableComponent(c);
    }
}

void Engine::RegisterComponent(Component* component) {
    components_.push_back(component);
    if (buildDepth_ > 0) {
        pendingWake_.push_back(component);
    } else if (component->gameObject_->activeInHierarchy()) {
        WakeComponent(component);
    }
}

void Engine::WakeComponent(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) EnableComponent(c);
}

void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::RunStarts() {
    // Components queued in the same frame start by their StartOrder, then in creation order.
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Component* a, const Component* b) { return a->StartOrder() < b->StartOrder(); });
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// ---------------------------------------------------------------- frame

void Engine::Step(float realDelta) {
    if (realDelta < 0.0f) realDelta = 0.0f;
    inFrame_ = true;
    ++frameCount_;
    unscaledDeltaTime_ = realDelta;
    realTime_ += realDelta;
    deltaTime_ = std::min(realDelta, maximumDeltaTime) * timeScale_;
    time_ += deltaTime_;

    // Other threads' work first, so that a reward flag posted before a resume is seen by it.
    mainThread_.Drain();
    if (!pendingPauses_.empty()) {
        std::vector<bool> notices;
        notices.swap(pendingPauses_);
        for (bool paused : notices) {
            paused_ = paused;
            for (auto& listener : pauseListeners_) listener(paused);
            const std::size_t count = components_.size();
            for (std::size_t i = 0; i < count; ++i) {
                Component* c = components_[i];
                if (!c->destroyed_ && c->awoken_) c->OnApplicationPause(paused);
            }
        }
    }

    RunStarts();
    {
        const std::size_t count = components_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (c->started_ && c->enabledCalled_ && !c->destroyed_) c->Update();
        }
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();
    RunInvokes();
    RunTasks(false);
    {
        const std::size_t count = components_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (c->started_ && c->enabledCalled_ && !c->destroyed_) c->LateUpdate();
        }
    }
    RunTasks(true);
    inFrame_ = false;
    if (destroyPending_) FlushDestroyed();
    if (pendingScene_ >= 0) {
        const int index = pendingScene_;
        pendingScene_ = -1;
        LoadSceneNow(index);
    }
}

void Engine::RunInvokes() {
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || invokes_[i].frame >= frameCount_ || invokes_[i].due > time_) continue;
        Component* owner = invokes_[i].owner.get();
        if (!owner || owner->destroyed_) {
            invokes_[i].cancelled = true;
            continue;
        }
        std::function<void()> call = invokes_[i].call; // the call may add invokes and move the table
        if (invokes_[i].repeatRate >= 0.0f) {
            invokes_[i].due += std::max(static_cast<double>(invokes_[i].repeatRate), 1e-6);
        } else {
            invokes_[i].cancelled = true;
        }
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void Engine::ResumeTask(std::size_t index) {
    Task::Handle handle = tasks_[index].handle;
    handle.resume();
    // The step may have started other tasks, so the table is indexed again.
    TaskEntry& entry = tasks_[index];
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& e) {
            Log::Error("Timed task " + entry.name + " failed: " + e.what());
        } catch (...) {
            Log::Error("Timed task " + entry.name + " failed");
        }
        FinishTask(entry, TaskState::Aborted);
    } else if (handle.done()) {
        FinishTask(entry, TaskState::Done);
    }
}

void Engine::FinishTask(TaskEntry& entry, TaskState state) {
    if (entry.handle) entry.handle.destroy();
    entry.handle = {};
    entry.state = state;
}

void Engine::RunTasks(bool endOfFrame) {
    using Wait = Task::promise_type::Wait;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskEntry& entry = tasks_[i];
        if (entry.state != TaskState::Running || !entry.handle) continue;
        Component* owner = entry.owner.get();
        if (!owner || owner->destroyed_) {
            FinishTask(entry, TaskState::Aborted);
            continue;
        }
        const auto& promise = entry.handle.promise();
        if (promise.yieldFrame >= frameCount_ && promise.wait != Wait::EndOfFrame) continue;
        bool ready = false;
        switch (promise.wait) {
        case Wait::EndOfFrame: ready = endOfFrame && promise.yieldFrame <= frameCount_; break;
        case Wait::NextFrame: ready = !endOfFrame; break;
        case Wait::GameTime: ready = !endOfFrame && time_ >= promise.until; break;
        case Wait::RealTime: ready = !endOfFrame && realTime_ >= promise.until; break;
        case Wait::None: ready = !endOfFrame; break;
        }
        if (ready) ResumeTask(i);
    }
    if (endOfFrame) {
        for (auto& entry : tasks_) {
            if (entry.state == TaskState::Aborted && entry.handle) FinishTask(entry, TaskState::Aborted);
        }
        std::erase_if(tasks_, [](const TaskEntry& e) { return e.state != TaskState::Running; });
    }
}

// ---------------------------------------------------------------- destruction

void Engine::FlushDestroyed() {
    if (flushing_) return; // OnDestroy may destroy more; the loop below picks it up
    flushing_ = true;
    while (destroyPending_) {
    destroyPending_ = false;
    if (!pendingComponentDestroy_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingComponentDestroy_);
        for (Component* c : batch) {
            DisableComponent(c);
            if (c->awoken_) c->OnDestroy();
        }
        for (Component* c : batch) {
            std::erase(components_, c);
            std::erase(startQueue_, c);
            std::erase(pendingWake_, c);
            auto& list = c->gameObject_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
    }
    FreeObjects([](GameObject& o) { return o.destroyed_; });
    }
    flushing_ = false;
}

void Engine::FreeObjects(const std::function<bool(GameObject&)>& which) {
    std::vector<GameObject*> doomed;
    for (auto& o : objects_) {
        if (which(*o)) {
            MarkDestroyed(*o);
            doomed.push_back(o.get());
        }
    }
    // Marking descendants may have added more objects to free.
    doomed.clear();
    for (auto& o : objects_) {
        if (o->destroyed_) doomed.push_back(o.get());
    }
    if (doomed.empty()) return;
    for (GameObject* o : doomed) {
        for (auto& c : o->components_) {
            DisableComponent(c.get());
            if (c->awoken_) c->OnDestroy();
        }
    }
    for (GameObject* o : doomed) {
        for (FrameSystem* system : systems_) system->OnObjectFreed(*o);
    }
    // Cut the doomed objects out of surviving parents before anything is freed.
    for (GameObject* o : doomed) {
        Transform* parent = o->transform().parent();
        if (parent && !parent->gameObject().destroyed_) {
            auto& siblings = parent->children_;
            std::erase(siblings, &o->transform());
        }
    }
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
    std::erase_if(pendingWake_, [](Component* c) { return c->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

// ---------------------------------------------------------------- application

void Engine::NotifyPause(bool paused) { pendingPauses_.push_back(paused); }

void Engine::AddPauseListener(std::function<void(bool)> listener) { pauseListeners_.push_back(std::move(listener)); }

void Engine::Quit() { quitRequested_ = true; }

void Engine::AddQuitListener(std::function<void()> listener) { quitListeners_.push_back(std::move(listener)); }

void Engine::RunQuitListeners() {
    if (quitListenersRun_) return;
    quitListenersRun_ = true;
    for (auto& listener : quitListeners_) listener();
}

void Engine::AddSystem(FrameSystem* system) { systems_.push_back(system); }

void Engine::RemoveSystem(FrameSystem* system) { std::erase(systems_, system); }

} // namespace engine
