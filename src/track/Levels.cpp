/*
 * Turns a level number into a module budget, label texts, a stored value and a colour theme, and
 * animates the results. CurrentLevel(int) is the entry point: it refills the static segment
 * counters and starts colour transitions when the theme changes. UpdateLevelProgress turns
 * PlayerSegmentsLeft into a target share, which Update eases the slider towards, with the
 * percentage label following the slider and not the target. Each of the three coloured things has
 * its own busy flag, so their transitions run independently.
 */
#include "track/Levels.h"

#include "core/GameValues.h"
#include "core/StoredNumber.h"
#include "services/FirebaseManager.h"

#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velkar {

int Levels::SegmentsLeft = 0;
int Levels::PlayerSegmentsLeft = 0;
int Levels::totalLevelSegments = 0;
float Levels::targetLevelProgress = 0.0f;

namespace {

// Far more levels than anyone plays; a stored level beyond it comes from an edited or damaged file,
// and keeps `value + 1` of the next-level label from overflowing.
constexpr int HighestLevel = 1000000;

// Compares the squared length of the difference, so 1e-10 accepts colours within 1e-5 of each
// other over the four channels together. Exact equality might never be reached after the rounding
// in Lerp.
bool SameColor(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

// Whole percent as the "f0" format writes it: rounded half away from zero.
std::string Percent(float value) { return std::to_string(std::lround(value)) + "%"; }

} // namespace

int Levels::SegmentBudget(int level) {
    if (level == 1) return 4;
    if (level >= 2 && level <= 5) return 8;
    if (level >= 6 && level <= 9) return 13;
    return 19; // 10 and above, and 0 or below
}

// Taking the remainder twice keeps the result in 0 to n - 1 even for negative levels, and n is at
// least 1 so an empty list cannot divide by zero. With 8 track colours, level 8 gives theme 0 and
// level 9 gives theme 1. Only TrackColors sets the count; the other lists are checked against
// their own size when used.
int Levels::ThemeOf(int level) const {
    const int n = std::max<int>(1, static_cast<int>(TrackColors.size()));
    return ((level % n) + n) % n;
}

void Levels::CurrentLevel(int value) {
    // Has to be read before StoreNumber replaces `value` with one inside the range, since a number
    // below 1 must not be reported as a completed level.
    const bool levelGiven = value >= 1;
    value = StoreNumber(GameValues::CurrentLevelKey, value, 1, HighestLevel);
    currentLevel = value;
    totalLevelSegments = SegmentBudget(value);
    SegmentsLeft = totalLevelSegments;
    PlayerSegmentsLeft = totalLevelSegments;
    if (auto* text = CurrentLevelText.get()) text->text = std::to_string(value);
    if (auto* text = NextLevelText.get()) text->text = std::to_string(value + 1);
    if (!IgnoreLevelChange && levelGiven) FirebaseManager::LevelCompletedEvent(value - 1);
    const int theme = ThemeOf(value);
    // Setting the same level again, or one with the same theme, starts no transition.
    if (theme != currentColorId) {
        currentColorId = theme;
        ChangeTrackColor(theme);
        ChangeBackgroundColor(theme);
        ChangeStarsColor(theme);
    }
}

void Levels::Awake() {
    currentLevel = StoredNumber(GameValues::CurrentLevelKey, 1, 1, HighestLevel);
    currentColorId = ThemeOf(currentLevel);
    // The colours are set at once here, and currentColorId already holds the theme, so the
    // CurrentLevel call below sees no change and starts no fade.
    for (Target target : {Target::Track, Target::Background, Target::Stars}) ShowTheme(target, currentColorId);
    CurrentLevel(currentLevel);
}

// The faster rate depends on the target, not on where the bar stands. A frame of 0.02 s gives a
// share of 0.016, or 0.048 once the target is above 0.95.
float Levels::ProgressEasingRate(float target, float deltaTime) {
    const float rate = 0.8f * deltaTime;
    return target > 0.95f ? rate * 3.0f : rate;
}

void Levels::Update() {
    engine::Slider* slider = LevelProgressSlider.get();
    if (!slider) return;
    // The clamp matters in long frames: at the fast rate, half a second would give 1.2 and carry
    // the bar past its target.
    const float t = std::clamp(ProgressEasingRate(targetLevelProgress, engine::Time::deltaTime()), 0.0f, 1.0f);
    slider->SetValue(slider->value() + (targetLevelProgress - slider->value()) * t);
    ShowPercentage();
}

void Levels::ShowPercentage() {
    if (auto* label = LevelProgressPercentage.get()) {
        const float v = LevelProgressSlider ? LevelProgressSlider->value() : 0.0f;
        // Runs every frame; the text is made again only when the number changed or someone else
        // wrote the label.
        const long percent = std::lround(v * 100.0f);
        if (shownText.empty() || percent != shownPercent || label->text != shownText) {
            shownPercent = percent;
            shownText = Percent(v * 100.0f);
            label->text = shownText;
        }
    }
}

void Levels::UpdateLevelProgress() {
    if (totalLevelSegments == 0) return; // no level set yet: nothing to measure against
    // The casts come before the division because whole-number division would give 0 until the
    // level is complete. A budget of 8 with 6 segments left gives 2 / 8 = 0.25.
    targetLevelProgress = static_cast<float>(totalLevelSegments - PlayerSegmentsLeft) /
                          static_cast<float>(totalLevelSegments);
}

// CurrentLevel refills the counters first, so the target then works out as 0 and the bar jumps
// there instead of easing back.
void Levels::ResetLevels() {
    CurrentLevel(currentLevel);
    UpdateLevelProgress();
    if (auto* slider = LevelProgressSlider.get()) slider->SetValue(targetLevelProgress);
    if (auto* label = LevelProgressPercentage.get()) label->text = "0%";
}

void Levels::ResetAfterContinue() {
    // Only a run that had used up its segments gets new ones. The level's total stays as it was,
    // so on a budget of 8 the bar goes to (8 - 2) / 8 = 75%.
    if (SegmentsLeft <= 0) {
        SegmentsLeft = 3;
        PlayerSegmentsLeft = 2;
    }
    UpdateLevelProgress();
    if (auto* slider = LevelProgressSlider.get()) slider->SetValue(targetLevelProgress);
    ShowPercentage();
}

void Levels::ChangeCameraColor(bool tutorial) {
    engine::Camera* cam = MainCamera.get();
    if (tutorial) {
        if (cam) cam->backgroundColor = tutorialColor;
        if (auto* g = gradientCanvas.get()) g->SetActive(false);
    } else {
        // Leaving the tutorial puts back the current theme's background, which tutorialColor had
        // replaced.
        ShowTheme(Target::Background, currentColorId);
        if (auto* g = gradientCanvas.get()) g->SetActive(true);
    }
}

void Levels::ChangeTrackColor(int index) { StartTask(ColorTransition(Target::Track, index), "ChangeTrackColor"); }
void Levels::ChangeBackgroundColor(int index) {
    StartTask(ColorTransition(Target::Background, index), "ChangeBackgroundColor");
}
void Levels::ChangeStarsColor(int index) { StartTask(ColorTransition(Target::Stars, index), "ChangeStarsColor"); }

const std::vector<glm::vec4>& Levels::ColorsOf(Target target) const {
    switch (target) {
    case Target::Track: return TrackColors;
    case Target::Background: return BackgroundColors;
    case Target::Stars: break;
    }
    return StarsColors;
}

void Levels::ShowTheme(Target target, int index) {
    const std::vector<glm::vec4>& list = ColorsOf(target);
    const auto id = static_cast<std::size_t>(index);
    if (index >= 0 && id < list.size()) SetColorOf(target, list[id]);
}

glm::vec4 Levels::ColorOf(Target target) const {
    switch (target) {
    case Target::Track: return TrackMaterial ? TrackMaterial->color : glm::vec4(0.0f);
    case Target::Background: return MainCamera ? MainCamera->backgroundColor : glm::vec4(0.0f);
    case Target::Stars: return StarsMaterial ? StarsMaterial->color : glm::vec4(0.0f);
    }
    return glm::vec4(0.0f);
}

void Levels::SetColorOf(Target target, const glm::vec4& color) {
    switch (target) {
    case Target::Track:
        if (TrackMaterial) TrackMaterial->color = color;
        break;
    case Target::Background:
        if (auto* cam = MainCamera.get()) cam->backgroundColor = color;
        break;
    case Target::Stars:
        if (StarsMaterial) StarsMaterial->color = color;
        break;
    }
}

bool Levels::HasTarget(Target target) const {
    switch (target) {
    case Target::Track: return TrackMaterial != nullptr;
    case Target::Background: return MainCamera.get() != nullptr;
    case Target::Stars: break;
    }
    return StarsMaterial != nullptr;
}

// Returns the member itself, so that ColorTransition can set the flag in one frame and clear it in
// a later one.
bool& Levels::BusyFlag(Target target) {
    switch (target) {
    case Target::Track: return trackColorIsChanging;
    case Target::Background: return backgroundColorIsChanging;
    case Target::Stars: break;
    }
    return starsColorIsChanging;
}

engine::Task Levels::ColorTransition(Target target, int index) {
    bool& busy = BusyFlag(target);
    // A transition already running keeps its own target.
    if (busy || !HasTarget(target)) co_return;
    const std::vector<glm::vec4>& list = ColorsOf(target);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) co_return;
    busy = true;
    const glm::vec4 goal = list[static_cast<std::size_t>(index)];
    float t = 0.0f;
    // Each step starts from where the last one left the colour, so the share covered grows.
    while (HasTarget(target) && !SameColor(ColorOf(target), goal)) {
        t += engine::Time::deltaTime();
        SetColorOf(target, Lerp(ColorOf(target), goal, t));
        co_await engine::NextFrame{};
    }
    busy = false;
}

} // namespace velkar
