/*
 * Owns one 32-bit surface and a painter that works without an SDL renderer, and hands draw lists
 * to that painter so the pixels can be saved or read back. The painter is made only once the
 * surface exists, so after a failed start both stay null and later calls do nothing or return
 * false or zero.
 */
#include "platform/render/OffscreenRenderer.h"

#include "platform/log/Log.h"
#include "platform/render/Painter.h"
#include "platform/render/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace engine {

// Sizes below 1 are raised to 1 and logged, so -5 x 0 becomes a 1 x 1 image.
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
    painter_ = std::make_unique<Painter>(std::move(fontDirectory));
}

OffscreenRenderer::~OffscreenRenderer() {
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
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::Error("Screenshot not written (" + path + "): " + IMG_GetError());
        return false;
    }
    return true;
}

glm::u8vec4 OffscreenRenderer::ReadPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return glm::u8vec4(0);
    // Rows are stepped by the surface's pitch, in bytes, because SDL may pad a row beyond width
    // times 4.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    uint32_t value = 0;
    // Copying the four bytes makes no assumption about the pointer's alignment.
    SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    glm::u8vec4 out;
    SDL_GetRGBA(value, surface_->format, &out.r, &out.g, &out.b, &out.a);
    return out;
}

std::size_t OffscreenRenderer::CachedTextCount() const { return painter_ ? painter_->CachedTextCount() : 0; }
std::size_t OffscreenRenderer::CachedStampCount() const { return painter_ ? painter_->CachedStampCount() : 0; }

void OffscreenRenderer::SetTwoBands(bool on) {
    if (painter_) painter_->SetTwoBands(on);
}

} // namespace engine
