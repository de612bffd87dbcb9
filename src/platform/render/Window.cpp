#include "platform/render/Window.h"

#include "platform/log/Log.h"
#include "platform/render/FrameTimes.h"
#include "platform/render/Letterbox.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif
#include "platform/render/Painter.h"
#include "platform/render/SdlSystem.h"
#include "platform/render/SoftwareRaster.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace engine {
namespace {

// Without a GPU driver node the "accelerated" renderer is a CPU rasteriser behind OpenGL, the
// slowest path there is; SDL's own software renderer is much lighter.
bool GpuDevicePresent() {
    // A non-empty value other than "0" counts as a request for software drawing, even on a machine
    // with a GPU.
    if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE"); forced && *forced && std::string_view(forced) != "0") {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL's dummy and offscreen drivers have no real screen to present on, so a GPU would gain
    // nothing here.
    if (!driver || std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen") return false;
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    // With the error code passed, a missing /dev/dri gives an empty loop instead of an exception.
    // Names such as card0 or renderD128 count as a GPU.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

// True when the renderer SDL handed out draws on the CPU after all (llvmpipe and friends).
bool RasterisesInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A renderer that cannot describe itself is treated as a software one.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
    if (!info.name || !std::string_view(info.name).starts_with("opengl")) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // The function is looked up through SDL, so nothing here links to OpenGL directly. It needs
    // the context that creating the renderer has set up, and is therefore asked only of SDL's
    // opengl renderers.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int GlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(GlRenderer));
    if (!name) return false;
    const std::string_view text(name);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (text.find(cpu) != std::string_view::npos) return true;
    }
    return false;
}

// The largest size of the same shape as `size` within `room`, never larger than `size`.
glm::ivec2 Fitted(glm::ivec2 size, glm::ivec2 room) {
    if (room.x <= 0 || room.y <= 0) return size;
    // The tighter of the two directions decides, and 1.0 caps it so nothing grows. 540 x 960 in a
    // room of 1920 x 900 scales by 0.9375 to 506 x 900, the fraction of 506.25 being cut off.
    const double scale = std::min({1.0, static_cast<double>(room.x) / size.x, static_cast<double>(room.y) / size.y});
    if (scale >= 1.0) return size;
    return {std::max(1, static_cast<int>(size.x * scale)), std::max(1, static_cast<int>(size.y * scale))};
}

// A negative display index, SDL's answer on failure, falls back to the first display. An empty
// area counts as failure, so callers can divide up the bounds without checking them again.
bool UsableBounds(int display, SDL_Rect& bounds) {
    return SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
}

// The frame a window manager adds is known only once the window exists: shrinks and centres the
// window again when with it the window would not fit.
void FitWithFrame(SDL_Window* window) {
    SDL_Rect usable{};
    if (!UsableBounds(SDL_GetWindowDisplayIndex(window), usable)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // When the frame's size is unknown it counts as zero, and only the window's inside is fitted.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    glm::ivec2 size;
    SDL_GetWindowSize(window, &size.x, &size.y);
    const glm::ivec2 fitted = Fitted(size, {usable.w - left - right, usable.h - top - bottom});
    if (fitted == size) return;
    SDL_SetWindowSize(window, fitted.x, fitted.y);
    // The position is that of the area inside the frame, centred in what the frame leaves over. In
    // a usable area of 1920 x 930 at the origin with a 30 pixel title bar, a 506 x 900 window goes
    // to 707, 30.
    SDL_SetWindowPosition(window, usable.x + left + (usable.w - left - right - fitted.x) / 2,
                          usable.y + top + (usable.h - top - bottom - fitted.y) / 2);
}

} // namespace

struct Window::Handles {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr; // null on the software path, which paints the window's surface
    SDL_Surface* scratch = nullptr;   // painted there first when the window's pixels are not 32-bit RGB
    bool reportedNoSurface = false;
    glm::ivec2 windowedSize{0, 0}; // to come back to from fullscreen

    // The scratch surface, made anew when the size changed; null when SDL could not make one.
    SDL_Surface* Scratch(int width, int height) {
        if (!scratch || scratch->w != width || scratch->h != height) {
            if (scratch) SDL_FreeSurface(scratch);
            scratch = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        }
        return scratch;
    }

