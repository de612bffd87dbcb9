#pragma once
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace velkar {

// The level number, its module budget and progress bar, and the colour theme of each level.
class Levels final : public engine::Component {
public:
    // Scene references and values.
    engine::Ref<engine::Text> CurrentLevelText;
    engine::Ref<engine::Text> NextLevelText;
    engine::Ref<engine::Slider> LevelProgressSlider;
    engine::Ref<engine::Text> LevelProgressPercentage;
    bool IgnoreLevelChange = false;
    engine::MaterialRef TrackMaterial;
    engine::Ref<engine::Camera> MainCamera;
    engine::MaterialRef StarsMaterial;
    std::vector<glm::vec4> TrackColors = std::vector<glm::vec4>(8, glm::vec4(1.0f));
    std::vector<glm::vec4> BackgroundColors = std::vector<glm::vec4>(8, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    std::vector<glm::vec4> StarsColors = std::vector<glm::vec4>(8, glm::vec4(1.0f));
    glm::vec4 tutorialColor{0.2f, 0.2f, 0.25f, 1.0f};
    engine::Ref<engine::GameObject> gradientCanvas;

    static int SegmentsLeft;
    static int PlayerSegmentsLeft;

    int CurrentLevel() const { return currentLevel; }
    // Plays and stores `value`, held within the levels a stored file may hold (a value outside is logged).
    void CurrentLevel(int value);

    static void UpdateLevelProgress();
    void ResetLevels();
    void ResetAfterContinue();
    void ChangeCameraColor(bool tutorial);
    void ChangeTrackColor(int index);
    void ChangeBackgroundColor(int index);
    void ChangeStarsColor(int index);

    // Module budget of a level number.
    static int SegmentBudget(int level);
    static float TargetLevelProgress() { return targetLevelProgress; }
    // The share of the way to `target` the bar moves in a frame: three times faster past 95%.
    static float ProgressEasingRate(float target, float deltaTime);
    static int TotalLevelSegments() { return totalLevelSegments; }
    int CurrentColorId() const { return currentColorId; }
    bool TrackColorIsChanging() const { return trackColorIsChanging; }
    bool BackgroundColorIsChanging() const { return backgroundColorIsChanging; }
    bool StarsColorIsChanging() const { return starsColorIsChanging; }

    void Awake() override;
    void Update() override;

private:
    enum class Target { Track, Background, Stars };
    engine::Task ColorTransition(Target target, int index);
    const std::vector<glm::vec4>& ColorsOf(Target target) const;
    // The target to the theme's colour at once, where both exist.
    void ShowTheme(Target target, int index);
    glm::vec4 ColorOf(Target target) const;
    void SetColorOf(Target target, const glm::vec4& color);
    bool& BusyFlag(Target target);
    bool HasTarget(Target target) const;
    void ShowPercentage();
    // The colour theme of a level number: the number modulo the theme count.
    int ThemeOf(int level) const;

    int currentLevel = 1;
    int currentColorId = 0;
    bool trackColorIsChanging = false;
    bool backgroundColorIsChanging = false;
    bool starsColorIsChanging = false;
    // The percentage last written to the label, so that the text is made only when it changes.
    long shownPercent = 0;
    std::string shownText;

    static int totalLevelSegments;
    static float targetLevelProgress;
};

} // namespace velkar
