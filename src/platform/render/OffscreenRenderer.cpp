/*
 * Paints draw lists into a 32-bit surface in memory and gives the result out as a PNG file or as
 * single pixels. The constructor makes the surface and then the painter; if the surface fails,
 * both stay null and each method that needs one tests for that, so a failed object can still be
 * called. Render hands the list to the painter, and SavePng and ReadPixel read what the last
 * Render left in the surface. The remaining methods pass settings and counts through to the
 * painter.
 */
#include "platform/render/OffscreenRenderer.h"

#include "platform/files/WritableFile.h"
#include "platform/log/Log.h"
#include "platform/render/Painter.h"
#include "platform/render/SdlSystem.h"

#include <SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <SDL_image.h>
#endif

#include <algorithm>

namespace engine {

OffscreenRenderer::OffscreenRenderer(int width, int height, std::string fontDirectory)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    if (width <= 0 || height <= 0) {
        Log::Error("Off-screen renderer: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not valid; using " + std::to_string(width_) + " x " + std::to_string(height_));
    }
    SdlSystem::Require(0);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        Log::Error(std::string("Off-screen renderer could not be created: ") + SDL_GetError());
        return;
    }
    // Made only once there is a surface, so a painter_ that is set means surface_ is set too, and
    // Render need test only the one.
    painter_ = std::make_unique<Painter>(std::move(fontDirectory));
}

OffscreenRenderer::~OffscreenRenderer() {
    // The painter goes first, while the surface it has painted into still exists.
    painter_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::Render(const DrawList& list) {
    if (painter_) painter_->Paint(list, surface_);
}

bool OffscreenRenderer::SavePng(const std::string& path) {
    if (!surface_) {
        Log::Error("Screenshot not written (" + path + "): no off-screen image");
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // A page takes its pictures of the canvas itself.
    Log::Error("Screenshot not written (" + path + "): the browser build writes no pictures");
    return false;
#else
    // Encoded in memory and written through the house's own writer, which refuses a pipe in the
    // file's place and keeps the file from any child process.
    std::string png;
    // The sink points at png, a local, so it must be closed before this function returns.
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) {
        Log::Error("Screenshot not written (" + path + "): " + SDL_GetError());
        return false;
    }
    sink->hidden.unknown.data1 = &png;
    sink->size = [](SDL_RWops* rw) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); };
    // The write position is the end at all times, so a question for the position or the size gets
    // the size; a real move gets SDL_SetError's -1.
    sink->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        const auto size = static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
        return offset == 0 && whence != RW_SEEK_SET ? size : SDL_SetError("a screenshot is written in order");
    };
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    sink->write = [](SDL_RWops* rw, const void* bytes, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(bytes), size * count);
        return count;
    };
    sink->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    // The 1 has SDL_image close the sink when it is done, which runs the close callback above and
    // frees it.
    const bool encoded = IMG_SavePNG_RW(surface_, sink, 1) == 0;
    if (!encoded) {
        Log::Error("Screenshot not written (" + path + "): " + IMG_GetError());
        return false;
    }
    Files::WritableFile file;
    std::string failure = file.Open(path, Files::WritableFile::Mode::Truncate);
    if (failure.empty()) failure = file.Write(png);
    if (!failure.empty()) {
        Log::Error("Screenshot not written (" + path + "): " + failure);
        return false;
    }
    return true;
#endif
}

glm::u8vec4 OffscreenRenderer::ReadPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return glm::u8vec4(0);
    // Rows are pitch bytes apart, which may be more than width times 4: with a pitch of 400, pixel
    // (3, 2) starts at byte 2 * 400 + 3 * 4 = 812.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    uint32_t value = 0;
    // Copied rather than read through a uint32_t pointer, so neither alignment nor aliasing
    // matters.
    SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    glm::u8vec4 out;
    SDL_GetRGBA(value, surface_->format, &out.r, &out.g, &out.b, &out.a);
    return out;
}

std::size_t OffscreenRenderer::CachedTextCount() const { return painter_ ? painter_->CachedTextCount() : 0; }
std::size_t OffscreenRenderer::CachedStampCount() const { return painter_ ? painter_->CachedStampCount() : 0; }
PaintCounts OffscreenRenderer::LastCounts() const { return painter_ ? painter_->LastCounts() : PaintCounts{}; }

void OffscreenRenderer::SetTwoBands(bool on) {
    if (painter_) painter_->SetTwoBands(on);
}

void OffscreenRenderer::SetShapeStamps(bool on) {
    if (painter_) painter_->SetShapeStamps(on);
}

std::size_t OffscreenRenderer::CachedShapeStampCount() const { return painter_ ? painter_->CachedShapeStampCount() : 0; }

} // namespace engine
