/*
 * Turns pointer and keyboard input in canvas units into button clicks, trigger events, hover and
 * focus. A pointer going down is raycast to the topmost graphic, and the trigger and button found
 * above it are remembered under the pointer's id until the release, which clicks only if it lands
 * on the same button. The focus is settled by FollowScreen, which Navigate and SubmitFocused run
 * before they act and which Canvas::AppendAll runs when drawing. Presses, hover and focus are
 * static, so they are shared by all engines of the process.
 */
#include "platform/ui/EventSystem.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace engine {
namespace {

// What a pointer went down on. Both references are looked up again at release and may be empty by
// then; the position is the starting point, which CancelAll reports as the place of release.
struct Press {
    Ref<EventTrigger> trigger;
    Ref<Button> button;
    glm::vec2 position{0.0f};
};

// Keyed by pointer id. A pointer that went down on neither a trigger nor an interactable button
// has no entry, so its release does nothing.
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

// The controls the focus was taken from by what covered them, the latest last.
std::vector<Ref<Button>>& CoveredFocus() {
    static std::vector<Ref<Button>> covered;
    return covered;
}
// When a ninth control is added, the oldest is forgotten.
constexpr std::size_t CoveredFocusKept = 8;

struct HitFinder {
    glm::vec2 point;
    Graphic* hit = nullptr;
    void operator()(GameObject& object, const RectTransform::Placement& placement) {
        RectTransform::Rect rect;
        bool resolved = false;
        for (const auto& component : object.components()) {
            auto* graphic = component->As<Graphic>();
            if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) continue;
            // The rectangle is worked out once per object, and only for objects that have a
            // graphic taking raycasts.
            if (!resolved) {
                rect = placement.ToCanvas();
                resolved = true;
            }
            // Later elements are on top, so the last hit of the walk wins.
            if (graphic->Hit(point, rect.min, rect.size)) hit = graphic;
        }
    }
};

// Searches the object itself first, then its parents, passing over components that are disabled.
// The canvas object's own components are still looked at before the search ends there.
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

// A snapshot of one button for a single call; the plain pointer must not be kept beyond it. The
// row is filled in once the controls are sorted by height.
struct Control {
    Button* button = nullptr;
    glm::vec2 centre{0.0f};
    float height = 0.0f;
    int row = 0;
};

struct ButtonFinder {
    std::vector<Control>& found;
    void operator()(GameObject& object, const RectTransform::Placement& placement) {
        for (const auto& component : object.components()) {
            auto* button = component->As<Button>();
            if (!button || !button->interactable || !button->isActiveAndEnabled()) continue;
            const RectTransform::Rect rect = placement.ToCanvas();
            found.push_back({button, rect.min + rect.size * 0.5f, rect.size.y, 0});
        }
    }
};

// The controls a player could press now, in reading order. Rows are told apart by the centres'
// heights, a control whose centre lies within half the row's first control's height joining it.
std::vector<Control> ReachableControls(Engine& engine) {
    std::vector<Canvas*> canvases;
    Canvas::InDrawOrder(engine, canvases);
    std::vector<Control> all;
    if (canvases.empty()) return all;
    const glm::vec2 primary = canvases.front()->referenceSize;
    ButtonFinder finder{all};
    for (Canvas* canvas : canvases) UiTree::WalkCanvas(*canvas, primary, finder);
    // A button counts only if a raycast at its centre leads back to it, which drops those under a
    // dialog. Each button costs a walk over all canvases, so callers try cheaper checks first
    // where they can.
    std::erase_if(all, [&](const Control& c) {
        Graphic* hit = EventSystem::Raycast(engine, c.centre);
        return !hit || NearestAbove<Button>(&hit->gameObject()) != c.button;
    });
    std::stable_sort(all.begin(), all.end(), [](const Control& a, const Control& b) { return a.centre.y < b.centre.y; });
    int row = 0;
    float rowTop = all.empty() ? 0.0f : all.front().centre.y;
    float rowReach = all.empty() ? 0.0f : all.front().height * 0.5f;
    for (Control& c : all) {
        // Distance is measured from the row's first control, not the previous one. With heights of
        // 100 and centres at 200, 240 and 260, the reach is 50: 240 joins the first row, while 260
        // is 60 away and starts the next.
        if (c.centre.y - rowTop > rowReach) {
            ++row;
            rowTop = c.centre.y;
            rowReach = c.height * 0.5f;
        }
        c.row = row;
    }
    std::stable_sort(all.begin(), all.end(), [](const Control& a, const Control& b) {
        return a.row != b.row ? a.row < b.row : a.centre.x < b.centre.x;
    });
    return all;
}

