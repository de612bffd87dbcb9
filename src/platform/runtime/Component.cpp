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
    if (!awoken_ || destroyed_) return;
    Engine& engine = gameObject_->engine();
    if (value && gameObject_->activeInHierarchy()) engine.EnableComponent(this);
    if (!value) engine.DisableComponent(this);
}

void Component::InvokeFunction(std::string_view name, std::function<void()> call, float seconds, float repeatRate) {
    Engine& engine = gameObject_->engine();
    Engine::InvokeEntry entry;
    entry.owner = this;
    entry.name = std::string(name);
    entry.call = std::move(call);
    entry.due = engine.Time() + static_cast<double>(seconds);
    entry.repeatRate = repeatRate;
    entry.frame = engine.FrameCount();
    engine.invokes_.push_back(std::move(entry));
}

void Component::CancelInvoke(std::string_view name) {
    for (auto& entry : gameObject_->engine().invokes_) {
        if (entry.owner.get() == this && entry.name == name) entry.cancelled = true;
    }
}

void Component::CancelInvoke() {
    for (auto& entry : gameObject_->engine().invokes_) {
        if (entry.owner.get() == this) entry.cancelled = true;
    }
}

bool Component::IsInvoking(std::string_view name) const {
    for (const auto& entry : gameObject_->engine().invokes_) {
        if (!entry.cancelled && entry.owner.get() == this && entry.name == name) return true;
    }
    return false;
}

TaskId Component::StartTask(Task task, std::string_view name) {
    Engine& engine = gameObject_->engine();
    Engine::TaskEntry entry;
    entry.handle = task.Release();
    if (!entry.handle) return 0;
    entry.owner = this;
    entry.name = std::string(name);
    entry.id = engine.nextTaskId_++;
    const TaskId id = entry.id;
    engine.tasks_.push_back(std::move(entry));
    engine.ResumeTask(engine.tasks_.size() - 1);
    return id;
}

void Component::StopTask(TaskId id) {
    for (auto& entry : gameObject_->engine().tasks_) {
        if (entry.id == id && entry.state == TaskState::Running) entry.state = TaskState::Aborted;
    }
}

void Component::StopTasks(std::string_view name) {
    for (auto& entry : gameObject_->engine().tasks_) {
        if (entry.owner.get() == this && entry.name == name && entry.state == TaskState::Running) {
            entry.state = TaskState::Aborted;
        }
    }
}

void Component::StopAllTasks() {
    for (auto& entry : gameObject_->engine().tasks_) {
        if (entry.owner.get() == this && entry.state == TaskState::Running) entry.state = TaskState::Aborted;
    }
}

TaskState Component::GetTaskState(TaskId id) const {
    for (const auto& entry : gameObject_->engine().tasks_) {
        if (entry.id == id) return entry.state;
    }
    return TaskState::Done; // finished tasks leave the table
}

} // namespace engine
