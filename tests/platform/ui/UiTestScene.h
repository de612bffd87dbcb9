#pragma once
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace engine::test {

struct RectSpec {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

// A UI tree on one engine: a 1000 x 2000 canvas and helpers that add elements under it.
struct UiTestScene {
    Engine engine;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;

    UiTestScene() {
        root = engine.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->referenceSize = {1000.0f, 2000.0f};
    }

    GameObject* Element(const std::string& name, GameObject* parent, const RectSpec& spec) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetParent(&(parent ? parent : root)->transform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = spec.anchorMin;
        rt->anchorMax = spec.anchorMax;
        rt->pivot = spec.pivot;
        rt->anchoredPosition = spec.anchoredPosition;
        rt->sizeDelta = spec.sizeDelta;
        return o;
    }

    // An element with a plain image, placed by its top-left corner on the canvas.
    GameObject* Box(const std::string& name, GameObject* parent, glm::vec2 topLeft, glm::vec2 size) {
        GameObject* o = Element(name, parent, RectSpec{{0, 0}, {0, 0}, {0, 0}, topLeft, size});
        o->AddComponent<Image>();
        return o;
    }
};

} // namespace engine::test