// Whether the player could press that button now: shown, interactable and not covered at its centre.
bool Reachable(Engine& engine, const Button* button) {
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return false;
    const auto* rect = button->gameObject().GetComponent<RectTransform>();
    if (!rect) return false;
    const RectTransform::Rect r = rect->CanvasRect();
    Graphic* hit = EventSystem::Raycast(engine, r.min + r.size * 0.5f);
    // The element hit is often a label or image below the button, so the comparison is made with
    // the nearest button above it.
    return hit && NearestAbove<Button>(&hit->gameObject()) == button;
}

// The first marked control in reading order, or null when none is marked; callers decide what to
// do then.
Button* DefaultControl(const std::vector<Control>& controls) {
    const auto marked = std::find_if(controls.begin(), controls.end(), [](const Control& c) { return c.button->defaultFocus; });
    return marked != controls.end() ? marked->button : nullptr;
}

// The nearest control from `from` that lies more along `direction` than across it; what is
// straight ahead beats what is nearer but off to the side.
const Control* Nearest(const std::vector<Control>& controls, const Control& from, glm::vec2 direction) {
    const Control* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Control& c : controls) {
        if (c.button == from.button) continue;
        const glm::vec2 d = c.centre - from.centre;
        const float along = glm::dot(d, direction);
        // The direction has length one, so the cross product's size is the sideways distance.
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        if (along <= 0.0f || across > along) continue;
        // Going right, a control 100 ahead scores 100, while one 60 ahead and 30 aside scores 60 +
        // 2 * 30 = 120 and loses. Equal scores go to the earlier one in reading order.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    return best;
}

// Only the trigger hears of a release here. Clicking is left to PointerUp, so presses that are
// cancelled or replaced never click.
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
    // One finder goes through the canvases from bottom to top, so a hit in a higher canvas
    // replaces one below.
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
    // Any pointer press ends keyboard focus, even one that hits nothing, and forgets the controls
    // waiting to get it back.
    FocusedButton().reset();
    CoveredFocus().clear();
    Graphic* hit = Raycast(engine, canvasPoint);
    if (!hit) return;
    Press press;
    press.position = canvasPoint;
    press.trigger = NearestAbove<EventTrigger>(&hit->gameObject());
    Button* button = NearestAbove<Button>(&hit->gameObject());
    // A button that is not interactable is not recorded, yet its graphic still blocks what lies
    // beneath and a trigger above it still gets the press.
    if (button && button->interactable) press.button = button;
    if (!press.trigger && !press.button) return;
    // Stored before the trigger is called, so its handler already sees the pointer as down and can
    // cancel the press.
    presses[pointerId] = press;
    if (EventTrigger* trigger = press.trigger.get()) trigger->PointerDown(PointerEventData{canvasPoint, pointerId});
}

void EventSystem::PointerUp(Engine& engine, glm::vec2 canvasPoint, int pointerId) {
    auto& presses = Presses();
    auto found = presses.find(pointerId);
    if (found == presses.end()) return;
    // Copied and erased before the trigger runs, since its handler may change the map and the
    // iterator would not survive that.
    Press press = found->second;
    presses.erase(found);
    Release(press, PointerEventData{canvasPoint, pointerId});

    // Fetched after the release, because the trigger's handler may have disabled or removed the
    // button.
    Button* button = press.button.get();
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return;
    Graphic* hit = Raycast(engine, canvasPoint);
    if (hit && NearestAbove<Button>(&hit->gameObject()) == button) button->Click();
}

void EventSystem::CancelAll() {
    // The presses are moved out so that handlers may start or cancel others without disturbing the
    // loop. The clear is needed because a moved-from map is not guaranteed to be empty.
    auto presses = std::move(Presses());
    Presses().clear();
    for (auto& [id, press] : presses) Release(press, PointerEventData{press.position, id});
}

bool EventSystem::IsPointerDown(int pointerId) { return Presses().count(pointerId) != 0; }

