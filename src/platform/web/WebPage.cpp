#include "platform/web/WebPage.h"

#include <emscripten.h>

namespace {

// A hidden page paints no frames, so the wait ends on a timer as well (slowed by the browser to
// about once a second there), and at once after the page is hidden, behind the page's own handlers
// of the change, so that the game sees the hide in time to pause and save. The first wait, right
// after the first frame was painted, is noted for measuring runs. The script below holds
// no comments: the macro makes one line of it.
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
// 540 x 960 window; the page scales that up to the screen.
EM_JS(int, velkar_canvas_pixel_side, (int vertical, int maxPixels), {
    const canvas = Module.canvas;
    if (!canvas) return 1;
    const box = canvas.getBoundingClientRect();
    const area = Math.max(1, box.width * box.height);
    const ratio = Math.min(window.devicePixelRatio || 1, Math.sqrt(maxPixels / area));
    const side = (vertical ? box.height : box.width) * ratio;
    return Math.max(1, Math.round(side));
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

void NextAnimationFrame() noexcept { velkar_next_animation_frame(); }

void CanvasPixelSize(int& width, int& height) {
    width = velkar_canvas_pixel_side(0, MaxCanvasPixels);
    height = velkar_canvas_pixel_side(1, MaxCanvasPixels);
}

void PersistFiles() { velkar_persist_files(); }

bool OpenLink(const std::string& url) { return velkar_open_link(url.c_str()) != 0; }

} // namespace engine::web
