#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace engine;
using engine::test::UiTestScene;
using Move = EventSystem::Move;

namespace {

// A menu on the 1000 x 2000 canvas:
//   Play    Shop        (row at y 300, the Shop a little lower but in the same row)
//   Sound   Rate
//        Quit           (wide, centred, at y 1100)
struct NavigationTest : ::testing::Test {
    UiTestScene scene;
    std::map<std::string, Button*> buttons;
    std::map<std::string, int> clicks;

    // The buttons are added out of reading order, Shop before Play and Rate before Sound, so a
    // walk in creation order would fail the tests.
    NavigationTest() {
        EventSystem::Reset();
        Add("Shop", {600, 220}, {200, 200});
        Add("Play", {200, 200}, {200, 200});
        Add("Rate", {600, 600}, {200, 200});
        Add("Sound", {200, 600}, {200, 200});
        Add("Quit", {300, 1000}, {400, 200});
    }
    ~NavigationTest() override { EventSystem::Reset(); }

    // The listener copies the name but reaches the counts through the fixture. The first click on
    // a name creates its entry at zero and then raises it to 1.
    void Add(const std::string& name, glm::vec2 topLeft, glm::vec2 size) {
        auto* button = scene.Box(name, nullptr, topLeft, size)->AddComponent<Button>();
        button->AddListener([this, name] { ++clicks[name]; });
        buttons[name] = button;
    }
    // An empty string stands for no control to go to, which keeps the result comparable with a
    // name.
    std::string Go(Move move) {
        Button* b = EventSystem::Navigate(scene.engine, move);
        return b ? b->gameObject().name : "";
    }
};

} // namespace

TEST_F(NavigationTest, TabGoesInReadingOrderAndWrapsArrowsGoToTheNearestThatWay) {
    // The first move gives the focus to the first control, whichever key it was.
    EXPECT_EQ(Go(Move::Left), "Play");
    struct Step {
        Move move;
        const char* expected;
    };
    // The steps form one chain and cannot be reordered. An arrow with nothing that way leaves the
    // focus alone, as in the second Up on Shop. Going Up from Quit, centred at x 500, Sound and
    // Rate are equally far to either side, and Sound, earlier in reading order, is expected.
    const Step steps[] = {
        {Move::Next, "Shop"},     {Move::Next, "Sound"}, {Move::Next, "Rate"},     {Move::Next, "Quit"},
        {Move::Next, "Play"},     {Move::Previous, "Quit"}, {Move::Previous, "Rate"}, {Move::Up, "Shop"},
        {Move::Up, "Shop"},       {Move::Left, "Play"},  {Move::Left, "Play"},     {Move::Down, "Sound"},
        {Move::Down, "Quit"},     {Move::Down, "Quit"},  {Move::Right, "Quit"},    {Move::Up, "Sound"},
        {Move::Right, "Rate"},
    };
    for (const Step& step : steps) {
        // Read before the move so a failure can name the starting point. Focused is not checked
        // for null, which relies on the first move above having set a focus.
        const std::string from = EventSystem::Focused()->gameObject().name;
        EXPECT_EQ(Go(step.move), step.expected) << "from " << from << " moving " << static_cast<int>(step.move);
    }
}

TEST_F(NavigationTest, OnlyReachableControlsTakeTheFocus) {
    buttons["Shop"]->interactable = false;
    buttons["Sound"]->gameObject().SetActive(false);
    EXPECT_EQ(Go(Move::Next), "Play");
    EXPECT_EQ(Go(Move::Next), "Rate");

    // A panel drawn over the top half hides Play and Rate; its own button is reachable.
    GameObject* panel = scene.Box("Panel", nullptr, {0, 0}, {1000, 900});
    auto* close = panel->AddComponent<Button>();
    close->AddListener([this] { ++clicks["Panel"]; });
    // The focus is on Rate, which spans y 600 to 800 and so lies wholly under the panel. Quit
    // starts at y 1000 and stays in reach.
    EXPECT_EQ(Go(Move::Next), "Panel") << "a focused control that got covered hands the focus on";
    EXPECT_EQ(Go(Move::Next), "Quit");
    EXPECT_EQ(Go(Move::Next), "Panel");

    panel->SetActive(false);
    buttons["Quit"]->gameObject().SetActive(false);
    buttons["Play"]->gameObject().SetActive(false);
    buttons["Rate"]->gameObject().SetActive(false);
    EXPECT_EQ(Go(Move::Next), "") << "Shop is there but not interactable";
    // When no control is reachable the old focus is dropped, not kept on the hidden panel.
    EXPECT_EQ(EventSystem::Focused(), nullptr);
}

