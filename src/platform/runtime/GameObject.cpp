/*
 * Carries a change of active flag or parent through an object's tree and hands new components to
 * the engine. SetActive and OnParentChanged both pass the effective state from before the change
 * to PropagateActive, which compares it with the present one, handles this object's components and
 * then recurses into the children. Both hold a DeferScope meanwhile, so objects destroyed by
 * callbacks are not freed under the loops.
 */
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
    Engine::DeferScope scope(engine_);
    // Must be read before the flag changes. Activating a child under an inactive parent gives
    // false before and after, so no callback runs.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = value;
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    const bool nowActive = activeInHierarchy();
    if (wasActive == nowActive || destroyed_) return;
    // Indexed, with the size read afresh, because a callback may add a component and reallocate
    // the list.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A callback may have flipped the state again; that call has already brought the rest along.
        if (activeInHierarchy() != nowActive) return;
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
    // Children follow their parent unless their own flag keeps them inactive.
    const std::vector<Transform*> children = transform_.children();
    // Walks a copy, since callbacks may reparent children; one that has moved away fails the
    // parent check and is skipped.
    for (Transform* child : children) {
        if (activeInHierarchy() != nowActive) return;
        GameObject& go = child->gameObject();
        if (!go.activeSelf_ || go.transform_.parent() != &transform_) continue;
        go.PropagateActive(wasActive);
    }
}

void GameObject::OnParentChanged(bool wasActive) {
    // An object lives in its parent's scene, so a child of a kept object survives scene loads too.
    if (Transform* parent = transform_.parent()) MoveTreeToScene(parent->gameObject().scene_);
    Engine::DeferScope scope(engine_);
    PropagateActive(wasActive);
}

void GameObject::MoveTreeToScene(Scene* scene) {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene;
        for (Transform* child : o->transform_.children()) stack.push_back(&child->gameObject());
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    if (destroyed_) raw->destroyed_ = true; // goes with its object
    components_.push_back(std::move(component));
    // Registered only once the list owns it, so code run by the registration can already find it
    // through GetComponent.
    engine_.RegisterComponent(raw);
}

} // namespace engine
