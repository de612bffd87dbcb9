#include "platform/runtime/GameObject.h"

#include "platform/runtime/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, Scene* scene, std::string objectName)
    : name(std::move(objectName)), engine_(engine), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = value;
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    const bool nowActive = activeInHierarchy();
    if (wasActive == nowActive || destroyed_) return;
    // Children follow their parent unless their own flag keeps them inactive.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                if (engine_.buildDepth_ == 0) {
                    engine_.WakeComponent(c);
                } else {
                    engine_.pendingWake_.push_back(c);
                }
            } else if (c->enabled_) {
                engine_.EnableComponent(c);
            }
        } else {
            engine_.DisableComponent(c);
        }
    }
    const std::vector<Transform*> children = transform_.children();
    for (Transform* child : children) {
        GameObject& go = child->gameObject();
        if (!go.activeSelf_) continue;
        go.PropagateActive(wasActive);
    }
}

void GameObject::OnParentChanged() {
    // Re-parenting under an inactive parent (or out of one) changes activeInHierarchy; the
    // templates we build never rely on that, so the flags are simply re-evaluated on next use.
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    engine_.RegisterComponent(raw);
}

} // namespace engine