    ~Handles() {
        if (scratch) SDL_FreeSurface(scratch);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

Window::Window() : handles_(std::make_unique<Handles>()) {}

Window::~Window() {
    painter_.reset(); // its textures belong to the renderer, if there is one
}

std::unique_ptr<Window> Window::Create(const Options& options) {
    if (!SdlSystem::Require(SdlSystem::Video)) {
        Log::Error("The window cannot open: SDL video did not start");
        return nullptr;
    }
    std::string mode = options.renderer;
    if (mode != "" && mode != "software" && mode != "accelerated") {
        Log::Error("Unknown renderer \"" + mode + "\" (expected software or accelerated): choosing automatically");
        mode.clear();
    }
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        Log::Error("Window size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not valid: using 540 x 960");
        width = 540;
        height = 960;
    }
#if defined(__EMSCRIPTEN__)
    // In a page the window is the canvas, sized by the page; it is painted in device pixels, and
    // Present follows the page's changes of size.
    const bool fitToDisplay = false;
    web::CanvasPixelSize(width, height);
    const Uint32 flags = 0;
#else
    const bool fitToDisplay = options.fitToDisplay;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
#endif
    if (fitToDisplay) {
        SDL_Rect usable{};
        if (UsableBounds(0, usable)) {
            const glm::ivec2 fitted = Fitted({width, height}, {usable.w, usable.h});
            if (fitted != glm::ivec2(width, height)) {
                Log::Info("Window: " + std::to_string(fitted.x) + " x " + std::to_string(fitted.y) + " to fit the display's " +
                          std::to_string(usable.w) + " x " + std::to_string(usable.h));
            }
            width = fitted.x;
            height = fitted.y;
        }
    }
    auto makeWindow = [&]() {
        return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                flags);
    };

