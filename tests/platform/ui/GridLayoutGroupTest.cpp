#include "platform/ui/GridLayoutGroup.h"

#include "UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::test::RectSpec;
using engine::test::UiTestScene;

// A 1000-wide container at the canvas top (y 100) with cells of 300 x 400 and a spacing of 20 x 30:
// the three columns span 940, so the first starts at x 30.
TEST(GridLayoutGroupTest, PlacesActiveChildrenRowByRowFromTheTopCentre) {
    UiTestScene ui;
    GameObject* content = ui.Element("Content", nullptr, RectSpec{{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 1200}});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 400};
    grid->spacing = {20, 30};
    grid->columns = 3;
    // Children's own anchors and positions are overwritten; their size and pivot stay theirs.
    const struct {
        const char* name;
        glm::vec2 pivot;
        glm::vec2 size;
        bool active;
        bool destroyed;
        glm::vec2 topLeft; // expected on the canvas, when placed
    } cases[] = {
        {"A", {0.5f, 0.5f}, {200, 200}, true, false, {80, 100}},
        {"Off", {0.5f, 0.5f}, {200, 200}, false, false, {}},
        {"B", {0.0f, 1.0f}, {300, 100}, true, false, {350, 100}},
        {"Gone", {0.5f, 0.5f}, {200, 200}, true, true, {}},
        {"C", {1.0f, 0.0f}, {100, 50}, true, false, {770, 100}},
        {"D", {0.5f, 0.5f}, {220, 220}, true, false, {70, 530}},
    };
    std::vector<GameObject*> children;
    for (const auto& c : cases) {
        GameObject* o = ui.Element(c.name, content, RectSpec{{0.2f, 0.7f}, {0.3f, 0.9f}, c.pivot, {55, -66}, c.size});
        o->SetActive(c.active);
        children.push_back(o);
    }
    ui.engine.Destroy(children[3]);
    grid->Arrange();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = cases[i];
        if (!c.active || c.destroyed) continue;
        const RectTransform::Rect r = children[i]->GetComponent<RectTransform>()->CanvasRect();
        EXPECT_FLOAT_EQ(r.min.x, c.topLeft.x) << c.name;
        EXPECT_FLOAT_EQ(r.min.y, c.topLeft.y) << c.name;
        EXPECT_FLOAT_EQ(r.size.x, c.size.x) << c.name;
        EXPECT_FLOAT_EQ(r.size.y, c.size.y) << c.name;
    }
}

TEST(GridLayoutGroupTest, ChildAddedDuringAFrameIsPlacedBeforeTheFrameEnds) {
    UiTestScene ui;
    GameObject* content = ui.Element("Content", nullptr, RectSpec{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 400}});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->columns = 2;
    ui.Element("First", content, RectSpec{{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    ui.engine.Step(1.0f / 60.0f);
    ui.engine.Destroy(&content->transform().GetChild(0)->gameObject());
    GameObject* second = ui.Element("Second", content, RectSpec{{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    ui.engine.Step(1.0f / 60.0f);
    // The destroyed first child gave up its cell in the frame it went.
    EXPECT_FLOAT_EQ(second->GetComponent<RectTransform>()->CanvasRect().min.x, 400.0f);
}
