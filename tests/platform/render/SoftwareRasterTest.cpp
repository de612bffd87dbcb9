#include "platform/render/SoftwareRaster.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Make(int w, int h, Uint32 format = SDL_PIXELFORMAT_RGB888) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

uint32_t& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

void FillAll(SDL_Surface* s, uint32_t value) {
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) At(s, x, y) = value;
    }
}

SDL_Vertex V(float x, float y, SDL_Color c) { return {{x, y}, c, {0.0f, 0.0f}}; }

// The triangles painted over `background` on a 36 x 26 surface, once in one call and once a call
// each, within `clip` when given: the pixels where the two differ, and those the second changed.
struct OneByOne {
    int differing = 0;
    int painted = 0;
};
OneByOne BatchedAgainstOneByOne(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                                uint32_t background, const SDL_Rect* clip) {
    Surface batched = Make(36, 26), single = Make(36, 26);
    FillAll(batched.get(), background);
    FillAll(single.get(), background);
    SoftwareRaster raster;
    OneByOne result;
    if (!raster.Begin(batched.get())) {
        ADD_FAILURE() << "the raster refused the surface";
        return result;
    }
    raster.SetClip(clip);
    raster.Triangles(vertices.data(), static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
    raster.End();
    if (!raster.Begin(single.get())) {
        ADD_FAILURE() << "the raster refused the surface";
        return result;
    }
    raster.SetClip(clip);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        raster.Triangles(vertices.data(), static_cast<int>(vertices.size()), indices.data() + i, 3);
    }
    raster.End();
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 36; ++x) {
            result.differing += At(batched.get(), x, y) != At(single.get(), x, y);
            result.painted += At(single.get(), x, y) != background;
        }
    }
    return result;
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

} // namespace

TEST(SoftwareRaster, AcceptsOnlyThirtyTwoBitRgbSurfaces) {
    EXPECT_TRUE(SoftwareRaster::Accepts(Make(4, 4, SDL_PIXELFORMAT_ARGB8888).get()));
    EXPECT_TRUE(SoftwareRaster::Accepts(Make(4, 4, SDL_PIXELFORMAT_RGB888).get()));
    EXPECT_FALSE(SoftwareRaster::Accepts(Make(4, 4, SDL_PIXELFORMAT_ABGR8888).get()));
    Surface small(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565));
    EXPECT_FALSE(SoftwareRaster::Accepts(small.get()));
    EXPECT_FALSE(SoftwareRaster::Accepts(nullptr));

    SoftwareRaster raster;
    Surface other = Make(4, 4, SDL_PIXELFORMAT_ABGR8888);
    FillAll(other.get(), 0x12345678u);
    EXPECT_FALSE(raster.Begin(other.get()));
    raster.Fill({0, 0, 4, 4}, {255, 0, 0, 255});
    EXPECT_EQ(At(other.get(), 1, 1), 0x12345678u) << "nothing drawn into a surface it refused";
}

// Every span width from one pixel up, starting at the row's left end and ending at its right end,
// on rows wide and narrower than four pixels: the four-at-a-time part, the last few pixels taken
// as four within the row, and single pixels all blend alike and touch nothing beside the span.
TEST(SoftwareRaster, BlendingRoundsEveryChannelAlikeWhateverTheSpan) {
    const uint32_t below = 0xFF204080u; // r 0x20, g 0x40, b 0x80
    const SDL_Color over{250, 10, 100, 77};
    auto expected = [](uint32_t src, uint32_t dst, uint32_t a) { return (src * a + dst * (255 - a) + 127) / 255; };
    for (int rowWidth : {12, 3}) {
        for (bool fromRight : {false, true}) {
            Surface s = Make(rowWidth, rowWidth);
            SoftwareRaster raster;
            ASSERT_TRUE(raster.Begin(s.get()));
            FillAll(s.get(), below);
            for (int width = 1; width <= rowWidth; ++width) {
                raster.Fill({fromRight ? rowWidth - width : 0, width - 1, width, 1}, over);
            }
            raster.End();
            const uint32_t laid = At(s.get(), fromRight ? rowWidth - 1 : 0, 0);
            EXPECT_NEAR(Channel(laid, 16), expected(250, 0x20, 77), 1);
            EXPECT_NEAR(Channel(laid, 8), expected(10, 0x40, 77), 1);
            EXPECT_NEAR(Channel(laid, 0), expected(100, 0x80, 77), 1);
            for (int width = 1; width <= rowWidth; ++width) {
                for (int x = 0; x < rowWidth; ++x) {
                    SCOPED_TRACE("row " + std::to_string(rowWidth) + (fromRight ? " from the right" : "") + ", width " +
                                 std::to_string(width) + ", x " + std::to_string(x));
                    const bool inSpan = fromRight ? x >= rowWidth - width : x < width;
                    EXPECT_EQ(At(s.get(), x, width - 1), inSpan ? laid : below);
                }
            }
        }
    }
}

