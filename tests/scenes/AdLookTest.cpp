/*
 * Shows ads over the real main scene, renders them off screen at a tall and a wide size, and
 * checks both the pixels and the way each ad closes. The fixture brings the game to a point where
 * ads are loaded, Render draws a frame and returns the letterbox that maps canvas points to
 * pixels, and ExpectReadableAndClosable reads the picture through that mapping before clicking the
 * close control. Overlays and managers keep static state, so the fixture resets it around each
 * test.
 */
#include "support/GameFixture.h"
#include "support/Screens.h"

#include "scenes/FrameDrawing.h"
#include "services/AdmobManager.h"

#include "platform/render/DrawList.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using velkar::AdmobManager;
using engine::sdk::AdOverlay;
using Pixel = glm::u8vec4;

namespace {

// Largest difference of one colour channel, in 0..255 steps.
int Distance(Pixel p, glm::ivec3 want) {
    // The 8-bit channels are promoted to int, so differences may be negative before abs. Alpha is
    // ignored. For example, (17, 18, 25) against Backdrop gives 2, which still passes the limit
    // used below.
    return std::max({std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b)});
}
constexpr glm::ivec3 Backdrop{15, 18, 26};
constexpr glm::ivec3 Light{237, 240, 247};

// The main scene with an ad over it, drawn at the sizes a player's window may have. With
// VELKAR_LOOK_DIR set, each picture is kept there to be looked at.
class AdLookTest : public ::testing::Test {
protected:
    // The members, scene and ads included, are already built when this body runs. Checks here are
    // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    AdLookTest() {
        engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
        engine::Overlays::Reset();
        engine::Overlays::AttachTo(scene.Engine());
        scene.Frames(11 * 60); // past the first 10 s, and both ads loaded
        EXPECT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        scene.Frames(1);
    }
    // This body runs before the members are destroyed, so the static state is reset while the
    // scene and the ads still exist.
    ~AdLookTest() override {
        AdmobManager::ResetClassState();
        engine::Overlays::Reset();
        velkar::MainManager::ResetClassState();
    }
    static engine::sdk::LocalAdsConfig Config() {
        engine::sdk::LocalAdsConfig config;
        config.loadDelay = std::chrono::milliseconds(0);
        return config;
    }

    // Renders the frame at that size; the letterboxed canvas's place in it comes back.
    engine::Letterbox Render(engine::OffscreenRenderer& renderer, const std::string& name) {
        engine::DrawList list;
        velkar::BuildFrame(scene.Engine(), list);
        renderer.Render(list);
        // Kept for ExpectReadableAndClosable, which places its sample points by it, so a Render
        // must come first.
        canvas = list.canvasSize;
        // A variable that is set but empty counts as unset.
        if (const char* dir = std::getenv("VELKAR_LOOK_DIR"); dir && *dir) {
            renderer.SavePng((std::filesystem::path(dir) / (name + ".png")).string());
        }
        return engine::Letterbox::Fit(canvas, {static_cast<float>(renderer.Width()), static_cast<float>(renderer.Height())});
    }

    // What a player sees of an ad on that output: it covers the game's whole screen, its close
    // control is a light button with a dark label, and a click on it goes through.
    void ExpectReadableAndClosable(engine::OffscreenRenderer& renderer, const engine::Letterbox& box) {
        auto at = [&](glm::vec2 canvasPoint) {
            const glm::vec2 p = box.ToPixel(canvasPoint);
            return renderer.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        // The margins beside and below the ad's card are its own backdrop, not the road.
        for (const glm::vec2 point : {glm::vec2{10.0f, canvas.y * 0.5f}, glm::vec2{canvas.x - 10.0f, canvas.y * 0.5f},
                                      glm::vec2{10.0f, canvas.y - 10.0f}, glm::vec2{canvas.x - 10.0f, canvas.y - 10.0f}}) {
            EXPECT_LE(Distance(at(point), Backdrop), 2) << point.x << ", " << point.y;
        }
        const AdOverlay::Box close = AdOverlay::CloseControl(canvas);
        // Samples halfway across and 12% down the control, where the label does not reach: on a
        // 100 by 50 control that is (50, 6) from its corner.
        EXPECT_LE(Distance(at(close.position + close.size * glm::vec2{0.5f, 0.12f}), Light), 2) << "above its label";
        int dark = 0;
        const glm::vec2 from = box.ToPixel(close.position), to = box.ToPixel(close.position + close.size);
        for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
            for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
                // The wide limit of 60 lets the softened edges of letters count as dark, while
                // Light, over 200 steps away, never does.
                dark += Distance(renderer.ReadPixel(x, y), {20, 20, 26}) < 60 ? 1 : 0;
            }
        }
        EXPECT_GE(dark, 40) << "the close control carries its label";
        // Going to pixels and back sends the click through the same mapping as the picture, so a
        // wrong letterbox would miss the control.
        const glm::vec2 click = box.ToCanvas(box.ToPixel(close.position + close.size * 0.5f));
        EXPECT_TRUE(engine::Overlays::RoutePointer(click, true));
        EXPECT_FALSE(engine::Overlays::AnyShown());
    }

    velkar::testing::FreshInstall install;
    // The comma operator calls TutorialDone() for its effect and stores true. Members are built in
    // declaration order, so this happens after the fresh install and before the scene starts.
    bool tutorialDone = (velkar::testing::TutorialDone(), true);
    velkar::testing::GameScene scene{velkar::MainSceneOptions{false, {}}};
    engine::sdk::LocalAds ads{Config()};
    glm::vec2 canvas{0.0f};
};

} // namespace

