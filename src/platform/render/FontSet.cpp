#include "platform/render/FontSet.h"

#include "platform/files/CappedFile.h"
#include "platform/log/Log.h"
#include "platform/render/SdlSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {
namespace {

// Resizing the window asks for new sizes; beyond this many open fonts the unused ones go.
constexpr std::size_t MaxOpenFonts = 24;

// Room for a collection of faces (the extended family's file holds several).
constexpr std::size_t MaxFontFileBytes = 64u << 20;

// The file's bytes, or "" with `problem` set when it cannot be used: missing ("not found"), or
// refused or damaged (logged here with the reason).
std::string ReadFace(const std::string& path, std::string& problem) {
    Files::CappedRead read = Files::ReadCapped(path, MaxFontFileBytes);
    if (read.state == Files::CappedRead::State::Missing) {
        problem = "not found";
        return {};
    }
    if (read.state != Files::CappedRead::State::Good) {
        problem = "refused";
        Log::Error("Font " + path + " passed over: " + read.reason);
        return {};
    }
    // A damaged file is found out here, once, so that it is passed over as a missing one is.
    SDL_RWops* rw = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, 16) : nullptr;
    if (!font) {
        problem = "damaged";
        Log::Error("Font " + path + " passed over: it cannot be opened as a font (" + TTF_GetError() + ")");
        return {};
    }
    TTF_CloseFont(font);
    return std::move(read.bytes);
}

// The code points of UTF-8 text; a broken sequence reads as U+FFFD and one byte is passed over.
std::u32string CodePoints(std::string_view text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text fails here, so the loop below never reads past
        // it.
        bool whole = length > 0 && i + length <= text.size();
        char32_t point = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 |
            // 0x29 = 0xE9.
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(whole ? point : U'\uFFFD');
        // C3 41 gives U+FFFD and then 'A', because the byte that broke the sequence is read again
        // as a start.
        i += whole ? length : 1;
    }
    return points;
}

const char* FamilyName(FontFamily family) {
    switch (family) {
    case FontFamily::Regular: return "regular";
    case FontFamily::Extended: return "extended";
    case FontFamily::Thai: return "Thai";
    }
    return "regular";
}

} // namespace

FontSet::FontSet(std::string directory) : directory_(std::move(directory)) {}

FontSet::~FontSet() {
    // Fonts read their face's bytes in place, so they are closed before the members holding those
    // bytes are destroyed.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

std::pair<std::string, std::string> FontSet::FilesOf(FontFamily family) const {
    switch (family) {
    case FontFamily::Regular: return {directory_ + "/" + RegularFile, directory_ + "/" + BoldFile};
    case FontFamily::Extended: return {ExtendedRegularPath, ""};
    case FontFamily::Thai: return {ThaiRegularPath, ThaiBoldPath};
    }
    return {};
}

const FontSet::Family& FontSet::Load(FontFamily which) {
    const auto index = static_cast<std::size_t>(which);
    if (index >= FamilyCount) return Load(FontFamily::Regular);
    Family& family = families_[index];
    if (!family.loaded) {
        family.loaded = true;
        const auto [regularPath, boldPath] = FilesOf(which);
        std::string regularProblem, boldProblem = "not found";
        family.regular.bytes = ReadFace(regularPath, regularProblem);
        if (!boldPath.empty()) family.bold.bytes = ReadFace(boldPath, boldProblem);
        const bool hasBold = !boldPath.empty();
        const std::string problem = regularProblem == boldProblem || !hasBold ? regularProblem : "not usable";
        if (!family.regular.Present() && !family.bold.Present()) {
            if (which == FontFamily::Regular) {
                Log::Error("Fonts " + problem + " (" + regularPath + ", " + boldPath + "): text is not drawn");
            } else {
                Log::Error(std::string("Fonts of the ") + FamilyName(which) + " family " + problem + " (" + regularPath +
                           (hasBold ? ", " + boldPath : std::string()) + "): its text is drawn in the regular family");
            }
        } else if (hasBold && (!family.regular.Present() || !family.bold.Present())) {
            const bool regularLost = !family.regular.Present();
            Log::Error("Font " + (regularLost ? regularProblem : boldProblem) + ": " + (regularLost ? regularPath : boldPath) +
                       "; using the other face");
        }
    }
    if (which != FontFamily::Regular && !family.regular.Present() && !family.bold.Present()) return Load(FontFamily::Regular);
    return family;
}

TTF_Font* FontSet::Get(int pixelSize, bool bold, FontFamily familyWanted) {
    if (!ttfStarted_) {
        ttfStarted_ = true;
        if (!SdlSystem::RequireTtf()) {
            ttfFailed_ = true;
            Log::Error("Text is not drawn: SDL_ttf did not start");
        }
    }
    if (ttfFailed_) return nullptr;
    const Family& family = Load(familyWanted);
    const Face& face = bold && family.bold.Present() ? family.bold : (family.regular.Present() ? family.regular : family.bold);
    if (!face.Present()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    // The address of the bytes stands for the face: it stays put once loaded, and a family that
    // fell back to the regular one shares the fonts already opened for that.
    const auto key = std::make_pair(pixelSize, static_cast<const void*>(face.bytes.data()));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() >= MaxOpenFonts) {
        // Rendered text textures do not need their font any more, so closing every font is safe.
        for (auto& [k, font] : fonts_) TTF_CloseFont(font);
        // Remembered failures go as well, so a size that failed is tried again when next asked
        // for.
        fonts_.clear();
    }
    // The stream reads the bytes without copying them; the 1 passed below makes SDL_ttf
    // responsible for closing it.
    SDL_RWops* rw = SDL_RWFromConstMem(face.bytes.data(), static_cast<int>(face.bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        Log::Error("Font could not be opened at size " + std::to_string(pixelSize) + ": " + TTF_GetError());
    }
    // A failure is remembered too, so it is logged once and not retried every frame.
    fonts_.emplace(key, font);
    return font;
}

std::u32string FontSet::MissingGlyphs(std::string_view text, FontFamily family) {
    // Which glyphs a face has does not depend on the size, so one fixed size serves.
    TTF_Font* font = Get(32, false, family);
    std::u32string missing;
    for (const char32_t point : CodePoints(text)) {
        if (point == U'\n' || point == U'\r' || missing.find(point) != std::u32string::npos) continue;
        if (!font || !TTF_GlyphIsProvided32(font, point)) missing.push_back(point);
    }
    return missing;
}

int FontSet::LineWidth(std::string_view text, int pixelSize, bool bold, FontFamily family) {
    TTF_Font* font = Get(pixelSize, bold, family);
    if (!font) return 0;
    int widest = 0;
    std::size_t start = 0;
    // "a\n" takes two passes, from 0 and from 2, the second an empty line; end + 1 is then past
    // the size and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        int width = 0, height = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &width, &height) == 0) widest = std::max(widest, width);
        start = end + 1;
    }
    return widest;
}

} // namespace engine
