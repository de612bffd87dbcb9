#pragma once
#include "platform/render/DrawList.h"
#include "platform/render/FontSet.h"
#include "platform/render/PaintCounts.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

class Painter;

// Renders draw lists into memory with our own rasteriser: screenshots and tests without a
// display. Paints exactly what a window of the same pixel size on the software path would show.
class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height, std::string fontDirectory = FontSet::DefaultDirectory);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // False (after a log line) when the image could not be made; Render then does nothing.
    bool IsValid() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Render(const DrawList& list);
    // False with a log line when the file cannot be written.
    bool SavePng(const std::string& path);

    // The pixel as red, green, blue, alpha; (0, 0, 0, 0) outside the image.
    glm::u8vec4 ReadPixel(int x, int y) const;

    std::size_t CachedTextCount() const;
    std::size_t CachedStampCount() const;
    // What the last render was made of.
    PaintCounts LastCounts() const;
    // Paints in two bands of rows at once, or in one (Painter::SetTwoBands).
    void SetTwoBands(bool on);
    // Lays upright rounded rectangles from stamps, or draws them each time (Painter::SetShapeStamps).
    void SetShapeStamps(bool on);
    std::size_t CachedShapeStampCount() const;

private:
    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

} // namespace engine
