/*
 * Turns text into images through SDL_ttf and keeps them for reuse, as textures when there is a
 * renderer and as ARGB8888 surfaces when there is none. Get looks a text up by everything that
 * changes its pixels and calls Render on a miss; Render draws a plain single line directly and
 * hands wrapped or broken text to RenderLines, which places the lines found by TextLayout on one
 * surface. The map owns the images, while a list of pointers into it keeps the order of use.
 * EndFrame has to run once a frame, as it advances the frame count that eviction is measured by.
 */
#include "platform/render/TextCache.h"

#include "platform/log/Log.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>

namespace engine {
namespace {

// Wider than any window; a text drawn wider is hostile or broken and is not drawn.
constexpr int MaxTextPixels = 16384;

// Answers TextLayout's questions with the font's own measurements. A piece is a view into a longer
// text and need not end in a zero byte, which SDL_ttf requires, so each is first copied into
// `scratch_`, whose storage is reused from call to call.
class FontMeasure final : public TextLayout::Measure {
public:
    explicit FontMeasure(TTF_Font* font) : font_(font) {}

    int Width(std::string_view piece) override {
        scratch_.assign(piece);
        int width = 0, height = 0;
        return TTF_SizeUTF8(font_, scratch_.c_str(), &width, &height) == 0 ? width : 0;
    }
    std::size_t Fit(std::string_view piece, int width) override {
        scratch_.assign(piece);
        int extent = 0, count = 0;
        // Returning 0 on failure still lets the layout advance: it then takes one character for
        // the line.
        if (TTF_MeasureUTF8(font_, scratch_.c_str(), width, &extent, &count) != 0) return 0;
        // The count is of characters; the bytes of as many lead the piece.
        std::size_t bytes = 0;
        // Stops at the first byte of the character after the last one that fits; continuation
        // bytes (10xxxxxx) are not counted. With "aéb" and a count of 2, the bytes of a and é are
        // passed and b stops the loop at 3.
        for (int seen = 0; bytes < piece.size(); ++bytes) {
            if ((static_cast<unsigned char>(piece[bytes]) & 0xC0) != 0x80 && seen++ == count) break;
        }
        return bytes;
    }

private:
    TTF_Font* font_;
    std::string scratch_;
};

// Lays `line` over `target` at (x, y): the text is all one colour, so a pixel keeps the larger of
// the two coverages, and lines whose ascenders and descenders meet blend without a seam.
void Lay(const SDL_Surface& line, SDL_Surface& target, int x, int y, uint32_t rgb) {
    // Rows and columns outside the target are skipped on all sides; a negative x or y starts that
    // far inside the line instead.
    for (int row = std::max(0, -y); row < line.h && y + row < target.h; ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(line.pixels) + row * line.pitch);
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) + (y + row) * target.pitch);
        for (int column = std::max(0, -x); column < line.w && x + column < target.w; ++column) {
            const uint32_t alpha = std::max(from[column] >> 24, to[x + column] >> 24);
            to[x + column] = (alpha << 24) | rgb;
        }
    }
}

} // namespace

std::size_t TextCache::KeyHash::operator()(const Key& key) const {
    std::size_t h = std::hash<std::string>{}(key.text);
    // Fields may overlap in these bits, which costs at most a collision, since the map still
    // compares whole keys.
    const uint64_t rest = (static_cast<uint64_t>(key.rgba) << 32) ^ (static_cast<uint64_t>(key.pixelSize) << 3) ^
                          (static_cast<uint64_t>(key.bold) << 2) ^ static_cast<uint64_t>(key.align) ^
                          (static_cast<uint64_t>(key.wrapWidth) << 13) ^ (static_cast<uint64_t>(key.family) << 40);
    return h ^ (std::hash<uint64_t>{}(rest) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}

// The renderer must still exist here, because destroying it destroys its textures too.
TextCache::~TextCache() {
    for (auto& [key, slot] : entries_) Free(slot.entry);
}

void TextCache::Free(Entry& entry) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (entry.surface) SDL_FreeSurface(entry.surface);
    entry.texture = nullptr;
    entry.surface = nullptr;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, bool bold, uint32_t rgba,
                                       TextAlign align, int wrapWidth, FontFamily family) {
    // The lowest byte of `rgba` is the alpha, so a fully transparent text such as 0xFF000000 gets
    // no entry.
    if (text.empty() || pixelSize <= 0 || (rgba & 0xffu) == 0) return nullptr;
    probe_.text.assign(text);
    probe_.pixelSize = pixelSize;
    probe_.bold = bold;
    probe_.rgba = rgba;
    probe_.align = align;
    // Zero and below all mean no wrapping, so they share one entry.
    probe_.wrapWidth = std::max(wrapWidth, 0);
    probe_.family = family;
    auto it = entries_.find(probe_);
    if (it == entries_.end()) {
        // A failed rendering is stored as well, so it is not tried and logged again on each frame
        // that asks for it. The list can point at the map's element because an unordered_map does
        // not move its elements when it grows.
        it = entries_.emplace(probe_, Slot{Render(probe_), {}}).first;
        it->second.use = uses_.insert(uses_.end(), &*it);
    } else if (it->second.entry.lastUsedFrame != frame_) {
        // Moving an entry on its first use in a frame is enough: it then stands behind all those
        // last used in earlier frames, which is the order EndFrame relies on.
        uses_.splice(uses_.end(), uses_, it->second.use);
    }
    Entry& entry = it->second.entry;
    entry.lastUsedFrame = frame_;
    return entry.texture || entry.surface ? &entry : nullptr;
}

