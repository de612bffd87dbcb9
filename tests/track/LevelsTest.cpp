#include "support/GameFixture.h"

#include "track/Levels.h"

#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

#include <cmath>
#include <string>
#include <vector>

using namespace velkar;

namespace {

glm::vec4 Grey(float v) { return {v, v, v, 1.0f}; }

// A transition ends once the colour is within the equality bound of its target.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected) {
    const glm::vec4 d = actual - expected;
    EXPECT_LT(glm::dot(d, d), 1e-10f) << actual.r << " vs " << expected.r;
}

// Levels with its labels, bar, materials and camera, and eight themes whose colours tell them apart.
struct LevelWorld {
    velkar::testing::FreshInstall install;
    engine::Engine engine;
    Levels* levels = nullptr;
    engine::Camera* camera = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* current = nullptr;
    engine::Text* next = nullptr;
    engine::Text* percent = nullptr;
    engine::GameObject* gradient = nullptr;

    explicit LevelWorld(int storedLevel = 1) {
        engine::PlayerPrefs::SetInt("CurrentLevel", storedLevel);
        engine.BeginBuild();
        camera = engine.CreateObject("Camera")->AddComponent<engine::Camera>();
        slider = engine.CreateObject("Bar")->AddComponent<engine::Slider>();
        current = engine.CreateObject("Current")->AddComponent<engine::Text>();
        next = engine.CreateObject("Next")->AddComponent<engine::Text>();
        percent = engine.CreateObject("Percent")->AddComponent<engine::Text>();
        gradient = engine.CreateObject("Gradient");
        levels = engine.CreateObject("GameManager")->AddComponent<Levels>();
        levels->CurrentLevelText = current;
        levels->NextLevelText = next;
        levels->LevelProgressSlider = slider;
        levels->LevelProgressPercentage = percent;
        levels->MainCamera = camera;
        levels->gradientCanvas = gradient;
        levels->TrackMaterial = std::make_shared<engine::Material>();
        levels->StarsMaterial = std::make_shared<engine::Material>();
        levels->TrackColors.clear();
        levels->BackgroundColors.clear();
        levels->StarsColors.clear();
        for (int i = 0; i < 8; ++i) {
            levels->TrackColors.push_back(Grey(0.1f * static_cast<float>(i)));
            levels->BackgroundColors.push_back(Grey(0.05f * static_cast<float>(i)));
            levels->StarsColors.push_back(Grey(0.02f * static_cast<float>(i)));
        }
        levels->tutorialColor = {1.0f, 0.0f, 0.0f, 1.0f};
        engine.EndBuild();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
    }
};

} // namespace

TEST(Levels, BudgetByLevelNumber) {
    const std::vector<std::pair<int, int>> cases{{1, 4}, {2, 8}, {5, 8}, {6, 13}, {9, 13}, {10, 19}, {40, 19},
                                                 {0, 19}, {-3, 19}};
    for (auto [level, budget] : cases) EXPECT_EQ(Levels::SegmentBudget(level), budget) << "level " << level;
}

TEST(Levels, CreationAppliesTheStoredLevelsThemeAtOnce) {
    LevelWorld w(11);
    EXPECT_EQ(w.levels->CurrentLevel(), 11);
    EXPECT_EQ(w.levels->CurrentColorId(), 3);
    EXPECT_EQ(w.levels->TrackMaterial->color, Grey(0.3f));
    EXPECT_EQ(w.camera->backgroundColor, Grey(0.15f));
    EXPECT_FALSE(w.levels->TrackColorIsChanging());
    EXPECT_EQ(w.current->text, "11");
    EXPECT_EQ(w.next->text, "12");
    EXPECT_EQ(Levels::SegmentsLeft, 19);
}

// Level 7 to 8 glides to theme 0 and lands on it about a second later; 8 to 9 glides to theme 1.
TEST(Levels, LevelChangeGlidesToTheNewTheme) {
    LevelWorld w(7);
    w.levels->CurrentLevel(8);
    EXPECT_EQ(w.levels->CurrentColorId(), 0);
    EXPECT_TRUE(w.levels->TrackColorIsChanging());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 8);
    w.Frames(30);
    EXPECT_NE(w.levels->TrackMaterial->color, Grey(0.0f));
    w.Frames(45);
    ExpectColor(w.levels->TrackMaterial->color, Grey(0.0f));
    ExpectColor(w.camera->backgroundColor, Grey(0.0f));
    ExpectColor(w.levels->StarsMaterial->color, Grey(0.0f));
    EXPECT_FALSE(w.levels->TrackColorIsChanging());
    w.levels->CurrentLevel(9);
    EXPECT_EQ(w.levels->CurrentColorId(), 1);
    w.Frames(75);
    ExpectColor(w.levels->TrackMaterial->color, Grey(0.1f));
}

