#include "platform/web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <wasm_simd128.h>

#include <cstdint>
#include <vector>

namespace {

// A hidden page paints no frames, so the wait ends on a timer as well (slowed by the browser to
// about once a second there), and at once after the page is hidden, behind the page's own handlers
// of the change, so that the game sees the hide in time to pause and save. The first wait, right
// after the first frame was painted, is noted for measuring runs.
EM_ASYNC_JS(void, velkar_next_animation_frame, (), {
    if (!Module.velkarFirstWait) Module.velkarFirstWait = performance.now();
    await new Promise(resolve => {
        let frame = 0;
        let timer = 0;
        const wake = () => {
            cancelAnimationFrame(frame);
            clearTimeout(timer);
            document.removeEventListener("visibilitychange", hidden);
            resolve();
        };
        const hidden = () => {
            if (!document.hidden) return;
            const channel = new MessageChannel();
            channel.port1.onmessage = wake;
            channel.port2.postMessage(0);
        };
        frame = requestAnimationFrame(wake);
        timer = setTimeout(wake, document.hidden ? 250 : 100);
        document.addEventListener("visibilitychange", hidden);
    });
});

// Painted in software, a frame costs in proportion to its pixels: a phone's screen of three
// device pixels to the CSS pixel would be painted at a third of the rate its display keeps. The
// density is held so that the canvas has at most MaxCanvasPixels, about twice the desktop's
// 540 x 960 window; the page scales that up to the screen. Both sides come from one look at the
// page's layout, as width * 65536 + height.
EM_JS(int, velkar_canvas_pixel_size, (int maxPixels), {
    const canvas = Module.canvas;
    if (!canvas) return 65537;
    const box = canvas.getBoundingClientRect();
    const area = Math.max(1, box.width * box.height);
    const ratio = Math.min(window.devicePixelRatio || 1, Math.sqrt(maxPixels / area));
    const side = (length) => Math.min(32767, Math.max(1, Math.round(length * ratio)));
    return side(box.width) * 65536 + side(box.height);
});

EM_JS(void, velkar_put_pixels, (const uint8_t* rgba, int width, int height), {
    const canvas = Module.canvas;
    if (!canvas) return;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    // Every pixel the game paints is opaque: a canvas that knows it skips blending with the page.
    if (!Module.velkarPaint || Module.velkarPaint.canvas !== canvas) Module.velkarPaint = canvas.getContext("2d", { alpha: false });
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    Module.velkarPaint.putImageData(image, 0, 0);
});

EM_JS(void, velkar_persist_files, (), {
    if (Module.velkarPersist) Module.velkarPersist();
});

EM_JS(int, velkar_open_link, (const char* url), {
    const text = UTF8ToString(url);
    if (!text.startsWith("https://")) return 0;
    // With noopener the new tab gets no handle on this page, and open() answers null.
    window.open(text, "_blank", "noopener,noreferrer");
    return 1;
});

} // namespace

namespace engine::web {
namespace {

// The canvas's pixels in the page's byte order: red, green, blue, and an opaque alpha.
std::vector<uint32_t>& Rgba() {
    static std::vector<uint32_t> pixels;
    return pixels;
}

void RgbaFromArgb(const uint32_t* from, uint32_t* to, int count) {
    // In memory an ARGB word is blue, green, red, alpha: four pixels at a time swap blue and red.
    const v128_t opaque = wasm_u32x4_splat(0xFF000000u);
    const auto four = [&](int i) {
        const v128_t argb = wasm_v128_load(from + i);
        const v128_t rgba = wasm_i8x16_shuffle(argb, argb, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(to + i, wasm_v128_or(rgba, opaque));
    };
    int i = 0;
    // Sixteen pixels a turn: a loop of four a turn spends a third of its time on the loop itself.
    for (; i + 16 <= count; i += 16) {
        four(i);
        four(i + 4);
        four(i + 8);
        four(i + 12);
    }
    for (; i + 4 <= count; i += 4) four(i);
    for (; i < count; ++i) {
        const uint32_t p = from[i];
        to[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

} // namespace

void NextAnimationFrame() noexcept { velkar_next_animation_frame(); }

void CanvasPixelSize(int& width, int& height) {
    const int both = velkar_canvas_pixel_size(MaxCanvasPixels);
    width = both / 65536;
    height = both % 65536;
}

void PutPixels(const SDL_Surface& frame) {
    const int width = frame.w, height = frame.h;
    if (width <= 0 || height <= 0 || !frame.pixels) return;
    std::vector<uint32_t>& rgba = Rgba();
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* rows = static_cast<const uint8_t*>(frame.pixels);
    if (frame.pitch == width * 4) {
        RgbaFromArgb(static_cast<const uint32_t*>(frame.pixels), rgba.data(), width * height);
        velkar_put_pixels(reinterpret_cast<const uint8_t*>(rgba.data()), width, height);
        return;
    }
    for (int y = 0; y < height; ++y) {
        RgbaFromArgb(reinterpret_cast<const uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * frame.pitch),
                     rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width);
    }
    velkar_put_pixels(reinterpret_cast<const uint8_t*>(rgba.data()), width, height);
}

void PersistFiles() { velkar_persist_files(); }

bool OpenLink(const std::string& url) { return velkar_open_link(url.c_str()) != 0; }

} // namespace engine::web
