/*
 * Checks the rectangle that RectTransform::CanvasRect works out from anchors, pivot, position and
 * size, in canvas units. A table covers single elements and scaled parents, and a second test
 * covers what happens when an object on the way up has no RectTransform or there is no canvas at
 * all. Every scene is built through UiTestScene, and rectangles are compared by one helper with a
 * small tolerance.
 */
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using engine::test::RectSpec;
using engine::test::UiTestScene;

namespace {

// One row of the table. The parent scale matters only when a parent is given; the expected minimum
// and size are on the canvas, after that scale.
struct RectCase {
    const char* what;
    std::optional<RectSpec> parent; // under the canvas when absent
    glm::vec3 parentScale{1.0f};
    RectSpec element;
    glm::vec2 min;
    glm::vec2 size;
};

// The label goes into each message because all rows share these four checks.
void ExpectRect(const RectTransform::Rect& r, glm::vec2 min, glm::vec2 size, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

} // namespace

// Size is the anchor span plus sizeDelta, not below zero; the pivot point sits at the same
// fraction of the span, moved by the position. For the margin row the width is 1000 - 40 = 960 and
// the left edge 500 - 480 = 20. The doubled parent grows about (500, 1000) to start at (300, 800),
// so an offset of 10 becomes 20 and gives (320, 820). Mirroring turns x 10 to 30 into -30 to -10,
// and the size stays positive.
TEST(RectTransform, ResolvesAnchorsPivotsAndParents) {
    // The canvas is 1000 x 2000; y grows downwards.
    const RectCase cases[] = {
        {"centred fixed size", {}, glm::vec3(1), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}},
         {450, 975}, {100, 50}},
        {"top-left corner with offset", {}, glm::vec3(1), {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         {10, 20}, {100, 50}},
        {"bottom-right corner, pivot there", {}, glm::vec3(1), {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}},
         {890, 1930}, {100, 50}},
        {"pivot off centre on a centre anchor", {}, glm::vec3(1), {{.5f, .5f}, {.5f, .5f}, {1, 0}, {0, 0}, {100, 100}},
         {400, 1000}, {100, 100}},
        {"stretched with a margin", {}, glm::vec3(1), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}},
         {20, 20}, {960, 1960}},
        {"bar stretched along the bottom", {}, glm::vec3(1), {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 200}},
         {0, 1800}, {1000, 200}},
        {"stretched anchors shifted by the position", {}, glm::vec3(1), {{.25f, 0}, {.75f, 0}, {0, 0}, {5, 7}, {0, 30}},
         {255, 7}, {500, 30}},
        {"negative size clamps to empty", {}, glm::vec3(1), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-10, 40}},
         {0, 0}, {0, 40}},
        {"corner of a parent quarter", RectSpec{{0, 0}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}}, glm::vec3(1),
         {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}}, {450, 950}, {50, 50}},
        {"parent scaled about its pivot", RectSpec{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}},
         glm::vec3(2, 2, 1), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}}, {320, 820}, {40, 40}},
        {"parent mirrored in x", RectSpec{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100}}, glm::vec3(-1, 1, 1),
         {{0, 0}, {0, 0}, {0, 0}, {10, 0}, {20, 10}}, {-30, 0}, {20, 10}},
    };
    for (const RectCase& c : cases) {
        // A new scene for each row keeps elements of earlier rows out of the tree.
        UiTestScene scene;
        GameObject* parent = nullptr;
        if (c.parent) {
            parent = scene.Element("parent", nullptr, *c.parent);
            parent->transform().localScale = c.parentScale;
        }
        // A null parent makes Element attach to the canvas root, which is how rows without a
        // parent are run.
        GameObject* element = scene.Element("element", parent, c.element);
        ExpectRect(element->GetComponent<RectTransform>()->CanvasRect(), c.min, c.size, c.what);
    }
}

TEST(RectTransform, PlainObjectsPassTheirParentRectOnAndTheCanvasIsTheTop) {
    UiTestScene scene;
    GameObject* panel = scene.Element("panel", nullptr, RectSpec{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400}});
    GameObject* group = scene.engine.CreateObject("group"); // no RectTransform of its own
    group->transform().SetParent(&panel->transform(), false);
    // The anchors resolve against the panel, which spans 100 to 500, so a 10-unit box in its far
    // corner starts at 490.
    GameObject* leaf = scene.Element("leaf", group, RectSpec{{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    ExpectRect(leaf->GetComponent<RectTransform>()->CanvasRect(), {490, 490}, {10, 10}, "through a plain object");
    EXPECT_FLOAT_EQ(leaf->GetComponent<RectTransform>()->width(), 10.0f);

    // A rect transform on the canvas object itself does not move the canvas.
    auto* own = scene.root->AddComponent<RectTransform>();
    ExpectRect(own->CanvasRect(), {0, 0}, {1000, 2000}, "the canvas");

    GameObject* loose = scene.engine.CreateObject("loose");
    auto* rt = loose->AddComponent<RectTransform>();
    // Without a canvas the anchors fall on the origin. The default centre pivot then puts the
    // minimum half the size back, at (-15, -20).
    rt->sizeDelta = {30, 40};
    ExpectRect(rt->CanvasRect(), {-15, -20}, {30, 40}, "no canvas above");
}
