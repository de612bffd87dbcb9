#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Transform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;
struct Scene;

// A scene object: a name, a tag, an active flag, a transform and its components.
class GameObject final : public Object {
public:
    GameObject(Engine& engine, Scene* scene, std::string objectName);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    // Marked by Destroy; freed at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }

    // Adds and (on an active object) wakes the component. Returns null if its creation step
    // destroyed it outside a frame.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->typeKey_ = &detail::componentTypeKey<T>;
        Ref<T> added(component.get());
        Attach(std::move(component));
        return added.get();
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* found = c->template As<T>()) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* found = c->template As<T>()) out.push_back(found);
        }
        return out;
    }
    // Depth first, this object first; inactive descendants only when asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    // After the transform's parent changed: follows the new parent's scene and active state.
    void OnParentChanged(bool wasActive);
    void PropagateActive(bool wasActive);
    // Puts this object and all its descendants in `scene`.
    void MoveTreeToScene(Scene* scene);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : transform_.children()) {
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }

    Engine& engine_;
    Scene* scene_;
    Transform transform_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool freeing_ = false; // its callbacks are running and it is about to be freed
    uint64_t creationOrder_ = 0; // its place in the engine's list, which is kept in creation order
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