TEST_F(NavigationTest, SubmitClicksTheFocusedControlOnlyWhileThePlayerCouldPressIt) {
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine)) << "no focus yet";
    EventSystem::Navigate(scene.engine, Move::Next);
    EXPECT_TRUE(EventSystem::SubmitFocused(scene.engine));
    EXPECT_EQ(clicks["Play"], 1);

    buttons["Play"]->interactable = false;
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine));
    // No move follows here, yet the submit after the cover is gone succeeds: a refused submit
    // leaves the focus in place.
    buttons["Play"]->interactable = true;

    GameObject* cover = scene.Box("Cover", nullptr, {0, 0}, {1000, 500});
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine)) << "covered by another element";
    scene.engine.Destroy(cover);
    scene.engine.Step(1.0f / 60);
    EXPECT_TRUE(EventSystem::SubmitFocused(scene.engine));
    EXPECT_EQ(clicks["Play"], 2);

    // A pointer press takes the focus away, so Enter then presses nothing.
    EventSystem::PointerDown(scene.engine, {900, 1900}, 0);
    // Nothing is drawn at this point, so even a press on empty canvas clears the focus.
    EventSystem::PointerUp(scene.engine, {900, 1900}, 0);
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine));
    EXPECT_EQ(clicks["Play"], 2);
}

// A screen's default control is where the keyboard starts: Enter presses it with no focus, and
// a dialog that covers the focus takes it to its own default and gives it back when it closes.
TEST_F(NavigationTest, TheDefaultControlTakesTheFocusAndADialogGivesItBack) {
    buttons["Rate"]->defaultFocus = true;
    EXPECT_TRUE(EventSystem::SubmitFocused(scene.engine)) << "no focus: Enter presses the default";
    EXPECT_EQ(clicks["Rate"], 1);
    EXPECT_EQ(EventSystem::Focused(), buttons["Rate"]);
    EventSystem::SetFocus(nullptr);
    EXPECT_EQ(Go(Move::Next), "Rate") << "the first move starts on the default too";

    EXPECT_EQ(Go(Move::Down), "Quit");
    // A dialog over the whole menu, with its own default.
    GameObject* shade = scene.Box("Shade", nullptr, {0, 0}, {1000, 2000});
    GameObject* card = scene.Box("Card", shade, {200, 800}, {600, 400});
    auto* stay = scene.Box("Stay", card, {220, 1000}, {250, 150})->AddComponent<Button>();
    stay->AddListener([this] { ++clicks["Stay"]; });
    auto* leave = scene.Box("Leave", card, {530, 1000}, {250, 150})->AddComponent<Button>();
    leave->defaultFocus = true;
    EXPECT_EQ(EventSystem::FollowScreen(scene.engine), leave) << "into the dialog, not left behind its shade";
    EXPECT_EQ(Go(Move::Left), "Stay");
    EXPECT_TRUE(EventSystem::SubmitFocused(scene.engine));
    EXPECT_EQ(clicks["Stay"], 1);
    shade->SetActive(false);
    EXPECT_EQ(EventSystem::FollowScreen(scene.engine), buttons["Quit"]) << "back where the dialog took it from";
    EXPECT_TRUE(EventSystem::SubmitFocused(scene.engine));
    EXPECT_EQ(clicks["Quit"], 1);

    // A dialog without a default leaves the focus waiting where it was; a pointer press forgets all.
    buttons["Rate"]->defaultFocus = false;
    GameObject* plain = scene.Box("Plain", nullptr, {0, 0}, {1000, 2000});
    EXPECT_EQ(EventSystem::FollowScreen(scene.engine), nullptr);
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine));
    plain->SetActive(false);
    EXPECT_EQ(EventSystem::FollowScreen(scene.engine), buttons["Quit"]);
    EventSystem::PointerDown(scene.engine, {10, 1900}, 0);
    EventSystem::PointerUp(scene.engine, {10, 1900}, 0);
    EXPECT_EQ(EventSystem::FollowScreen(scene.engine), nullptr);
    EXPECT_FALSE(EventSystem::SubmitFocused(scene.engine));
}
