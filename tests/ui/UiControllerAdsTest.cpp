/*
 * Builds a small scene around the UI controller and checks two of its ad paths: the listener it
 * puts on the panel's continue button, and the step from a plain number to a reward type held by
 * AdmobManager. The constructor also runs one engine step, so each test begins with the button
 * already wired. Controller and ad manager keep class-wide state, which the destructor resets for
 * the next test.
 */
#include "ui/UiController.h"

#include "services/AdmobManager.h"
#include "services/OwnNativeAdPanel.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

using velkar::UiController;

namespace {

// A canvas holding only the native-ad panel, whose continue control came from the scene with a
// listener of its own.
class UiControllerAdsTest : public ::testing::Test {
protected:
    UiControllerAdsTest() {
        engine.BeginBuild();
        engine::GameObject* canvas = engine.CreateObject("MainCanvas");
        nativeAd = engine.CreateObject("NativeAd");
        nativeAd->transform().SetParent(&canvas->transform(), false);
        engine::GameObject* proceed = engine.CreateObject("ContinueButton");
        proceed->transform().SetParent(&nativeAd->transform(), false);
        button = proceed->AddComponent<engine::Button>();
        button->AddListener([this] { ++sceneListenerCalls; });
        nativeAd->AddComponent<velkar::OwnNativeAdPanel>()->continueButton = button;
        ui = engine.CreateObject("Central")->AddComponent<UiController>();
        // Set before the build ends and the first step runs, so the controller has its canvas when
        // it starts.
        ui->MainCanvas = &canvas->transform();
        engine.EndBuild();
        engine.Step(1.0f / 60.0f);
    }
    ~UiControllerAdsTest() override {
        // The destructor body runs before the members are destroyed, so the state is reset while
        // the engine still exists.
        UiController::ResetClassState();
        velkar::AdmobManager::ResetClassState();
    }

    engine::Engine engine;
    engine::GameObject* nativeAd = nullptr;
    engine::Button* button = nullptr;
    UiController* ui = nullptr;
    int sceneListenerCalls = 0;
};

} // namespace

TEST_F(UiControllerAdsTest, TheNativeAdPanelsContinueControlOnlyHidesThePanel) {
    // Activated here so that the inactive state checked below can only come from the click.
    nativeAd->SetActive(true);
    // One listener, not two: the controller's own took the place of the scene's instead of joining
    // it.
    ASSERT_EQ(button->ListenerCount(), 1u);
    button->Click();
    EXPECT_FALSE(nativeAd->activeSelf());
    EXPECT_EQ(sceneListenerCalls, 0) << "the scene's own listener was replaced";
}

// The offer controls pass a reward type by its number; one outside the types shows nothing and
// says which number it was.
TEST_F(UiControllerAdsTest, AnOfferOfAnUnknownRewardNumberIsLoggedAndIgnored) {
    engine::Log::Capture log;
    ui->ShowRewardedVideo(2);
    EXPECT_TRUE(log.Contains("ShowRewardedVideo: Gems"));
    EXPECT_EQ(velkar::AdmobManager::CurrentAdType(), velkar::AdmobManager::RewardAdType::Gems);
    // Drops the lines of the first call, so the checks below see only the second.
    log.Clear();
    ui->ShowRewardedVideo(7);
    EXPECT_TRUE(log.Contains("ShowRewardedVideo: 7"));
    EXPECT_EQ(log.Count("ShowRewardedVideo: 7"), 1u);
    // Still the type set by the valid call with 2; the unknown 7 did not overwrite it.
    EXPECT_EQ(velkar::AdmobManager::CurrentAdType(), velkar::AdmobManager::RewardAdType::Gems);
}
