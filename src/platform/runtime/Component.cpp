/*
 * Connects a component to its engine for enabling, delayed calls and timed tasks. The engine owns
 * the delayed calls and the component keeps plain pointers to them, so cancelling marks an entry
 * and forgets the pointer, and never frees it here. Tasks are kept only in the engine's list and
 * found there by id or owner. The engine is reached through the game object, so the component must
 * be attached to one before these calls are made.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake, or once marked for removal, only the flag changes and the engine is not told.
    if (!awoken_ || destroyed_) return;
    Engine& engine = gameObject_->engine();
    Engine::DeferScope scope(engine);
    // Enabling is passed on only under an active object; disabling is passed on either way.
    if (value && gameObject_->activeInHierarchy()) engine.EnableComponent(this);
    if (!value) engine.DisableComponent(this);
}

Component::~Component() {
    // Its delayed calls end with it; the engine drops them at its next pass.
    for (InvokeEntry* entry : invokes_) entry->cancelled = true;
}

void Component::InvokeFunction(std::string_view name, std::function<void()> call, float seconds, float repeatRate) {
    Engine& engine = gameObject_->engine();
    auto entry = std::make_unique<InvokeEntry>();
    entry->owner = this;
    entry->name = std::string(name);
    entry->call = std::move(call);
    entry->due = engine.Time() + static_cast<double>(seconds);
    entry->repeatRate = repeatRate;
    entry->frame = engine.FrameCount();
    // The plain pointer is taken before ownership moves to the engine; the entry's address stays
    // the same.
    invokes_.push_back(entry.get());
    engine.invokes_.push_back(std::move(entry));
}

void Component::CancelInvoke(std::string_view name) {
    // Several calls may share a name, and all of them are cancelled.
    std::erase_if(invokes_, [name](InvokeEntry* entry) {
        if (entry->name != name) return false;
        entry->cancelled = true;
        return true;
    });
}

void Component::CancelInvoke() {
    for (InvokeEntry* entry : invokes_) entry->cancelled = true;
    invokes_.clear();
}

bool Component::IsInvoking() const { return !invokes_.empty(); }

bool Component::IsInvoking(std::string_view name) const {
    for (const InvokeEntry* entry : invokes_) {
        if (entry->name == name) return true;
    }
    return false;
}

TaskId Component::StartTask(Task task, std::string_view name) {
    Engine& engine = gameObject_->engine();
    Engine::TaskEntry entry;
    entry.handle = task.Release();
    // An empty task is not queued and gives 0, the id that stands for no task.
    if (!entry.handle) return 0;
    entry.owner = this;
    entry.name = std::string(name);
    entry.id = engine.nextTaskId_++;
    // Copied out because the entry is moved into the list, and the first step, run just below, may
    // itself change that list.
    const TaskId id = entry.id;
    engine.tasks_.push_back(std::move(entry));
    engine.ResumeTask(engine.tasks_.size() - 1);
    return id;
}

void Component::StopTask(TaskId id) {
    Engine& engine = gameObject_->engine();
    // Ids come from one counter for the whole engine, so the owner is not compared.
    for (std::size_t i = 0; i < engine.tasks_.size(); ++i) {
        if (engine.tasks_[i].id == id) engine.AbortTask(i);
    }
}

void Component::StopTasks(std::string_view name) {
    Engine& engine = gameObject_->engine();
    for (std::size_t i = 0; i < engine.tasks_.size(); ++i) {
        if (engine.tasks_[i].owner == this && engine.tasks_[i].name == name) engine.AbortTask(i);
    }
}

void Component::StopAllTasks() {
    Engine& engine = gameObject_->engine();
    for (std::size_t i = 0; i < engine.tasks_.size(); ++i) {
        if (engine.tasks_[i].owner == this) engine.AbortTask(i);
    }
}

TaskState Component::GetTaskState(TaskId id) const { return gameObject_->engine().TaskStateOf(id); }

} // namespace engine
