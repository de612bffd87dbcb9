/*
 * Drives a button with pointer and focus events, draws the scene into an offscreen image and
 * compares single pixels with the expected colours. Events go through EventSystem, whose hover,
 * press and focus state is shared by the process; the button derives its state from it, and
 * Canvas::AppendAll turns the result into a draw list. Pixel positions are canvas positions
 * divided by 4.
 */
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::test::UiTestScene;

namespace {

// The button covers 200 to 600 by 400 to 600 on the canvas, which is 50 to 150 by 100 to 150 in
// pixels.
struct ButtonLooksTest : ::testing::Test {
    UiTestScene scene; // 1000 x 2000 canvas, drawn at 1/4 scale
    OffscreenRenderer renderer{250, 500};
    GameObject* object = nullptr;
    Button* button = nullptr;
    Image* image = nullptr;

    ButtonLooksTest() {
        // Clears any hover, press or focus an earlier test left in the shared state.
        EventSystem::Reset();
        object = scene.Box("Play", nullptr, {200, 400}, {400, 200});
        image = object->GetComponent<Image>();
        image->color = {1.0f, 0.8f, 0.4f, 1.0f};
        button = object->AddComponent<Button>();
    }
    // Runs while the scene still exists, so no focus or press on this button outlives it.
    ~ButtonLooksTest() override { EventSystem::Reset(); }

    // Builds a new draw list each time, so a pixel shows the state at the moment of the call. The
    // clear colour is opaque black, which is what a place with nothing drawn on it reads as.
    glm::u8vec4 Render(glm::ivec2 pixel) {
        DrawList list;
        list.clearColor = {0, 0, 0, 1};
        Canvas::AppendAll(scene.engine, list);
        renderer.Render(list);
        return renderer.ReadPixel(pixel.x, pixel.y);
    }
};

// Rounds to the nearest byte, as the pixels are compared exactly: 0.8 tinted by 0.5 is 0.4, which
// gives 102.
glm::u8vec4 Byte(glm::vec4 c) { return glm::u8vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f)); }

} // namespace

TEST_F(ButtonLooksTest, EachStateTintsTheTargetGraphic) {
    button->colors.highlightedColor = {0.5f, 1.0f, 1.0f, 1.0f};
    button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    button->colors.selectedColor = {1.0f, 1.0f, 0.5f, 1.0f};
    button->colors.disabledColor = {0.25f, 0.25f, 0.25f, 1.0f};
    const glm::ivec2 centre{100, 125};
    const glm::vec4 base = image->color;

    struct Case {
        const char* what;
        std::function<void()> act;
        Button::State state;
        glm::vec4 tint;
    };
    // The cases form one sequence: each acts on the state the one before it left, so they cannot
    // be reordered or run alone. The order shows the precedence: pressed beats hovered, and
    // disabled beats focused and hovered. The tints are copied here, so the colours must be set
    // before the table is built.
    const Case cases[] = {
        {"at rest", [] {}, Button::State::Normal, glm::vec4(1.0f)},
        {"mouse over it", [&] { EventSystem::PointerMove(scene.engine, {300, 500}); }, Button::State::Highlighted,
         button->colors.highlightedColor},
        {"mouse moved off", [&] { EventSystem::PointerMove(scene.engine, {900, 1900}); }, Button::State::Normal,
         glm::vec4(1.0f)},
        {"pressed", [&] { EventSystem::PointerDown(scene.engine, {300, 500}, 3); }, Button::State::Pressed,
         button->colors.pressedColor},
        {"pressed and hovered", [&] { EventSystem::PointerMove(scene.engine, {300, 500}); }, Button::State::Pressed,
         button->colors.pressedColor},
        {"released, still hovered", [&] { EventSystem::PointerUp(scene.engine, {300, 500}, 3); },
         Button::State::Highlighted, button->colors.highlightedColor},
        {"mouse left the window", [] { EventSystem::PointerLeave(); }, Button::State::Normal, glm::vec4(1.0f)},
        {"focused", [&] { EventSystem::SetFocus(button); }, Button::State::Selected, button->colors.selectedColor},
        {"a press takes the focus away", [&] {
             // This point lies outside the button; pressing anywhere else is enough to drop the
             // focus.
             EventSystem::PointerDown(scene.engine, {900, 1900}, 3);
             EventSystem::PointerUp(scene.engine, {900, 1900}, 3);
         },
         Button::State::Normal, glm::vec4(1.0f)},
        {"not interactable, even pressed", [&] {
             button->interactable = false;
             EventSystem::SetFocus(button);
             EventSystem::PointerMove(scene.engine, {300, 500});
         },
         Button::State::Disabled, button->colors.disabledColor},
        {"no transition", [&] { button->transition = Button::Transition::None; }, Button::State::Disabled,
         glm::vec4(1.0f)},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(button->CurrentState(), c.state) << c.what;
        EXPECT_EQ(Render(centre), Byte(base * c.tint)) << c.what;
    }
}

