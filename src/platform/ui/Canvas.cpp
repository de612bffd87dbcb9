/*
 * Turns the UI trees of an engine into screen items for one frame. Canvases enter a shared list
 * when enabled and leave it when disabled; AppendAll sorts those of its engine, lets the
 * EventSystem settle the keyboard focus, then walks each tree with a Painter. The Painter appends
 * what graphics and sliders draw and multiplies in the state colours of buttons met earlier in the
 * walk. The first canvas in drawing order sets the units that the others are placed in.
 */
#include "platform/ui/Canvas.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTree.h"

#include <algorithm>

namespace engine {
namespace {

// Canvases whose OnEnable has run without a matching OnDisable, so that a frame need not scan
// every object of the scene to find the few UI roots.
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

uint64_t nextSequence = 1;

void DrawSlider(const Slider& slider, DrawList& list, const RectTransform::Rect& rect) {
    // Filled in even when the background is transparent, because the bar below copies its
    // position, height and kind.
    ScreenItem back;
    back.kind = slider.cornerRadius > 0.0f ? ScreenItem::Kind::RoundedRect : ScreenItem::Kind::Rect;
    back.position = rect.min;
    back.size = rect.size;
    back.cornerRadius = std::min(slider.cornerRadius, std::min(rect.size.x, rect.size.y) * 0.5f);
    if (slider.backColor.a > 0.0f) {
        back.color = slider.backColor;
        list.screen.push_back(back);
    }
    const float fill = slider.normalizedValue();
    if (fill <= 0.0f || slider.fillColor.a <= 0.0f) return;
    ScreenItem bar = back;
    bar.size.x = rect.size.x * fill;
    // The radius is limited again for the narrower bar: at 200 by 20 with radius 10, a fill of
    // 0.05 gives a bar 10 wide and a radius of 5.
    bar.cornerRadius = std::min(back.cornerRadius, std::min(bar.size.x, bar.size.y) * 0.5f);
    bar.color = slider.fillColor;
    list.screen.push_back(std::move(bar));
}

struct Painter {
    DrawList& list;
    const engine::Button* focused = nullptr;
    // Buttons' state colours for their target graphics, gathered as the walk meets the buttons;
    // a target lies on or below its button, so it is met later.
    std::vector<std::pair<const Graphic*, glm::vec4>>& tints;
    // Set when this walk meets the focused button; the ring is appended only after the walk, so
    // that nothing in the same canvas covers it.
    bool focusSeen = false;
    RectTransform::Rect focusRect;
    float focusRadius = 0.0f;

    void MeetButton(const engine::Button& button, const RectTransform::Rect& rect) {
        const Graphic* target = button.Target();
        if (button.transition == engine::Button::Transition::ColorTint && target) {
            tints.emplace_back(target, button.Tint());
        }
        if (&button == focused) {
            focusSeen = true;
            focusRect = rect;
            const auto* image = target ? target->gameObject().GetComponent<Image>() : nullptr;
            // The ring follows the button's own rectangle, so an image's corners count only when
            // that image sits on the same object; a child's would not fit.
            focusRadius = image && &image->gameObject() == &button.gameObject() ? image->cornerRadius : 0.0f;
        }
    }

    glm::vec4 TintOf(const Graphic* graphic) const {
        // The first entry wins, so a graphic targeted by two buttons shows the colour of the one
        // met first.
        for (const auto& [target, tint] : tints) {
            if (target == graphic) return tint;
        }
        return glm::vec4(1.0f);
    }

    void operator()(GameObject& object, const RectTransform::Placement& placement) {
        const RectTransform::Rect rect = placement.ToCanvas();
        const float fontScale = std::abs(placement.scale.y);
        // Buttons get a pass of their own before anything is drawn: a button listed after its
        // graphic on the same object would otherwise register its tint too late.
        for (const auto& component : object.components()) {
            if (const auto* button = component->As<engine::Button>(); button && button->isActiveAndEnabled()) {
                MeetButton(*button, rect);
            }
        }
        for (const auto& component : object.components()) {
            if (!component->enabled()) continue;
            if (const auto* graphic = component->As<Graphic>()) {
                if (!graphic->isActiveAndEnabled()) continue;
                // A graphic may append several items, so the list's length beforehand marks where
                // its own begin; only those are scaled and tinted.
                const std::size_t first = list.screen.size();
                graphic->Draw(list, rect.min, rect.size);
                const glm::vec4 tint = tints.empty() ? glm::vec4(1.0f) : TintOf(graphic);
                for (std::size_t i = first; i < list.screen.size(); ++i) {
                    ScreenItem& item = list.screen[i];
                    if (fontScale != 1.0f && item.kind == ScreenItem::Kind::Text) item.fontSize *= fontScale;
                    if (tint != glm::vec4(1.0f)) item.color *= tint;
                }
            } else if (const auto* slider = component->As<Slider>()) {
                if (slider->isActiveAndEnabled()) DrawSlider(*slider, list, rect);
            }
        }
    }
};

} // namespace

void Canvas::Awake() { sequence_ = nextSequence++; }

void Canvas::OnEnable() {
    auto& all = Enabled();
    // A second entry for the same canvas would draw it twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

// The list holds plain pointers that InDrawOrder dereferences, so a canvas has to leave it before
// it is destroyed.
void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::InDrawOrder(Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Enabled()) {
        if (&c->gameObject().engine() == &engine && c->isActiveAndEnabled()) out.push_back(c);
    }
    // Sequence numbers are handed out in Awake and differ, so canvases of equal sortingOrder keep
    // the same order every frame although std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sequence_ < b->sequence_;
    });
}

glm::vec2 Canvas::PrimarySize(Engine& engine) {
    std::vector<Canvas*> canvases;
    InDrawOrder(engine, canvases);
    return canvases.empty() ? DefaultReferenceSize() : canvases.front()->referenceSize;
}

void Canvas::AppendAll(Engine& engine, DrawList& list) {
    static std::vector<Canvas*> canvases; // kept so that a frame does not allocate
    InDrawOrder(engine, canvases);
    if (canvases.empty()) return;
    const glm::vec2 primary = canvases.front()->referenceSize;
    list.canvasSize = primary;
    static std::vector<std::pair<const Graphic*, glm::vec4>> tints;
    // Tints belong to one frame: the pointers of the last one may be stale and its colours
    // outdated. They are kept from canvas to canvas within the frame.
    tints.clear();
    // The ring is drawn where the focus can be reached, so a dialog that opened takes it along.
    EventSystem::FollowScreen(engine);
    const Button* focused = EventSystem::Focused();
    for (Canvas* canvas : canvases) {
        Painter painter{list, focused, tints, false, {}, 0.0f};
        UiTree::WalkCanvas(*canvas, primary, painter);
        // The ring goes over the canvas of its button, under any canvas drawn above that one.
        if (painter.focusSeen && focused->interactable) {
            FocusRing::Append(list, painter.focusRect, painter.focusRadius);
        }
    }
}

} // namespace engine
