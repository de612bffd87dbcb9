#pragma once
#include "platform/render/DrawList.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontSet;

// Rendered texts, keyed by what changes their pixels: text, pixel size, weight, family, colour and (for
// several lines) alignment. An entry not used for `evictAfterFrames` frames is freed, so a score
// that changes every frame does not pile up textures.
class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr; // with a renderer: its texture, alpha set
        SDL_Surface* surface = nullptr; // without one: the ARGB8888 image, to be drawn at `alpha`
        int width = 0;
        int height = 0;
        uint8_t alpha = 255;
        uint64_t lastUsedFrame = 0;
    };

    // With a null renderer the entries keep surfaces instead of textures.
    TextCache(SDL_Renderer* renderer, FontSet& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // That text, rendered on first use; null when there is nothing to draw.
    // `rgba` is 0xRRGGBBAA. Lines are split at line breaks, and between words to fit `wrapWidth`
    // pixels when that is above 0, as TextLayout does; a text past its line cap is drawn cut, with a
    // warning. The text is UTF-8.
    const Entry* Get(std::string_view text, int pixelSize, bool bold, uint32_t rgba, TextAlign align,
                     int wrapWidth = 0, FontFamily family = FontFamily::Regular);
    // Ends a frame: frees what has gone unused for too long.
    void EndFrame();
    std::size_t Size() const { return entries_.size(); }

    uint32_t evictAfterFrames = 90;

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        uint32_t rgba = 0;
        bool bold = false;
        TextAlign align = TextAlign::Center;
        int wrapWidth = 0;
        FontFamily family = FontFamily::Regular;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    // An entry and its place in the order of use.
    struct Slot {
        Entry entry;
        std::list<std::pair<const Key, Slot>*>::iterator use;
    };

    Entry Render(const Key& key);
    // A text of several lines, or one wrapped to a width, laid out line by line.
    static SDL_Surface* RenderLines(TTF_Font* font, const Key& key, SDL_Color color);
    static void Free(Entry& entry);

    SDL_Renderer* renderer_;
    FontSet& fonts_;
    std::unordered_map<Key, Slot, KeyHash> entries_;
    // The entries' keys from the one used longest ago to the one used last, so that a frame's end
    // looks only at those it frees, not at every text still kept.
    std::list<std::pair<const Key, Slot>*> uses_;
    Key probe_; // reused for look-ups so a hit allocates nothing
    uint64_t frame_ = 0;
};

} // namespace engine
