#include "platform/log/Log.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextLayout.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

constexpr int PixelSize = 24;
constexpr uint32_t White = 0xFFFFFFFFu;

uint8_t AlphaAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch);
    return static_cast<uint8_t>(row[x] >> 24);
}

class TextCacheTest : public ::testing::Test {
protected:
    FontSet fonts;
    TextCache cache{nullptr, fonts};
};

// The ink of each row of an image: its first and last column with visible coverage, {-1, -1} when none.
std::vector<std::pair<int, int>> InkOfRows(const SDL_Surface& surface) {
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < surface.h; ++y) {
        std::pair<int, int> ink{-1, -1};
        for (int x = 0; x < surface.w; ++x) {
            if (AlphaAt(surface, x, y) < 96) continue;
            if (ink.first < 0) ink.first = x;
            ink.second = x;
        }
        rows.push_back(ink);
    }
    return rows;
}

// Texts a screen shows come out in the box SDL_ttf's own wrapped text takes, broken into the same
// lines at the same heights, each placed as its alignment says (to a pixel or two: the lines are
// drawn one by one, so a line's left bearing may place it a little differently).
TEST_F(TextCacheTest, LinesAreLaidAsSdlTtfLaysWrappedText) {
    struct Case {
        const char* text;
        int wrap;
        TextAlign align;
    };
    const Case cases[] = {
        {"Tap left and right\nto change direction", 0, TextAlign::Center},
        {"Tap left and right\nto change direction", 0, TextAlign::Right},
        {"A sentence long enough to be wrapped over several lines of a panel", 220, TextAlign::Center},
        {"A sentence long enough to be wrapped over several lines of a panel", 220, TextAlign::Left},
        {"A sentence long enough to be wrapped over several lines of a panel", 220, TextAlign::Right},
        {"Short", 400, TextAlign::Left},
        {"Short", 400, TextAlign::Center},
        {"First\n\nthird line", 0, TextAlign::Left},
    };
    TTF_Font* font = fonts.Get(PixelSize, false);
    ASSERT_NE(font, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.wrap));
        const TextCache::Entry* entry = cache.Get(c.text, PixelSize, false, White, c.align, c.wrap);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->surface, nullptr);
        TTF_SetFontWrappedAlign(font, c.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : c.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* expected = TTF_RenderUTF8_Blended_Wrapped(font, c.text, SDL_Color{255, 255, 255, 255},
                                                               static_cast<Uint32>(c.wrap));
        ASSERT_NE(expected, nullptr) << TTF_GetError();
        EXPECT_EQ(entry->width, expected->w);
        EXPECT_EQ(entry->height, expected->h);
        const auto ours = InkOfRows(*entry->surface);
        const auto theirs = InkOfRows(*expected);
        for (std::size_t y = 0; y < std::min(ours.size(), theirs.size()); ++y) {
            EXPECT_EQ(ours[y].first < 0, theirs[y].first < 0) << "row " << y;
            if (ours[y].first < 0 || theirs[y].first < 0) continue;
            EXPECT_NEAR(ours[y].first, theirs[y].first, 3) << "row " << y;
            EXPECT_NEAR(ours[y].second, theirs[y].second, 3) << "row " << y;
        }
        SDL_FreeSurface(expected);
    }
}

// Texts no screen holds are laid in time linear in their length and drawn cut to the line cap,
// with a warning that quotes them short; none makes an image taller than the cap's lines.
TEST_F(TextCacheTest, HostileTextsAreCutToTheLineCap) {
    std::string words;
    for (int i = 0; i < 200000; ++i) words += "ab ";
    struct Case {
        const char* name;
        std::string text;
        int wrap;
    };
    const Case cases[] = {
        {"line breaks", std::string(100000, '\n') + "x", 0},
        {"short lines", [] {
             std::string text;
             for (int i = 0; i < 5000; ++i) text += "x\n";
             return text;
         }(),
         0},
        {"lone carriage returns", std::string(5000, '\r') + "x", 200},
        {"one long word", std::string(1000000, 'w'), 100},
        {"many short words", words, 300},
    };
    TTF_Font* font = fonts.Get(PixelSize, false);
    ASSERT_NE(font, nullptr);
    const int capHeight = std::max(TTF_FontHeight(font), TTF_FontLineSkip(font)) +
                          TTF_FontLineSkip(font) * static_cast<int>(TextLayout::MaxLines - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        const TextCache::Entry* entry = cache.Get(c.text, PixelSize, false, White, TextAlign::Center, c.wrap);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->height, capHeight);
        if (c.wrap > 0) {
            EXPECT_EQ(entry->width, c.wrap);
        }
        EXPECT_TRUE(log.ContainsPart("lines cut after its 64th"));
        EXPECT_TRUE(log.ContainsPart("(" + std::to_string(c.text.size()) + " bytes)"));
        for (const Log::Line& line : log.Lines()) EXPECT_LT(line.text.size(), 300u) << line.text.substr(0, 300);
    }
}

// A line too wide for any image is not drawn: the log says so with the text's start and length,
// never the whole text.
TEST_F(TextCacheTest, ATextThatCannotBeDrawnIsLoggedShort) {
    for (const std::string& text : {std::string(900000, 'W'), std::string(900000, 'W') + "\nsecond line"}) {
        SCOPED_TRACE(text.size());
        Log::Capture log;
        EXPECT_EQ(cache.Get(text, PixelSize, false, White, TextAlign::Center), nullptr);
        ASSERT_FALSE(log.Lines().empty());
        for (const Log::Line& line : log.Lines()) {
            EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 400);
            EXPECT_NE(line.text.find("(" + std::to_string(text.size()) + " bytes)"), std::string::npos) << line.text;
        }
    }
}

} // namespace

// Texts used on a schedule of their own each, some every frame, some now and then, one once: at
// each frame's end exactly those not used for `evictAfterFrames` frames have gone, whatever order
// they were made and used in, and the kept ones are still there to be drawn without rendering anew.
TEST_F(TextCacheTest, AFrameEndFreesExactlyTheTextsUnusedForTooLong) {
    cache.evictAfterFrames = 5;
    const std::vector<std::string> texts = {"0", "10", "BEST", "22%", "189", "Score", "x"};
    auto usedAt = [](std::size_t text, int frame) {
        if (text == 6) return frame == 3;
        return (frame * 7 + static_cast<int>(text) * 3) % static_cast<int>(text + 2) == 0;
    };
    std::vector<int> lastUse(texts.size(), -1);
    for (int frame = 0; frame < 40; ++frame) {
        for (std::size_t i = texts.size(); i-- > 0;) {
            if (!usedAt(i, frame)) continue;
            ASSERT_NE(cache.Get(texts[i], PixelSize, false, White, TextAlign::Center), nullptr);
            lastUse[i] = frame;
        }
        cache.EndFrame();
        std::size_t kept = 0;
        for (const int last : lastUse) kept += last >= 0 && frame - last < 5;
        ASSERT_EQ(cache.Size(), kept) << "after frame " << frame;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t before = cache.Size();
        cache.Get(texts[i], PixelSize, false, White, TextAlign::Center);
        EXPECT_EQ(cache.Size(), before + (39 - lastUse[i] < 5 ? 0 : 1)) << texts[i];
    }
}
