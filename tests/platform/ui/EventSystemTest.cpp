/*
 * Drives the static EventSystem with made-up pointer positions on a 1000 x 2000 canvas and checks
 * which objects react. Raycast decides what lies under a point, and the Button and EventTrigger
 * tests build on that by sending PointerDown and PointerUp pairs through the same scene. The
 * pointer id ties a release to its press, so the order of calls for one id matters. Pointer state
 * lives in EventSystem rather than in the scene, and would carry over between tests if the fixture
 * did not reset it.
 */
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::test::UiTestScene;

namespace {

// Reset runs on both sides of a test. Members are built before the constructor body and destroyed
// after the destructor body, so the scene is still alive during both calls.
struct EventSystemTest : ::testing::Test {
    UiTestScene scene;
    EventSystemTest() { EventSystem::Reset(); }
    ~EventSystemTest() override { EventSystem::Reset(); }

    // Gives the object under the point instead of its Graphic, or null when nothing takes the
    // pointer, so expectations can compare objects directly.
    GameObject* Hit(glm::vec2 p) {
        Graphic* g = EventSystem::Raycast(scene.engine, p);
        return g ? &g->gameObject() : nullptr;
    }
    // The listener keeps the raw counter pointer, so the counter has to be alive whenever a click
    // can still arrive.
    Button* ButtonOn(GameObject* o, int* clicks) {
        auto* b = o->AddComponent<Button>();
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
};

} // namespace

TEST_F(EventSystemTest, RaycastPicksWhatIsDrawnOnTop) {
    GameObject* back = scene.Box("back", nullptr, {0, 0}, {500, 500});
    GameObject* front = scene.Box("front", nullptr, {100, 100}, {100, 100});
    GameObject* child = scene.Box("child", back, {300, 300}, {100, 100});
    // The point lies in both back (0 to 500) and front (100 to 200); the later sibling wins.
    EXPECT_EQ(Hit({150, 150}), front);
    EXPECT_EQ(Hit({350, 350}), child);
    EXPECT_EQ(Hit({450, 50}), back);
    EXPECT_EQ(Hit({700, 700}), nullptr);

    // Hidden objects, disabled graphics and non-targets let the pointer through.
    front->SetActive(false);
    EXPECT_EQ(Hit({150, 150}), back);
    child->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(Hit({350, 350}), back);
    back->GetComponent<Image>()->SetEnabled(false);
    // Only the Image is switched off here; the object stays active.
    EXPECT_EQ(Hit({450, 50}), nullptr);

    // A canvas sorted higher takes the pointer first, however old it is.
    GameObject* overlayRoot = scene.engine.CreateObject("Overlay");
    auto* overlay = overlayRoot->AddComponent<Canvas>();
    // With equal reference sizes a point means the same place on both canvases, so only the
    // sorting order decides.
    overlay->referenceSize = scene.canvas->referenceSize;
    GameObject* cover = scene.Box("cover", overlayRoot, {0, 0}, {1000, 1000});
    scene.canvas->sortingOrder = 3;
    back->GetComponent<Image>()->SetEnabled(true);
    // The overlay still has its default order, which has to be below 3 for back to win although
    // cover lies over the same point.
    EXPECT_EQ(Hit({450, 50}), back);
    overlay->sortingOrder = 4;
    EXPECT_EQ(Hit({450, 50}), cover);

    // A circle only takes points inside it.
    overlayRoot->SetActive(false);
    GameObject* round = scene.Box("round", nullptr, {600, 600}, {200, 200});
    round->GetComponent<Image>()->shape = Image::Shape::Circle;
    EXPECT_EQ(Hit({700, 700}), round);
    // The circle has its centre at (700, 700) and a radius of 100. This point is 90 off on each
    // axis, about 127 away, so it is inside the square but outside the circle.
    EXPECT_EQ(Hit({610, 610}), nullptr);
}

TEST_F(EventSystemTest, ButtonClicksOnlyOnPressAndReleaseOverIt) {
    int clicks = 0;
    GameObject* buttonObject = scene.Box("button", nullptr, {100, 100}, {200, 100});
    Button* button = ButtonOn(buttonObject, &clicks);
    // The label on the button is what the pointer lands on; the button above it still clicks.
    GameObject* label = scene.Box("label", buttonObject, {120, 120}, {50, 50});
    int otherClicks = 0;
    ButtonOn(scene.Box("other", nullptr, {500, 100}, {100, 100}), &otherClicks);

    struct Gesture {
        const char* what;
        glm::vec2 down;
        glm::vec2 up;
        int clicks;
    };
    const Gesture gestures[] = {
        {"press and release inside", {150, 150}, {250, 180}, 1},
        {"press on the label", {130, 130}, {200, 150}, 1},
        {"released outside", {150, 150}, {50, 50}, 0},
        {"pressed outside", {50, 50}, {150, 150}, 0},
        {"released on another button", {150, 150}, {550, 150}, 0},
    };
    // Each gesture is a full press and release of pointer 0, so none starts with the pointer still
    // held. The count is zeroed each time to make the expected value per gesture.
    for (const Gesture& g : gestures) {
        clicks = 0;
        EventSystem::PointerDown(scene.engine, g.down, 0);
        EventSystem::PointerUp(scene.engine, g.up, 0);
        EXPECT_EQ(clicks, g.clicks) << g.what;
        EXPECT_FALSE(EventSystem::IsPointerDown(0)) << g.what;
    }
    // This counter is not zeroed in the loop, so one stray click in any of the gestures would show
    // here.
    EXPECT_EQ(otherClicks, 0);

    clicks = 0;
    button->interactable = false;
    EventSystem::PointerDown(scene.engine, {150, 150}, 0);
    EventSystem::PointerUp(scene.engine, {150, 150}, 0);
    // Made interactable again before the second press, so that hiding the button is the one thing
    // left to stop that click. The single check at the end covers both attempts.
    button->interactable = true;
    EventSystem::PointerDown(scene.engine, {150, 150}, 0);
    buttonObject->SetActive(false); // hidden between press and release
    EventSystem::PointerUp(scene.engine, {150, 150}, 0);
    EXPECT_EQ(clicks, 0);
    (void)label;
}

TEST_F(EventSystemTest, TriggerGetsPressAndTheReleaseOfThatPointerWherever) {
    GameObject* left = scene.Box("left", nullptr, {0, 1500}, {400, 400});
    GameObject* right = scene.Box("right", nullptr, {600, 1500}, {400, 400});
    std::vector<std::string> log;
    // The returned listener holds its own copy of the label but refers to the shared log, so
    // entries from both triggers appear in call order. Label "left.down" with pointer 1 gives
    // "left.down1".
    auto record = [&log](std::string what) {
        return [&log, what](const PointerEventData& d) { log.push_back(what + std::to_string(d.pointerId)); };
    };
    for (GameObject* side : {left, right}) {
        auto* trigger = side->AddComponent<EventTrigger>();
        trigger->AddPointerDown(record(side->name + ".down"));
        trigger->AddPointerUp(record(side->name + ".up"));
    }
    EventSystem::PointerDown(scene.engine, {100, 1600}, 1);
    // Two pointers are held at once, each on its own trigger; their releases must be told apart by
    // id, not by position.
    EventSystem::PointerDown(scene.engine, {700, 1600}, 2);
    EventSystem::PointerUp(scene.engine, {900, 100}, 1); // far away from the left button
    left->SetActive(false);
    EventSystem::PointerDown(scene.engine, {100, 1600}, 3); // hidden: nothing
    EventSystem::PointerUp(scene.engine, {100, 1600}, 3);
    right->SetActive(false); // hidden while held: the release still arrives
    EventSystem::PointerUp(scene.engine, {700, 1600}, 2);
    EventSystem::PointerUp(scene.engine, {700, 1600}, 2); // a second release is ignored
    // Pointer 3 leaves no entry at all: its press found nothing, so its release has no one to go
    // to.
    EXPECT_EQ(log, (std::vector<std::string>{"left.down1", "right.down2", "left.up1", "right.up2"}));

    right->SetActive(true);
    log.clear();
    EventSystem::PointerDown(scene.engine, {700, 1600}, 4);
    // Cancelling counts as a release for a trigger that is still held: it gets its up event with
    // the id of the press, and the pointer is no longer down afterwards.
    EventSystem::CancelAll();
    EXPECT_EQ(log, (std::vector<std::string>{"right.down4", "right.up4"}));
    EXPECT_FALSE(EventSystem::IsPointerDown(4));
}

TEST_F(EventSystemTest, ListenerMayDestroyTheElementItWasCalledFrom) {
    GameObject* panel = scene.Box("panel", nullptr, {0, 0}, {100, 100});
    auto* trigger = panel->AddComponent<EventTrigger>();
    int after = 0;
    Engine* engine = &scene.engine;
    trigger->AddPointerDown([engine, panel](const PointerEventData&) { engine->Destroy(panel); });
    // Registered second on purpose: once the first listener has destroyed the panel, this one must
    // not run, so the count stays 0.
    trigger->AddPointerDown([&after](const PointerEventData&) { ++after; });
    EventSystem::PointerDown(scene.engine, {50, 50}, 0); // outside a frame the panel is freed at once
    // The object that took the press no longer exists, so the release has to cope with a target
    // that is gone.
    EventSystem::PointerUp(scene.engine, {50, 50}, 0);
    EXPECT_EQ(scene.engine.Find("panel"), nullptr);
    EXPECT_EQ(after, 0);
}
