#include "platform/render/FontSet.h"

#include "platform/log/Log.h"
#include "platform/render/SdlSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {
namespace {

// Resizing the window asks for new sizes; beyond this many open fonts the unused ones go.
constexpr std::size_t MaxOpenFonts = 24;

} // namespace

FontSet::FontSet(std::string directory) : directory_(std::move(directory)) {}

FontSet::~FontSet() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    SDL_free(regularData_);
    SDL_free(boldData_);
}

void FontSet::Load() {
    loaded_ = true;
    if (!SdlSystem::RequireTtf()) {
        Log::Error("Text is not drawn: SDL_ttf did not start");
        return;
    }
    const std::string regularPath = directory_ + "/" + RegularFile;
    const std::string boldPath = directory_ + "/" + BoldFile;
    regularData_ = SDL_LoadFile(regularPath.c_str(), &regularSize_);
    boldData_ = SDL_LoadFile(boldPath.c_str(), &boldSize_);
    if (!regularData_ && !boldData_) {
        Log::Error("Fonts not found (" + regularPath + ", " + boldPath + "): text is not drawn");
    } else if (!regularData_ || !boldData_) {
        Log::Error("Font not found: " + (regularData_ ? boldPath : regularPath) + "; using the other face");
    }
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
    if (!loaded_) Load();
    void* data = bold && boldData_ ? boldData_ : (regularData_ ? regularData_ : boldData_);
    const std::size_t size = data == boldData_ ? boldSize_ : regularSize_;
    if (!data) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const auto key = std::make_pair(pixelSize, data == boldData_);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() >= MaxOpenFonts) {
        // Rendered text textures do not need their font any more, so closing every font is safe.
        for (auto& [k, font] : fonts_) TTF_CloseFont(font);
        fonts_.clear();
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        Log::Error("Font could not be opened at size " + std::to_string(pixelSize) + ": " + TTF_GetError());
    }
    // A failure is remembered too, so it is logged once and not retried every frame.
    fonts_.emplace(key, font);
    return font;
}

} // namespace engine