TEST(Levels, RewritingTheSameLevelRestoresCountersWithoutATransition) {
    LevelWorld w(3);
    Levels::SegmentsLeft = 1;
    Levels::PlayerSegmentsLeft = -2;
    w.levels->CurrentLevel(3);
    EXPECT_EQ(Levels::SegmentsLeft, 8);
    EXPECT_EQ(Levels::PlayerSegmentsLeft, 8);
    EXPECT_FALSE(w.levels->TrackColorIsChanging());
}

// A second change while the first transition runs is dropped: the colour stays on the earlier
// theme although the theme index names the new one; the camera colour can still be set at once.
TEST(Levels, SecondTransitionWhileOneRunsIsDropped) {
    LevelWorld w(1);
    w.levels->CurrentLevel(2);
    w.Frames(10);
    w.levels->CurrentLevel(3);
    EXPECT_EQ(w.levels->CurrentColorId(), 3);
    w.Frames(90);
    ExpectColor(w.levels->TrackMaterial->color, Grey(0.2f));
    w.levels->ChangeCameraColor(false);
    EXPECT_EQ(w.camera->backgroundColor, Grey(0.15f));
    EXPECT_TRUE(w.gradient->activeSelf());
    w.levels->ChangeCameraColor(true);
    EXPECT_EQ(w.camera->backgroundColor, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(w.gradient->activeSelf());
}

TEST(Levels, ContinueAdjustsCountersAndJumpsTheBar) {
    LevelWorld w(2); // budget 8
    Levels::SegmentsLeft = 0;
    w.levels->ResetAfterContinue();
    EXPECT_EQ(Levels::SegmentsLeft, 3);
    EXPECT_EQ(Levels::PlayerSegmentsLeft, 2);
    EXPECT_FLOAT_EQ(w.slider->value(), 0.75f);
    EXPECT_EQ(w.percent->text, "75%");
    Levels::SegmentsLeft = 5;
    Levels::PlayerSegmentsLeft = 6;
    w.levels->ResetAfterContinue();
    EXPECT_EQ(Levels::SegmentsLeft, 5);
    EXPECT_FLOAT_EQ(w.slider->value(), 0.25f);
    EXPECT_EQ(w.percent->text, "25%");
}

// The label is written only when its number changes: it follows the easing bar frame by frame,
// and a text someone else put there is replaced at the next frame even if the number stayed.
TEST(Levels, PercentageFollowsTheBarAndOverwritesAForeignText) {
    LevelWorld w(2); // budget 8
    Levels::PlayerSegmentsLeft = 0;
    Levels::UpdateLevelProgress();
    w.slider->SetValue(0.0f);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 90; ++frame) {
        w.Frames(1);
        const std::string expected = std::to_string(std::lround(w.slider->value() * 100.0f)) + "%";
        ASSERT_EQ(w.percent->text, expected) << "frame " << frame;
        if (seen.empty() || seen.back() != expected) seen.push_back(expected);
    }
    EXPECT_GT(seen.size(), 20u) << "the number climbed through many values";
    w.slider->SetValue(Levels::TargetLevelProgress()); // the bar at rest: the number stays
    w.Frames(1);
    EXPECT_EQ(w.percent->text, "100%");
    w.percent->text = "elsewhere";
    w.Frames(1);
    EXPECT_EQ(w.percent->text, "100%");
}

// No level budget makes a target of exactly 95%, so the threshold is pinned on the rate itself.
TEST(Levels, BarEasesFasterOnlyPastNinetyFivePercent) {
    constexpr float dt = 1.0f / 60.0f;
    for (auto [target, factor] : {std::pair{0.0f, 0.8f}, std::pair{0.95f, 0.8f},
                                  std::pair{std::nextafter(0.95f, 1.0f), 2.4f}, std::pair{1.0f, 2.4f}}) {
        EXPECT_FLOAT_EQ(Levels::ProgressEasingRate(target, dt), factor * dt) << "target " << target;
    }
}

TEST(Levels, BarEasesFasterNearTheEnd) {
    for (auto [gatesLeft, rate] : {std::pair{1, 0.8f}, std::pair{0, 2.4f}}) {
        LevelWorld w(10); // budget 19: one gate left is 18/19, below 0.95; none left is 1
        Levels::PlayerSegmentsLeft = gatesLeft;
        Levels::UpdateLevelProgress();
        const float target = Levels::TargetLevelProgress();
        w.slider->SetValue(0.0f);
        w.Frames(1);
        EXPECT_NEAR(w.slider->value(), target * rate / 60.0f, 1e-5f) << "target " << target;
    }
    LevelWorld w(1);
    w.levels->ResetLevels();
    EXPECT_EQ(w.slider->value(), 0.0f);
    EXPECT_EQ(w.percent->text, "0%");
}