// The press lands on the icon, a child of the button, and still presses the button. Pixel (75,
// 125) is the icon's centre, while (130, 125) is canvas (520, 500), on the button but clear of the
// icon.
TEST_F(ButtonLooksTest, ATargetBelowTheButtonIsTintedAndTheButtonsOwnImageIsNot) {
    GameObject* icon = scene.Box("Icon", object, {50, 50}, {100, 100}); // (250, 450) on the canvas
    icon->GetComponent<Image>()->color = glm::vec4(1.0f);
    button->targetGraphic = icon->GetComponent<Image>();
    button->colors.pressedColor = {0.0f, 1.0f, 0.0f, 1.0f};
    EventSystem::PointerDown(scene.engine, {300, 500}, 0);
    EXPECT_EQ(Render({75, 125}), Byte(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f))); // the icon
    EXPECT_EQ(Render({130, 125}), Byte(image->color));                       // the button's own image
    // The target gone, the button's own image shows the state again.
    scene.engine.Destroy(icon);
    scene.engine.Step(1.0f / 60);
    // No PointerUp was sent, so the button is still pressed and its own image now takes the
    // pressed tint.
    EXPECT_EQ(Render({130, 125}), Byte(image->color * button->colors.pressedColor));
}

TEST_F(ButtonLooksTest, TheFocusedButtonHasAVisibleRingOverItsOwnCanvasOnly) {
    image->cornerRadius = 40.0f;
    // The middle of the ring's band above the button's top edge at y 400: out by the gap and half
    // the thickness, then scaled to pixels.
    const glm::ivec2 onRing{100, static_cast<int>((400 - FocusRing::Gap - FocusRing::Thickness / 2) / 4)};
    const glm::u8vec4 black{0, 0, 0, 255};
    EXPECT_EQ(Render(onRing), black);
    EventSystem::SetFocus(button);
    EXPECT_EQ(Render(onRing), Byte(FocusRing::Color));
    // Rounded like the button: the ring leaves the far corner of its box empty.
    EXPECT_EQ(Render({(200 - 12) / 4, (400 - 12) / 4}), black);

    // A canvas sorted above covers the ring as it covers the button.
    GameObject* overRoot = scene.engine.CreateObject("Popup");
    auto* over = overRoot->AddComponent<Canvas>();
    // The same reference size keeps the popup from being stretched, so its box covers the whole
    // canvas.
    over->referenceSize = scene.canvas->referenceSize;
    over->sortingOrder = 1;
    scene.Box("Dim", overRoot, {0, 0}, {1000, 2000})->GetComponent<Image>()->color = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(Render(onRing), glm::u8vec4(0, 0, 255, 255));
    // The popup must go, or its blue would hide the ring's pixel in the checks that follow.
    overRoot->SetActive(false);

    // Hidden or disabled buttons show no ring.
    button->interactable = false;
    EXPECT_EQ(Render(onRing), black);
    // Made interactable again so that hiding the object is the only reason left for the ring to
    // vanish.
    button->interactable = true;
    object->SetActive(false);
    EXPECT_EQ(Render(onRing), black);
    // Hiding the object also ends its focus.
    EXPECT_EQ(EventSystem::Focused(), nullptr);
}
