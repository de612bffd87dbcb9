#pragma once
#include "platform/render/FontFamily.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's faces, regular and bold, of each family, at whatever pixel sizes are asked for. A
// family's files are read once, when it is first asked for; sized fonts are opened from memory as
// needed.
class FontSet {
public:
    static constexpr const char* DefaultDirectory = "/usr/share/fonts/truetype/dejavu";
    static constexpr const char* RegularFile = "DejaVuSans.ttf";
    static constexpr const char* BoldFile = "DejaVuSans-Bold.ttf";
    // The other families, from Debian's font packages; the extended family has no bold face.
    static constexpr const char* ExtendedRegularPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    static constexpr const char* ThaiRegularPath = "/usr/share/fonts/truetype/tlwg/Loma.ttf";
    static constexpr const char* ThaiBoldPath = "/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf";

    // The regular family comes from `directory`.
    explicit FontSet(std::string directory = DefaultDirectory);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Null when no font could be loaded; that is logged once, and text is then not drawn. A missing
    // or damaged face falls back to the other face of its family, and a family whose files are all
    // missing or damaged to the regular family.
    TTF_Font* Get(int pixelSize, bool bold, FontFamily family = FontFamily::Regular);

    // The files a family is read from: regular face, then bold ("" when it has none).
    std::pair<std::string, std::string> FilesOf(FontFamily family) const;

    // The characters of the UTF-8 `text` that the family's regular face has no glyph for, each once,
    // in the order they first come; line breaks are not drawn and never missing. All of them when no
    // font could be loaded.
    std::u32string MissingGlyphs(std::string_view text, FontFamily family);
    // The width in pixels of the widest line of the UTF-8 `text` at that size; 0 when no font could
    // be loaded.
    int LineWidth(std::string_view text, int pixelSize, bool bold, FontFamily family);

private:
    struct Face {
        std::string bytes;  // the whole file; fonts opened from it read it for as long as they live
        bool Present() const { return !bytes.empty(); }
    };
    struct Family {
        bool loaded = false;
        Face regular, bold;
    };
    static constexpr std::size_t FamilyCount = 3;

    // The family's faces, read on first use; the regular family's when its own are missing.
    const Family& Load(FontFamily family);

    std::string directory_;
    bool ttfStarted_ = false;
    bool ttfFailed_ = false;
    std::array<Family, FamilyCount> families_;
    std::map<std::pair<int, const void*>, TTF_Font*> fonts_;
};

} // namespace engine