// Stays true while the pointer is held, even after it has slid off the button.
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

// Checked on each read, since the button may have been disabled after the last move. The stored
// reference is kept, so hover returns if the button is enabled again.
Button* EventSystem::Hovered() {
    Button* button = HoveredButton().get();
    return button && button->isActiveAndEnabled() ? button : nullptr;
}

Button* EventSystem::Focused() {
    Button* button = FocusedButton().get();
    return button && button->isActiveAndEnabled() ? button : nullptr;
}

// Takes any button, or null for no focus, without checking that it can be reached; the next
// FollowScreen sorts that out.
void EventSystem::SetFocus(Button* button) { FocusedButton() = button; }

Button* EventSystem::FollowScreen(Engine& engine) {
    Button* current = FocusedButton().get();
    std::vector<Ref<Button>>& covered = CoveredFocus();
    // With no focus and none to give back there is nothing to follow, which spares the raycasts on
    // every frame of pointer-only play.
    if (!current && covered.empty()) return nullptr;
    if (Reachable(engine, current)) return current;
    for (std::size_t i = covered.size(); i-- > 0;) {
        Button* back = covered[i].get();
        if (!Reachable(engine, back)) continue;
        // Drops the restored control and those covered after it. With A, B, C kept and B the
        // latest reachable, the focus goes to B and only A remains.
        covered.erase(covered.begin() + static_cast<std::ptrdiff_t>(i), covered.end());
        FocusedButton() = back;
        return back;
    }
    Button* next = DefaultControl(ReachableControls(engine));
    // Without a default to go to, the focus waits where it is for the next move.
    if (!next) return nullptr;
    // A control that is merely covered comes back when what covers it goes; one that is gone does not.
    if (current && current->isActiveAndEnabled()) {
        covered.emplace_back(current);
        if (covered.size() > CoveredFocusKept) covered.erase(covered.begin());
    }
    FocusedButton() = next;
    return next;
}

Button* EventSystem::Navigate(Engine& engine, Move move) {
    // Run first so that the move starts from a control the player can see, not from one under a
    // dialog that has just opened.
    FollowScreen(engine);
    const std::vector<Control> controls = ReachableControls(engine);
    if (controls.empty()) {
        FocusedButton().reset();
        return nullptr;
    }
    const Button* current = Focused();
    const auto at = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.button == current; });
    // With no usable focus, the first key press only places it, on the default or else the first
    // control in reading order, and makes no further move.
    if (at == controls.end()) {
        Button* start = DefaultControl(controls);
        FocusedButton() = start ? start : controls.front().button;
        return FocusedButton().get();
    }
    const auto index = static_cast<std::size_t>(at - controls.begin());
    const Control* next = nullptr;
    switch (move) {
    case Move::Next: next = &controls[(index + 1) % controls.size()]; break;
    // The size is added first because the index is unsigned: from 0 of 3 controls, (0 + 3 - 1) % 3
    // gives 2, the last.
    case Move::Previous: next = &controls[(index + controls.size() - 1) % controls.size()]; break;
    // Canvas y grows downwards, so up is negative.
    case Move::Up: next = Nearest(controls, *at, {0.0f, -1.0f}); break;
    case Move::Down: next = Nearest(controls, *at, {0.0f, 1.0f}); break;
    case Move::Left: next = Nearest(controls, *at, {-1.0f, 0.0f}); break;
    case Move::Right: next = Nearest(controls, *at, {1.0f, 0.0f}); break;
    }
    // Nothing in that direction leaves the focus where it is; only Next and Previous wrap round.
    if (next) FocusedButton() = next->button;
    return Focused();
}

bool EventSystem::SubmitFocused(Engine& engine) {
    Button* button = FollowScreen(engine);
    if (!button) {
        button = DefaultControl(ReachableControls(engine));
        if (!button) return false;
        FocusedButton() = button;
    }
    // Click() runs the listeners whether or not the button is interactable, so reachability has to
    // be checked before it.
    if (!Reachable(engine, button)) return false;
    button->Click();
    return true;
}

// Forgets presses without telling their triggers; CancelAll is the one that sends them a release.
void EventSystem::Reset() {
    Presses().clear();
    HoveredButton().reset();
    FocusedButton().reset();
    CoveredFocus().clear();
}

} // namespace engine
