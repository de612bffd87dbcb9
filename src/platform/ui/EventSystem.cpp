#include "platform/ui/EventSystem.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTree.h"

#include <map>
#include <vector>

namespace engine {
namespace {

struct Press {
    Ref<EventTrigger> trigger;
    Ref<Button> button;
    glm::vec2 position{0.0f};
};

std::map<int, Press>& Presses() {
    static std::map<int, Press> presses;
    return presses;
}

Ref<Button>& HoveredButton() {
    static Ref<Button> hovered;
    return hovered;
}

Ref<Button>& FocusedButton() {
    static Ref<Button> focused;
    return focused;
}

struct HitFinder {
    glm::vec2 point;
    Graphic* hit = nullptr;
    void operator()(GameObject& object, const RectTransform::Placement& placement) {
        RectTransform::Rect rect;
        bool resolved = false;
        for (const auto& component : object.components()) {
            auto* graphic = component->As<Graphic>();
            if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) continue;
            if (!resolved) {
                rect = placement.ToCanvas();
                resolved = true;
            }
            // Later elements are on top, so the last hit of the walk wins.
            if (graphic->Hit(point, rect.min, rect.size)) hit = graphic;
        }
    }
};

template <class T>
T* NearestAbove(GameObject* object) {
    for (; object; object = object->transform().parent() ? &object->transform().parent()->gameObject() : nullptr) {
        for (const auto& component : object->components()) {
            auto* found = component->template As<T>();
            if (found && found->isActiveAndEnabled()) return found;
        }
        // A canvas ends the search: elements of another tree are not this element's parents.
        if (object->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void Release(const Press& press, const PointerEventData& data) {
    if (EventTrigger* trigger = press.trigger.get()) trigger->PointerUp(data);
}

} // namespace

Graphic* EventSystem::Raycast(Engine& engine, glm::vec2 canvasPoint) {
    std::vector<Canvas*> canvases;
    Canvas::InDrawOrder(engine, canvases);
    if (canvases.empty()) return nullptr;
    const glm::vec2 primary = canvases.front()->referenceSize;
    HitFinder finder{canvasPoint};
    for (Canvas* canvas : canvases) UiTree::WalkCanvas(*canvas, primary, finder);
    return finder.hit;
}

void EventSystem::PointerDown(Engine& engine, glm::vec2 canvasPoint, int pointerId) {
    auto& presses = Presses();
    if (auto old = presses.find(pointerId); old != presses.end()) {
        // A press whose release never came: end it quietly before the new one.
        Press stale = old->second;
        presses.erase(old);
        Release(stale, PointerEventData{canvasPoint, pointerId});
    }
    FocusedButton().reset();
    Graphic* hit = Raycast(engine, canvasPoint);
    if (!hit) return;
    Press press;
    press.position = canvasPoint;
    press.trigger = NearestAbove<EventTrigger>(&hit->gameObject());
    Button* button = NearestAbove<Button>(&hit->gameObject());
    if (button && button->interactable) press.button = button;
    if (!press.trigger && !press.button) return;
    presses[pointerId] = press;
    if (EventTrigger* trigger = press.trigger.get()) trigger->PointerDown(PointerEventData{canvasPoint, pointerId});
}

void EventSystem::PointerUp(Engine& engine, glm::vec2 canvasPoint, int pointerId) {
    auto& presses = Presses();
    auto found = presses.find(pointerId);
    if (found == presses.end()) return;
    Press press = found->second;
    presses.erase(found);
    Release(press, PointerEventData{canvasPoint, pointerId});

    Button* button = press.button.get();
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
    Graphic* hit = Raycast(engine, canvasPoint);
    if (hit && NearestAbove<Button>(&hit->gameObject()) == button) button->Click();
}

void EventSystem::CancelAll() {
    auto presses = std::move(Presses());
    Presses().clear();
    for (auto& [id, press] : presses) Release(press, PointerEventData{press.position, id});
}

bool EventSystem::IsPointerDown(int pointerId) { return Presses().count(pointerId) != 0; }

bool EventSystem::IsPressing(const Button* button) {
    if (!button) return false;
    for (const auto& [id, press] : Presses()) {
        if (press.button.RefersTo(button)) return true;
    }
    return false;
}

void EventSystem::PointerMove(Engine& engine, glm::vec2 canvasPoint) {
    Graphic* hit = Raycast(engine, canvasPoint);
    HoveredButton() = hit ? NearestAbove<Button>(&hit->gameObject()) : nullptr;
}

void EventSystem::PointerLeave() { HoveredButton().reset(); }

Button* EventSystem::Hovered() {
    Button* button = HoveredButton().get();
    return button && button->isActiveAndEnabled() ? button : nullptr;
}

Button* EventSystem::Focused() {
    Button* button = FocusedButton().get();
    return button && button->isActiveAndEnabled() ? button : nullptr;
}

void EventSystem::SetFocus(Button* button) { FocusedButton() = button; }

void EventSystem::Reset() {
    Presses().clear();
    HoveredButton().reset();
    FocusedButton().reset();
}

} // namespace engine