// A translucent span over pixels that all differ, at every start and width on a row long enough
// for sixteen, eight and four pixels at a time and the last few: each pixel must be its own
// pixel blended, rounded to the nearest, and those outside the span left as they were.
TEST(SoftwareRaster, TranslucentSpansBlendEachPixelWithItsOwnBackground) {
    constexpr int width = 53;
    const SDL_Color over{250, 10, 100, 77};
    auto background = [](int x) {
        const uint32_t v = static_cast<uint32_t>(x + 1) * 2654435761u;
        return 0xFF000000u | (v >> 8);
    };
    auto blended = [&](uint32_t dst) {
        auto channel = [&](uint32_t src, int shift) {
            return ((src * over.a + Channel(dst, shift) * (255u - over.a) + 127u) / 255u) << shift;
        };
        return 0xFF000000u | channel(over.r, 16) | channel(over.g, 8) | channel(over.b, 0);
    };
    Surface s = Make(width, 1);
    SoftwareRaster raster;
    for (int from = 0; from < width; ++from) {
        for (int to = from + 1; to <= width; ++to) {
            for (int x = 0; x < width; ++x) At(s.get(), x, 0) = background(x);
            ASSERT_TRUE(raster.Begin(s.get()));
            raster.Fill({from, 0, to - from, 1}, over);
            raster.End();
            int wrong = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t expected = x >= from && x < to ? blended(background(x)) : background(x);
                wrong += At(s.get(), x, 0) != expected;
            }
            ASSERT_EQ(wrong, 0) << "span " << from << ".." << to;
        }
    }
}

// Opaque spans of every width at every start, so the overlapping last four never reach past
// the span.
TEST(SoftwareRaster, OpaqueSpansCoverExactlyTheirPixels) {
    const int rowWidth = 13;
    for (int start = 0; start < rowWidth; ++start) {
        Surface s = Make(rowWidth, rowWidth);
        FillAll(s.get(), 0u);
        SoftwareRaster raster;
        ASSERT_TRUE(raster.Begin(s.get()));
        for (int width = 1; start + width <= rowWidth; ++width) raster.Fill({start, width - 1, width, 1}, {9, 99, 199, 255});
        raster.End();
        for (int width = 1; width <= rowWidth; ++width) {
            for (int x = 0; x < rowWidth; ++x) {
                const bool inSpan = start + width <= rowWidth && x >= start && x < start + width;
                ASSERT_EQ(At(s.get(), x, width - 1), inSpan ? 0xFF0963C7u : 0u)
                    << "start " << start << ", width " << width << ", x " << x;
            }
        }
    }
}

