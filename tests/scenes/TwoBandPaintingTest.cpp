#include "support/GameFixture.h"

#include "scenes/FrameDrawing.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Painting in two bands of rows on two threads gives the pixels of one band on one thread: a
// level-10 run under the autopilot (stars, a tilted road, the gradient, texts) at a tall size,
// odd sizes whose halves differ by a row, and a wide one with bars and a clip, frame after frame.
TEST(TwoBandPainting, GivesTheSamePixelsAsOneBand) {
    velkar::testing::FreshInstall install;
    engine::PlayerPrefs::SetInt("CurrentLevel", 10);
    velkar::MainSceneOptions options;
    options.autopilot = true;
    velkar::testing::GameScene scene(options);
    scene.Frames(240);

    struct Size {
        int width, height;
    };
    const Size sizes[] = {{540, 960}, {271, 481}, {97, 201}, {640, 360}};
    engine::DrawList list;
    for (int sample = 0; sample < 4; ++sample) {
        scene.Frames(25);
        velkar::BuildFrame(scene.Engine(), list);
        for (const Size size : sizes) {
            engine::OffscreenRenderer two(size.width, size.height), one(size.width, size.height);
            two.SetTwoBands(true);
            one.SetTwoBands(false);
            two.Render(list);
            one.Render(list);
            int differing = 0;
            std::string first;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    if (two.ReadPixel(x, y) == one.ReadPixel(x, y)) continue;
                    if (differing++ == 0) first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
            EXPECT_EQ(differing, 0) << size.width << " x " << size.height << ", sample " << sample << first;
        }
    }
}

} // namespace
