/*
 * Renders strings through SDL_ttf and keeps the images from frame to frame. Get builds a key from
 * its arguments, looks it up and calls Render only on a miss; each look-up stamps the entry with
 * the current frame. EndFrame compares that stamp with the shared frame counter, frees what has
 * gone stale and then advances the counter, so it has to run once per frame. The cache owns the
 * images: a pointer from Get holds until its entry is evicted or the cache is destroyed.
 */
#include "platform/render/TextCache.h"

#include "platform/log/Log.h"
#include "platform/render/FontSet.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>

namespace engine {

std::size_t TextCache::KeyHash::operator()(const Key& key) const {
    std::size_t h = std::hash<std::string>{}(key.text);
    // The shifted fields can overlap, as family and colour do from bit 40 up. That costs at most a
    // collision, since equality still compares each field of the key.
    const uint64_t rest = (static_cast<uint64_t>(key.rgba) << 32) ^ (static_cast<uint64_t>(key.pixelSize) << 3) ^
                          (static_cast<uint64_t>(key.bold) << 2) ^ static_cast<uint64_t>(key.align) ^
                          (static_cast<uint64_t>(key.wrapWidth) << 13) ^ (static_cast<uint64_t>(key.family) << 40);
    return h ^ (std::hash<uint64_t>{}(rest) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) Free(entry);
}

void TextCache::Free(Entry& entry) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (entry.surface) SDL_FreeSurface(entry.surface);
    entry.texture = nullptr;
    entry.surface = nullptr;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, bool bold, uint32_t rgba,
                                       TextAlign align, int wrapWidth, FontFamily family) {
    if (text.empty() || pixelSize <= 0 || (rgba & 0xffu) == 0) return nullptr;
    probe_.text.assign(text);
    probe_.pixelSize = pixelSize;
    probe_.bold = bold;
    probe_.rgba = rgba;
    probe_.align = align;
    // Zero and negative widths mean the same, so they share one entry.
    probe_.wrapWidth = std::max(wrapWidth, 0);
    probe_.family = family;
    auto it = entries_.find(probe_);
    // A failed render is stored as well. While the text is asked for every frame it stays cached,
    // so it is neither retried nor logged again each time.
    if (it == entries_.end()) it = entries_.emplace(probe_, Render(probe_)).first;
    it->second.lastUsedFrame = frame_;
    return it->second.texture || it->second.surface ? &it->second : nullptr;
}

TextCache::Entry TextCache::Render(const Key& key) {
    Entry entry;
    TTF_Font* font = fonts_.Get(key.pixelSize, key.bold, key.family);
    if (!font) return entry;
    // The glyphs are drawn opaque; the alpha byte is applied later, through the texture's alpha
    // mod or the entry's `alpha`. 0x11223380 gives red 0x11, green 0x22, blue 0x33 and alpha 0x80.
    const SDL_Color color{static_cast<Uint8>(key.rgba >> 24), static_cast<Uint8>(key.rgba >> 16),
                          static_cast<Uint8>(key.rgba >> 8), 255};
    SDL_Surface* surface = nullptr;
    if (key.wrapWidth > 0 || key.text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(font, key.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
        // With a width of 0 SDL_ttf breaks only at newlines.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), color, static_cast<Uint32>(key.wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), color);
    }
    if (!surface) {
        Log::Error("Text could not be rendered (\"" + key.text + "\"): " + TTF_GetError());
        return entry;
    }
    entry.width = surface->w;
    entry.height = surface->h;
    entry.alpha = static_cast<uint8_t>(key.rgba & 0xffu);
    if (!renderer_) {
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            surface = converted;
        }
        if (!surface) Log::Error(std::string("Text image could not be converted: ") + SDL_GetError());
        entry.surface = surface;
        return entry;
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!entry.texture) {
        Log::Error(std::string("Text texture could not be created: ") + SDL_GetError());
        return entry;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(entry.texture, static_cast<Uint8>(key.rgba & 0xffu));
    return entry;
}

void TextCache::EndFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With the limit at 90, an entry last used in frame 10 goes at the end of frame 100.
        if (frame_ - it->second.lastUsedFrame >= evictAfterFrames) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

} // namespace engine