    std::unique_ptr<Window> result(new Window());
    Handles& h = *result->handles_;
    const bool tryAccelerated = mode == "accelerated" || (mode.empty() && GpuDevicePresent());
    // On the software path our own rasteriser paints the window's surface, which then lives in the
    // window system's shared memory.
    if (!tryAccelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    h.window = makeWindow();
    if (!h.window) {
        Log::Error(std::string("The window could not be created: ") + SDL_GetError());
        return nullptr;
    }
    if (tryAccelerated) {
        h.renderer = SDL_CreateRenderer(h.window, -1,
                                        SDL_RENDERER_ACCELERATED | (options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u));
        if (!h.renderer) {
            Log::Error(std::string("No accelerated renderer (") + SDL_GetError() + "): using the software renderer");
        } else if (mode.empty() && RasterisesInSoftware(h.renderer)) {
            SDL_DestroyRenderer(h.renderer);
            h.renderer = nullptr;
        }
        if (!h.renderer) {
            // A fresh window, as one made for OpenGL would keep presenting its surface through OpenGL.
            SDL_DestroyWindow(h.window);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            h.window = makeWindow();
            if (!h.window) {
                Log::Error(std::string("The window could not be created: ") + SDL_GetError());
                return nullptr;
            }
        }
    }
    if (fitToDisplay && !options.fullscreen) FitWithFrame(h.window);
    h.windowedSize = {width, height};
    if (!options.fullscreen) SDL_GetWindowSize(h.window, &h.windowedSize.x, &h.windowedSize.y);
    if (!h.renderer) {
        if (!SDL_GetWindowSurface(h.window)) {
            Log::Error(std::string("The window has no surface to paint: ") + SDL_GetError());
            return nullptr;
        }
        result->software_ = true;
        result->painter_ = std::make_unique<Painter>();
        Log::Info("Renderer: software");
        return result;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(h.renderer, &info);
    result->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    result->painter_ = std::make_unique<Painter>(h.renderer);
    Log::Info(std::string("Renderer: ") + (info.name ? info.name : "unknown"));
    return result;
}

void Window::Present(const DrawList& list) {
    Handles& h = *handles_;
    const double began = FrameTimes::Now();
    if (h.renderer) {
        const glm::ivec2 size = PixelSize();
        painter_->Paint(list, size.x, size.y);
        const double painted = FrameTimes::Now();
        SDL_RenderPresent(h.renderer);
        FrameTimes::Presented(began, painted, FrameTimes::Now());
        return;
    }
#if defined(__EMSCRIPTEN__)
    glm::ivec2 canvas{};
    web::CanvasPixelSize(canvas.x, canvas.y);
    glm::ivec2 current{};
    SDL_GetWindowSize(h.window, &current.x, &current.y);
    if (canvas != current) SDL_SetWindowSize(h.window, canvas.x, canvas.y);
    // SDL's surface of a canvas has its red and blue the other way round from ours: painted there
    // through a converting blit and copied again by script, it costs as much as the painting. The
    // frame is painted in our own layout and handed to the canvas in one go instead.
    if (!h.Scratch(canvas.x, canvas.y)) {
        if (!h.reportedNoSurface) Log::Error(std::string("The canvas has no surface to paint: ") + SDL_GetError());
        h.reportedNoSurface = true;
        return;
    }
    painter_->Paint(list, h.scratch);
    const double paintedForPage = FrameTimes::Now();
    web::PutPixels(*h.scratch);
    FrameTimes::Presented(began, paintedForPage, FrameTimes::Now());
    return;
#endif
    // Made anew by SDL after a resize.
    SDL_Surface* surface = SDL_GetWindowSurface(h.window);
    if (!surface) {
        if (!h.reportedNoSurface) Log::Error(std::string("The window has no surface to paint: ") + SDL_GetError());
        h.reportedNoSurface = true;
        return;
    }
    double painted = 0.0;
    if (SoftwareRaster::Accepts(surface)) {
        painter_->Paint(list, surface);
        painted = FrameTimes::Now();
    } else {
        if (!h.Scratch(surface->w, surface->h)) return;
        painter_->Paint(list, h.scratch);
        painted = FrameTimes::Now();
        SDL_BlitSurface(h.scratch, nullptr, surface, nullptr);
    }
    SDL_UpdateWindowSurface(h.window);
    FrameTimes::Presented(began, painted, FrameTimes::Now());
}

void Window::Raise() {
    SDL_RestoreWindow(handles_->window);
    SDL_RaiseWindow(handles_->window);
}

void Window::ToggleFullscreen() {
    Handles& h = *handles_;
    if (!IsFullscreen()) {
        // Has to be read before the switch; afterwards SDL would report the fullscreen size.
        SDL_GetWindowSize(h.window, &h.windowedSize.x, &h.windowedSize.y);
        SDL_SetWindowFullscreen(h.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(h.window, 0);
    // Without a window manager SDL keeps the full-screen size as the window's after the window has
    // shrunk back, and would go on painting at it; setting the size makes the drawing follow.
    if (h.windowedSize.x > 0 && h.windowedSize.y > 0) SDL_SetWindowSize(h.window, h.windowedSize.x, h.windowedSize.y);
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(handles_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// Works in two steps, from window units to pixels and from pixels to canvas units. In a 540 x 960
// window with 1080 x 1920 pixels the density is 2, so the point 100, 200 becomes pixel 200, 400
// before the letterbox is undone. A window of zero size uses a density of 1 to avoid dividing by
// zero.
glm::vec2 Window::WindowToCanvas(glm::vec2 windowPoint, glm::vec2 canvasSize) const {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(handles_->window, &windowW, &windowH);
    const glm::vec2 pixels(PixelSize());
    const glm::vec2 density = windowW > 0 && windowH > 0
                                  ? pixels / glm::vec2(static_cast<float>(windowW), static_cast<float>(windowH))
                                  : glm::vec2(1.0f);
    return Letterbox::Fit(canvasSize, pixels).ToCanvas(windowPoint * density);
}

uint32_t Window::Id() const { return SDL_GetWindowID(handles_->window); }

glm::ivec2 Window::PixelSize() const {
    int w = 0, h = 0;
    if (!handles_->renderer) {
        // What gets painted, so pointers map onto it.
        if (const SDL_Surface* surface = SDL_GetWindowSurface(handles_->window)) return {surface->w, surface->h};
        SDL_GetWindowSizeInPixels(handles_->window, &w, &h);
        return {w, h};
    }
    // If the renderer cannot tell its output size, the window size stands in; on a high-DPI screen
    // that can be smaller than the true pixel size.
    if (SDL_GetRendererOutputSize(handles_->renderer, &w, &h) != 0) SDL_GetWindowSize(handles_->window, &w, &h);
    return {w, h};
}

int Window::RefreshRate() const {
    const int display = SDL_GetWindowDisplayIndex(handles_->window);
    SDL_DisplayMode mode{};
    // A negative index means SDL could not tell which display the window is on.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return std::max(0, mode.refresh_rate);
}

std::string Window::RendererName() const {
    if (!handles_->renderer) return "software";
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(handles_->renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

} // namespace engine
