/*
 * Checks how the slider, button and event trigger widgets behave when they get odd input or when
 * their listeners change under them. Each test builds its own UiTestScene, puts the widget on a
 * new object and drives it by direct calls, so no pointer input or drawing is involved. Listeners
 * record into locals or a Ball, and the recorded order and counts are then compared. Only the
 * owner test steps the engine, because destruction completes at the end of a frame.
 */
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using engine::test::UiTestScene;

namespace {
struct Ball : Component {
    int presses = 0;
};
} // namespace

TEST(Slider, ValueIsClampedToTheRange) {
    UiTestScene scene;
    auto* slider = scene.engine.CreateObject("bar")->AddComponent<Slider>();
    struct Case {
        float min, max, set, value, normalized;
    };
    // One slider serves all cases. The normalized value is (value - min) / (max - min): 15 in
    // 10..20 gives 0.5, and 0.75 in the reversed 1..0 gives -0.25 / -1 = 0.25. The range 5..5 has
    // no width to divide by and must give 0.
    const Case cases[] = {
        {0, 1, -0.5f, 0, 0},  {0, 1, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 1, 1},
        {10, 20, 15, 15, 0.5f}, {10, 20, 0, 10, 0},       {5, 5, 7, 5, 0},
        {1, 0, 0.75f, 0.75f, 0.25f}, // a reversed range still clamps between its ends
    };
    for (const Case& c : cases) {
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(slider->normalizedValue(), c.normalized) << c.min << ".." << c.max << " set " << c.set;
    }
    Log::Capture capture;
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->SetValue(0.5f);
    // NaN compares false with both ends of the range, so it has to be refused explicitly; the
    // earlier 0.5 stays.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_TRUE(capture.Contains("Slider bar refused a value that is not a number"));
}

TEST(Button, ClickRunsTheListenersItStartedWith) {
    UiTestScene scene;
    auto* button = scene.engine.CreateObject("continue")->AddComponent<Button>();
    std::vector<std::string> calls;
    button->AddListener([&] { calls.push_back("first"); });
    // The first click runs "first" and "replacer", the second only "replacement". This listener
    // still reads its captures after removing itself, so Click must keep it alive until it
    // returns.
    button->AddListener([&] {
        calls.push_back("replacer");
        button->RemoveAllListeners();
        button->AddListener([&] { calls.push_back("replacement"); });
    });
    button->interactable = false; // a click from code does not ask
    button->Click();
    button->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "replacer", "replacement"}));
    EXPECT_EQ(button->ListenerCount(), 1u);
}

TEST(EventTrigger, ListenersOfAnOwnerThatIsGoneAreDroppedUncalled) {
    UiTestScene scene;
    auto* trigger = scene.engine.CreateObject("LeftButton")->AddComponent<EventTrigger>();
    auto* ball = scene.engine.CreateObject("ball")->AddComponent<Ball>();
    auto* nextBall = scene.engine.CreateObject("next ball")->AddComponent<Ball>();
    int unbound = 0;
    trigger->AddPointerDown([ball](const PointerEventData&) { ++ball->presses; }, ball);
    trigger->AddPointerUp([ball](const PointerEventData&) { ++ball->presses; }, ball);
    trigger->AddPointerDown([&unbound](const PointerEventData&) { ++unbound; });
    trigger->PointerDown({});
    EXPECT_EQ(ball->presses, 1);
    EXPECT_EQ(trigger->ListenerCount(), 3u);

    // Marked for destruction inside a frame: the ball still exists until the frame ends, yet its
    // handlers are no longer called.
    Engine& engine = scene.engine;
    engine.MainThread().Post([&] {
        engine.Destroy(&ball->gameObject());
        trigger->AddPointerDown([nextBall](const PointerEventData&) { ++nextBall->presses; }, nextBall);
        // Both events are sent because the ball owns one handler of each kind.
        trigger->PointerDown({});
        trigger->PointerUp({});
        EXPECT_EQ(ball->presses, 1);
    });
    engine.Step(1.0f / 60);
    EXPECT_EQ(engine.Find("ball"), nullptr);
    // The third press brings unbound to 3 and nextBall to 2, as nextBall joined after the first.
    // Of four listeners added, the ball's two are gone.
    trigger->PointerDown({});
    EXPECT_EQ(nextBall->presses, 2);
    EXPECT_EQ(unbound, 3);
    EXPECT_EQ(trigger->ListenerCount(), 2u);
}

TEST(EventTrigger, ListenerAddedDuringAnEventWaitsForTheNext) {
    UiTestScene scene;
    auto* trigger = scene.engine.CreateObject("t")->AddComponent<EventTrigger>();
    int late = 0;
    // Each press adds one more inner listener. The second press runs just the one from the first,
    // so late is 7 and not 14.
    trigger->AddPointerDown([&](const PointerEventData&) {
        trigger->AddPointerDown([&late](const PointerEventData& d) { late += d.pointerId; });
    });
    trigger->PointerDown({{0, 0}, 7});
    EXPECT_EQ(late, 0);
    trigger->PointerDown({{0, 0}, 7});
    EXPECT_EQ(late, 7);
}
