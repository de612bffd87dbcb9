#include "platform/log/Log.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {
glm::ivec2 DisplaySize() {
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    return {bounds.w, bounds.h};
}
glm::ivec2 UsableSize() {
    SDL_Rect bounds{};
    SDL_GetDisplayUsableBounds(0, &bounds);
    return {bounds.w, bounds.h};
}
} // namespace

TEST(Letterbox, FitsTheCanvasAndMapsBothWays) {
    struct Case {
        glm::vec2 output;
        glm::vec2 origin;
        glm::vec2 size;
    };
    const glm::vec2 canvas(1080.0f, 1920.0f);
    const Case cases[] = {
        {{540, 960}, {0, 0}, {540, 960}},      // same aspect
        {{960, 960}, {210, 0}, {540, 960}},    // wider: bars left and right
        {{540, 1200}, {0, 120}, {540, 960}},   // taller: bars above and below
        {{1081, 1920}, {0, 0}, {1080, 1920}},  // one pixel over: a bar of one pixel, origin stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.output.x) + " x " + std::to_string(c.output.y));
        const Letterbox box = Letterbox::Fit(canvas, c.output);
        EXPECT_EQ(box.origin, c.origin);
        EXPECT_EQ(box.size, c.size);
        const glm::vec2 corner = box.ToCanvas(c.origin + c.size);
        EXPECT_NEAR(corner.x, 1080.0f, 0.01f);
        EXPECT_NEAR(corner.y, 1920.0f, 0.01f);
        EXPECT_EQ(box.ToPixel(box.ToCanvas({300.0f, 400.0f})), glm::vec2(300.0f, 400.0f));
    }
    const Letterbox empty = Letterbox::Fit({0.0f, 0.0f}, {200.0f, 100.0f});
    EXPECT_EQ(empty.size, glm::vec2(200.0f, 100.0f)) << "a canvas without area fills the output";
}

// The tests run with SDL's dummy video driver, which still makes windows and a software renderer.
TEST(Window, OpensWithSoftwareRendererWhereThereIsNoGpu) {
    Log::Capture log;
    auto window = Window::Create({});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsSoftware());
    EXPECT_EQ(window->RendererName(), "software");
    EXPECT_NE(window->Id(), 0u);
    EXPECT_EQ(window->PixelSize(), glm::ivec2(540, 960));
    EXPECT_TRUE(log.Contains("Renderer: software"));

    const glm::vec2 canvas(1080.0f, 1920.0f);
    EXPECT_EQ(window->WindowToCanvas({270.0f, 480.0f}, canvas), glm::vec2(540.0f, 960.0f));
    EXPECT_EQ(window->WindowToCanvas({0.0f, 0.0f}, canvas), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(window->WindowToCanvas({540.0f, 960.0f}, canvas), canvas);
    // A square canvas in a tall window: bars above and below, points on them map outside.
    EXPECT_EQ(window->WindowToCanvas({270.0f, 480.0f}, {100.0f, 100.0f}), glm::vec2(50.0f, 50.0f));
    EXPECT_LT(window->WindowToCanvas({270.0f, 10.0f}, {100.0f, 100.0f}).y, 0.0f);

    DrawList list;
    list.screen.push_back(ScreenItem{});
    window->Present(list);
    EXPECT_FALSE(window->IsFullscreen());
    window->ToggleFullscreen();
    EXPECT_TRUE(window->IsFullscreen());
    window->Present(list);
    EXPECT_EQ(window->PixelSize(), DisplaySize());
    window->ToggleFullscreen();
    EXPECT_FALSE(window->IsFullscreen());
    window->Present(list);
    EXPECT_EQ(window->PixelSize(), glm::ivec2(540, 960)) << "painting follows the window back to its size";
}

// A window opened in fullscreen comes back at the size it was asked for; one sized to the display
// keeps the portrait shape within the usable area, and an explicit size is kept as it is.
TEST(Window, FirstSizeFitsTheDisplayAndFullscreenComesBackToIt) {
    Window::Options fitted;
    fitted.fitToDisplay = true;
    auto window = Window::Create(fitted);
    ASSERT_NE(window, nullptr);
    const glm::ivec2 usable = UsableSize();
    ASSERT_LT(usable.y, 960) << "the dummy display is smaller than the default window";
    const glm::ivec2 size = window->PixelSize();
    EXPECT_LE(size.x, usable.x);
    EXPECT_LE(size.y, usable.y);
    EXPECT_GE(size.y, usable.y - 2) << "as tall as fits";
    EXPECT_NEAR(static_cast<float>(size.x) / static_cast<float>(size.y), 540.0f / 960.0f, 0.01f);
    window.reset();

    Window::Options small;
    small.fitToDisplay = true;
    small.width = 300;
    small.height = 400;
    small.fullscreen = true;
    window = Window::Create(small);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsFullscreen());
    window->ToggleFullscreen();
    DrawList list;
    window->Present(list);
    EXPECT_EQ(window->PixelSize(), glm::ivec2(300, 400)) << "small enough: not changed";
    window.reset();

    Window::Options exact;
    exact.width = 540;
    exact.height = 960;
    window = Window::Create(exact);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PixelSize(), glm::ivec2(540, 960));
}

TEST(Window, BadOptionsAreReportedAndReplaced) {
    Log::Capture log;
    Window::Options options;
    options.renderer = "gpu";
    options.width = 0;
    auto window = Window::Create(options);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(log.ContainsPart("Unknown renderer \"gpu\""));
    EXPECT_TRUE(log.ContainsPart("is not valid: using 540 x 960"));
    EXPECT_EQ(window->PixelSize(), glm::ivec2(540, 960));
}