TextCache::Entry TextCache::Render(const Key& key) {
    Entry entry;
    TTF_Font* font = fonts_.Get(key.pixelSize, key.bold, key.family);
    if (!font) return entry;
    // The text is drawn opaque and its alpha applied when the image is drawn. For 0x11223344 the
    // colour is 0x11, 0x22, 0x33 and the alpha 0x44.
    const SDL_Color color{static_cast<Uint8>(key.rgba >> 24), static_cast<Uint8>(key.rgba >> 16),
                          static_cast<Uint8>(key.rgba >> 8), 255};
    SDL_Surface* surface = nullptr;
    if (key.wrapWidth > 0 || key.text.find_first_of("\r\n") != std::string::npos) {
        surface = RenderLines(font, key, color);
    } else {
        surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), color);
        if (!surface) Log::Error("Text could not be rendered (\"" + Log::Excerpt(key.text) + "\"): " + TTF_GetError());
    }
    if (!surface) return entry;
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

SDL_Surface* TextCache::RenderLines(TTF_Font* font, const Key& key, SDL_Color color) {
    FontMeasure measure(font);
    const TextLayout::Lines laid = TextLayout::Break(key.text, key.wrapWidth, measure);
    if (laid.cut) {
        Log::Warning("Text of more than " + std::to_string(TextLayout::MaxLines) + " lines cut after its " +
                     std::to_string(TextLayout::MaxLines) + "th (\"" + Log::Excerpt(key.text) + "\")");
    }
    // The box SDL_ttf's own wrapped text takes: a wrapped text is as wide as its wrap width, unless
    // it is one left-aligned line, and every line below the first adds a line skip.
    int width = 1;
    // Starting at 1 keeps the surface from having no width when all lines are empty, as for a lone
    // line break.
    for (const TextLayout::Line& line : laid.lines) width = std::max(width, line.width);
    if (key.wrapWidth > 0 && (laid.lines.size() > 1 || key.align != TextAlign::Left)) width = key.wrapWidth;
    const int lineSkip = TTF_FontLineSkip(font);
    // With a font height of 20, a line skip of 24 and three lines this is 24 + 48 = 72. There is
    // at least one line, so the subtraction cannot wrap round.
    const int height = std::max(TTF_FontHeight(font), lineSkip) + lineSkip * static_cast<int>(laid.lines.size() - 1);
    if (width > MaxTextPixels || height > MaxTextPixels) {
        Log::Error("Text too large to be drawn (" + std::to_string(width) + " x " + std::to_string(height) + " pixels: \"" +
                   Log::Excerpt(key.text) + "\")");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(std::string("Text image could not be made: ") + SDL_GetError());
        return nullptr;
    }
    // Uncovered pixels carry the text's colour too, so scaling never darkens the edges.
    const uint32_t rgb = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
    SDL_FillRect(surface, nullptr, rgb);
    std::string text;
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        const TextLayout::Line& line = laid.lines[i];
        // An empty line draws nothing but keeps its place, as the height of each line comes from
        // its index.
        if (line.end == line.begin) continue;
        text.assign(key.text, line.begin, line.end - line.begin);
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, text.c_str(), color);
        if (drawn && drawn->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(drawn);
            drawn = converted;
        }
        if (!drawn) {
            Log::Error("Text line could not be rendered (\"" + Log::Excerpt(text) + "\"): " + TTF_GetError());
            continue;
        }
        // x is negative when a single character is wider than the wrap width: one of 14 pixels
        // centred in 10 gets -2, and Lay leaves out its first two columns.
        const int x = key.align == TextAlign::Left    ? 0
                      : key.align == TextAlign::Right ? width - drawn->w
                                                      : (width - drawn->w) / 2;
        Lay(*drawn, *surface, x, static_cast<int>(i) * lineSkip, rgb);
        SDL_FreeSurface(drawn);
    }
    return surface;
}

void TextCache::EndFrame() {
    // The front is the entry unused longest, so the loop ends at the first one still young enough.
    // With a limit of 90, an entry last used in frame 10 goes at the end of frame 100.
    while (!uses_.empty() && frame_ - uses_.front()->second.entry.lastUsedFrame >= evictAfterFrames) {
        Free(uses_.front()->second.entry);
        // The key is read through the list, so the look-up comes before the pop, and the element
        // is erased once nothing in the list points at it.
        const auto it = entries_.find(uses_.front()->first);
        uses_.pop_front();
        entries_.erase(it);
    }
    ++frame_;
}

} // namespace engine