TEST(SoftwareRaster, WildTrianglesStayInsideTheClip) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float ax, ay, bx, by, cx, cy;
        bool fillsClip;
    };
    const Case cases[] = {
        {"covers everything", -100, -100, 300, -100, -100, 300, true},
        {"huge", -1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f, true},
        {"infinite corner", 0, 0, inf, 0, 0, 8, false},
        {"not a number", 2, 2, nan, 9, 12, 12, false},
        {"flat", 0, 0, 16, 16, 8, 8, false},
        {"all left of the clip", -50, 0, 3, 8, 3.4f, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Make(16, 16);
        FillAll(s.get(), 0u);
        SoftwareRaster raster;
        ASSERT_TRUE(raster.Begin(s.get()));
        const SDL_Rect clip{4, 4, 8, 8};
        raster.SetClip(&clip);
        const SDL_Color red{255, 0, 0, 255};
        const SDL_Vertex v[3] = {V(c.ax, c.ay, red), V(c.bx, c.by, red), V(c.cx, c.cy, red)};
        const int indices[3] = {0, 1, 2};
        raster.Triangles(v, 3, indices, 3);
        raster.End();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inClip = x >= 4 && x < 12 && y >= 4 && y < 12;
                if (!inClip) {
                    ASSERT_EQ(At(s.get(), x, y), 0u) << "at " << x << ", " << y;
                } else if (c.fillsClip) {
                    ASSERT_EQ(At(s.get(), x, y), 0xFFFF0000u) << "at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(SoftwareRaster, TurnedImagesTurnCounterClockwiseAboutTheirPivot) {
    // Red on the left, blue on the right; a quarter turn counter-clockwise on screen puts the
    // right side on top.
    Surface image = Make(2, 1, SDL_PIXELFORMAT_ARGB8888);
    At(image.get(), 0, 0) = 0xFFFF0000u;
    At(image.get(), 1, 0) = 0xFF0000FFu;
    Surface s = Make(40, 40);
    FillAll(s.get(), 0u);
    SoftwareRaster raster;
    ASSERT_TRUE(raster.Begin(s.get()));
    raster.ImageTurned(image.get(), {10, 15, 20, 10}, 90.0f, {20, 20}, 255);
    raster.End();
    EXPECT_EQ(At(s.get(), 20, 12), 0xFF0000FFu) << "blue above the pivot";
    EXPECT_EQ(At(s.get(), 20, 27), 0xFFFF0000u) << "red below it";
    EXPECT_EQ(At(s.get(), 12, 20), 0u) << "the turned image is 10 wide";
    EXPECT_EQ(At(s.get(), 20, 4), 0u) << "and 20 tall";
}

// Opaque spans are held back within one call and filled together, so a batch must still paint
// exactly what its triangles paint one call at a time: later triangles over earlier ones, whether
// opaque in another colour, translucent or shaded, and strips of one colour without gaps.
TEST(SoftwareRaster, ABatchPaintsWhatItsTrianglesPaintOneByOne) {
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const SDL_Color palette[] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 128}, {250, 250, 250, 40}};
    std::vector<SDL_Vertex> vertices;
    // A strip of thin triangles across the surface in one colour, as a bend of road is drawn.
    for (int i = 0; i <= 12; ++i) {
        const float x = 2.0f + 2.5f * static_cast<float>(i);
        vertices.push_back(V(x, 3.0f + 0.3f * static_cast<float>(i), palette[0]));
        vertices.push_back(V(x + 1.0f, 20.0f - 0.2f * static_cast<float>(i), palette[0]));
    }
    std::vector<int> indices;
    for (int i = 0; i < 12; ++i) indices.insert(indices.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    // A translucent fan across it, then the same fan again: each laid over once, then twice.
    for (int pass = 0; pass < 2; ++pass) {
        const int centre = static_cast<int>(vertices.size());
        vertices.push_back(V(18.0f, 12.0f, palette[2]));
        for (int k = 0; k < 7; ++k) {
            const float angle = 0.9f * static_cast<float>(k);
            vertices.push_back(V(18.0f + 9.0f * std::cos(angle), 12.0f + 9.0f * std::sin(angle), palette[2]));
        }
        for (int k = 0; k < 6; ++k) indices.insert(indices.end(), {centre, centre + 1 + k, centre + 2 + k});
    }
    for (int t = 0; t < 60; ++t) {
        const int base = static_cast<int>(vertices.size());
        const bool shaded = t % 7 == 0;
        const SDL_Color color = palette[next(4)];
        for (int k = 0; k < 3; ++k) {
            const SDL_Color c = shaded ? palette[next(4)] : color;
            vertices.push_back(V(static_cast<float>(next(400)) / 10.0f - 2.0f, static_cast<float>(next(300)) / 10.0f - 2.0f, c));
        }
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }

    const OneByOne result = BatchedAgainstOneByOne(vertices, indices, 0xFF101010u, nullptr);
    EXPECT_EQ(result.differing, 0);
    EXPECT_GT(result.painted, 300) << "the fixture paints most of the surface";
}

// Runs of one colour that make a convex outline together (a quad's pair, a fan, a strip across a
// disc) are painted row by row as that outline; they must come out exactly as their triangles do
// one by one, and outlines that are not convex, or triangles that only look like a run, as well.
TEST(SoftwareRaster, ConvexRunsPaintWhatTheirTrianglesPaintOneByOne) {
    const SDL_Color solid{220, 140, 30, 255}, glass{40, 90, 230, 120};
    struct Fixture {
        const char* name;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    auto ring = [](float cx, float cy, float rx, float ry, int count, float from, float to, SDL_Color c) {
        std::vector<SDL_Vertex> v;
        for (int i = 0; i < count; ++i) {
            const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(count - 1);
            v.push_back(V(cx + rx * std::cos(a), cy + ry * std::sin(a), c));
        }
        return v;
    };
    std::vector<Fixture> fixtures;
    for (const SDL_Color c : {solid, glass}) {
        // A bit of road ahead: a trapezoid as two triangles on their diagonal, and its neighbour.
        fixtures.push_back({"quads", {V(10.3f, 2.2f, c), V(19.6f, 2.4f, c), V(27.9f, 21.7f, c), V(1.2f, 22.1f, c),
                                      V(19.6f, 2.4f, c), V(26.1f, 2.6f, c), V(33.4f, 21.2f, c), V(27.9f, 21.7f, c)},
                            {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}});
        // A rounded corner's fan from its centre.
        Fixture fan{"quarter disc", {V(20.0f, 20.0f, c)}, {}};
        for (const SDL_Vertex& v : ring(20.0f, 20.0f, 17.5f, 17.5f, 12, -1.5708f, 0.0f, c)) fan.vertices.push_back(v);
        for (int i = 0; i < 11; ++i) fan.indices.insert(fan.indices.end(), {0, 1 + i, 2 + i});
        fixtures.push_back(fan);
        // A disc as a zigzag across it, as Shapes::AppendConvexStrip lays one, partly off the surface.
        Fixture disc{"disc", ring(6.0f, 14.0f, 14.0f, 11.0f, 31, 0.0f, 6.0f, c), {}};
        const int n = static_cast<int>(disc.vertices.size());
        int a = 1, b = n - 1;
        disc.indices = {0, 1, n - 1};
        for (bool fromA = true; b - a > 1; fromA = !fromA) {
            if (fromA) {
                disc.indices.insert(disc.indices.end(), {a, a + 1, b});
                ++a;
            } else {
                disc.indices.insert(disc.indices.end(), {a, b - 1, b});
                --b;
            }
        }
        fixtures.push_back(disc);
        // A star's fan: neighbouring triangles share edges, but the outline turns both ways.
        Fixture star{"star", {V(18.0f, 13.0f, c)}, {}};
        for (int i = 0; i < 11; ++i) {
            const float r = i % 2 == 0 ? 12.0f : 4.5f, angle = 0.57f * static_cast<float>(i);
            star.vertices.push_back(V(18.0f + r * std::cos(angle), 13.0f + r * std::sin(angle), c));
        }
        for (int i = 0; i < 10; ++i) star.indices.insert(star.indices.end(), {0, 1 + i, 2 + i});
        fixtures.push_back(star);
        // A rectangle fanned from its middle: two corners of each triangle lie on a straight side.
        fixtures.push_back({"rectangle from its middle",
                            {V(17.0f, 12.5f, c), V(3.5f, 3.5f, c), V(17.0f, 3.5f, c), V(30.5f, 3.5f, c), V(30.5f, 21.5f, c),
                             V(3.5f, 21.5f, c)},
                            {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1}});
        // The same corners twice over under other indices, and a triangle wound the other way.
        fixtures.push_back({"copies and a reversed triangle",
                            {V(4.0f, 4.0f, c), V(30.0f, 6.0f, c), V(26.0f, 22.0f, c), V(4.0f, 4.0f, c), V(26.0f, 22.0f, c),
                             V(6.0f, 20.0f, c), V(2.0f, 1.0f, c)},
                            {0, 1, 2, 3, 4, 5, 0, 5, 6, 2, 1, 6}});
    }
    // The fan again with its corners in other colours halfway: one outline ends, another starts.
    Fixture mixed = fixtures[1];
    for (std::size_t i = 6; i < mixed.vertices.size(); ++i) mixed.vertices[i].color = glass;
    mixed.name = "fan changing colour";
    fixtures.push_back(mixed);

    const SDL_Rect clips[] = {{0, 0, 36, 26}, {5, 3, 21, 17}};
    for (const Fixture& f : fixtures) {
        for (const SDL_Rect& clip : clips) {
            SCOPED_TRACE(std::string(f.name) + (clip.x == 0 ? "" : ", clipped"));
            const OneByOne result = BatchedAgainstOneByOne(f.vertices, f.indices, 0xFF203040u, &clip);
            EXPECT_EQ(result.differing, 0);
            EXPECT_GT(result.painted, 60);
        }
    }
}

// Upright images are laid four pixels at a time; every image alpha under every kind of overall
// alpha must come out as the one-pixel path of a turned image (here not turned at all) lays it.
TEST(SoftwareRaster, UprightImagesBlendAsTheirPixelsOneByOne) {
    Surface image = Make(67, 8, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 67; ++x) {
            const uint32_t a = static_cast<uint32_t>(x * 8 + y) % 256, r = static_cast<uint32_t>(x * 37 + y * 11) % 256;
            At(image.get(), x, y) = (a << 24) | (r << 16) | ((255u - r) << 8) | static_cast<uint32_t>(y * 31);
        }
    }
    At(image.get(), 0, 0) = 0xFF000000u; // whole groups clear and opaque too
    for (int x = 4; x < 8; ++x) At(image.get(), x, 0) = 0u;
    for (const uint8_t alpha : {uint8_t{255}, uint8_t{254}, uint8_t{128}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(alpha));
        Surface laid = Make(80, 12), reference = Make(80, 12);
        for (SDL_Surface* s : {laid.get(), reference.get()}) {
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 80; ++x) At(s, x, y) = static_cast<uint32_t>(x * 0x030507 + y * 0x110d0b) & 0x00FFFFFFu;
            }
        }
        SoftwareRaster raster;
        ASSERT_TRUE(raster.Begin(laid.get()));
        const SDL_Rect clip{5, 0, 70, 12};
        raster.SetClip(&clip);
        raster.Image(image.get(), 3, 2, alpha);
        ASSERT_TRUE(raster.Begin(reference.get()));
        raster.SetClip(&clip);
        raster.ImageTurned(image.get(), {3.0f, 2.0f, 67.0f, 8.0f}, 0.0f, {36.5f, 6.0f}, alpha);
        raster.End();
        int differing = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 80; ++x) differing += At(laid.get(), x, y) != At(reference.get(), x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

// A vertical gradient is painted a row at a time; it must give the pixels its two triangles give,
// over a patterned background, whatever the clip: edges between pixels and on their centres,
// beyond the surface, a gradient fading out or in, one turning opaque, narrow and short ones, and
// those the triangles must paint themselves (one colour, upside down, NaN).
TEST(SoftwareRaster, VerticalGradientsPaintWhatTheirTwoTrianglesPaint) {
    struct Case {
        const char* name;
        float left, top, right, bottom;
        SDL_Color topColor, bottomColor;
    };
    const SDL_Color shade{0, 0, 0, 140}, clear{0, 0, 0, 0}, warm{250, 120, 20, 200}, cool{10, 90, 240, 255};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the sky's shade", 0.0f, 0.0f, 36.0f, 13.0f, shade, clear},
        {"fractional edges", 2.3f, 1.7f, 33.6f, 24.4f, shade, clear},
        {"edges on pixel centres", 2.5f, 1.5f, 30.5f, 20.5f, clear, shade},
        {"beyond the surface", -7.2f, -9.9f, 44.1f, 31.3f, warm, cool},
        {"colours both ways", 4.0f, 3.0f, 31.0f, 23.0f, cool, warm},
        {"one pixel wide", 10.2f, 2.0f, 11.1f, 22.0f, warm, shade},
        {"thinner than a row", 3.0f, 8.6f, 30.0f, 9.4f, warm, cool},
        {"one colour", 3.0f, 3.0f, 30.0f, 20.0f, warm, warm},
        {"upside down", 3.0f, 20.0f, 30.0f, 3.0f, shade, clear},
        {"right to left", 30.0f, 3.0f, 3.0f, 20.0f, shade, clear},
        {"not a number", nan, 3.0f, 30.0f, 20.0f, shade, clear},
    };
    const SDL_Rect clips[] = {{0, 0, 36, 26}, {5, 3, 21, 17}, {0, 11, 36, 2}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (const Case& c : cases) {
        for (const SDL_Rect& clip : clips) {
            SCOPED_TRACE(std::string(c.name) + ", clip " + std::to_string(clip.x) + " " + std::to_string(clip.y) + " " +
                         std::to_string(clip.w) + " " + std::to_string(clip.h));
            Surface rows = Make(36, 26), triangles = Make(36, 26);
            for (SDL_Surface* s : {rows.get(), triangles.get()}) {
                for (int y = 0; y < 26; ++y) {
                    for (int x = 0; x < 36; ++x) At(s, x, y) = 0xFF000000u | static_cast<uint32_t>((x * 7919 + y * 104729) * 2654435761u >> 8);
                }
            }
            SoftwareRaster raster;
            ASSERT_TRUE(raster.Begin(rows.get()));
            raster.SetClip(&clip);
            raster.VerticalGradient(c.left, c.top, c.right, c.bottom, c.topColor, c.bottomColor);
            raster.End();
            const SDL_Vertex corners[4] = {V(c.left, c.top, c.topColor), V(c.right, c.top, c.topColor),
                                           V(c.right, c.bottom, c.bottomColor), V(c.left, c.bottom, c.bottomColor)};
            ASSERT_TRUE(raster.Begin(triangles.get()));
            raster.SetClip(&clip);
            raster.Triangles(corners, 4, indices, 6);
            raster.End();
            int differing = 0;
            for (int y = 0; y < 26; ++y) {
                for (int x = 0; x < 36; ++x) differing += At(rows.get(), x, y) != At(triangles.get(), x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}