TEST_F(AdLookTest, AnInterstitialCoversTheGameAndClosesByItsControlOnTallAndWideScreens) {
    for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{1920, 1080}}) {
        const std::string name = "interstitial-" + std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(name);
        AdmobManager::ShowIntertitial();
        ASSERT_NE(engine::Overlays::Top(), nullptr);
        scene.Frames(60);
        engine::OffscreenRenderer renderer(size.x, size.y);
        // Render runs first, as an argument, so the picture and canvas are ready when the checks
        // begin.
        ExpectReadableAndClosable(renderer, Render(renderer, name));
        scene.Frames(1);
        EXPECT_FALSE(scene.Engine().IsPaused());
        EXPECT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        // The scene is shared by both sizes, so the same 660 frames as in the fixture pass before
        // the next interstitial is asked for.
        scene.Frames(11 * 60);
    }
}

TEST_F(AdLookTest, ARewardedVideoCoversTheGameAndClosesByTheBackKeyOrItsControl) {
    for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{1920, 1080}}) {
        const std::string name = "rewarded-" + std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(name);
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        AdmobManager::ShowRewardedVideo(AdmobManager::RewardAdType::Gems);
        scene.Frames(120);
        engine::OffscreenRenderer renderer(size.x, size.y);
        // The box is kept for the second showing, which has the same output size.
        const engine::Letterbox box = Render(renderer, name);
        EXPECT_TRUE(engine::Overlays::RouteKey(engine::Action::Back, true));
        EXPECT_FALSE(engine::Overlays::AnyShown()) << "Escape closes it";
        scene.Frames(1);
        EXPECT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        scene.Frames(1);

        // The back key ended the first showing, so a second one is needed to try the control.
        // Nothing is rendered again: the pixels read are those drawn for the first video, while
        // the click goes to this one.
        AdmobManager::ShowRewardedVideo(AdmobManager::RewardAdType::Gems);
        scene.Frames(1);
        ExpectReadableAndClosable(renderer, box);
        scene.Frames(1);
        // The next size starts by requiring a video that can be shown, so loading has to finish
        // here.
        EXPECT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        scene.Frames(1);
    }
}
