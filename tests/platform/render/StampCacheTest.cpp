#include "platform/render/Shapes.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/render/StampCache.h"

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

Surface Make(int w, int h) { return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)); }

uint32_t& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

void FillAll(SDL_Surface* s, uint32_t value) {
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) At(s, x, y) = value;
    }
}

// Turned counter-clockwise by `degrees` as glm sees it (x right, y down on screen), scaled.
glm::mat2 Similar(float scale, float degrees, bool mirrored = false) {
    const float r = glm::radians(degrees);
    glm::mat2 m = scale * glm::mat2(glm::vec2(std::cos(r), std::sin(r)), glm::vec2(-std::sin(r), std::cos(r)));
    if (mirrored) m = m * glm::mat2(glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, -1.0f));
    return m;
}

// The shape's triangles under `map`, its centre on the pixel corner (x, y), as the rasteriser paints them.
void PaintTriangles(SoftwareRaster& raster, const PieceShape& shape, const glm::mat2& map, int x, int y, SDL_Color color) {
    std::vector<SDL_Vertex> vertices;
    for (const glm::vec2& v : shape.vertices) {
        const glm::vec2 at = glm::vec2(static_cast<float>(x), static_cast<float>(y)) + map * v;
        vertices.push_back({{at.x, at.y}, color, {0.0f, 0.0f}});
    }
    const std::vector<int> indices(shape.indices.begin(), shape.indices.end());
    raster.Triangles(vertices.data(), static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
}

int Differing(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) n += At(a, x, y) != At(b, x, y);
    }
    return n;
}

const PieceShapeRef Sparkle = Shapes::Piece(Shapes::Star(4, 0.25f, 1.0f), 4);
const PieceShapeRef Hexagon = Shapes::Piece(Shapes::Circle(1.0f, 6), 6);
// No symmetry at all: a turn by half a revolution shows.
const PieceShapeRef Wedge = Shapes::Piece(Shapes::Polygon({{0.0f, 1.0f}, {-0.4f, -0.6f}, {0.5f, -0.2f}}), 1);

} // namespace

// At a size and turn the cache keeps exactly (radius in eighths of a pixel, turns in its steps),
// a stamp laid anywhere covers the pixels its triangles would, for shapes with and without
// symmetry, mirrored or not, turned past their period and backwards; translucent, so a pixel laid
// twice would show.
TEST(StampCache, AStampCoversWhatItsTrianglesWould) {
    struct Case {
        const char* name;
        PieceShapeRef shape;
        float pixelRadius, degrees;
        bool mirrored;
    };
    const Case cases[] = {
        {"sparkle upright", Sparkle, 6.0f, 0.0f, false},
        {"sparkle turned one step", Sparkle, 9.5f, 5.625f, false},
        {"sparkle turned past its period", Sparkle, 12.375f, 140.625f, false},
        {"sparkle turned backwards, mirrored", Sparkle, 7.25f, -33.75f, true},
        {"hexagon turned", Hexagon, 4.0f, 60.0f / 11.0f * 3.0f, false},
        {"wedge upright", Wedge, 10.0f, 0.0f, false},
        {"wedge half a revolution", Wedge, 10.0f, 180.0f, false},
        {"wedge mirrored at a quarter", Wedge, 8.5f, 90.0f, true},
        {"tiny", Hexagon, 0.75f, 0.0f, false},
    };
    const SDL_Color color{200, 120, 40, 150};
    // One cache for all: each stamp is cut where earlier, larger ones were.
    StampCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.shape);
        const glm::mat2 map = Similar(c.pixelRadius / c.shape->radius, c.degrees, c.mirrored);
        const StampCache::Stamp* stamp = cache.Get(c.shape, map);
        ASSERT_NE(stamp, nullptr);
        for (const SDL_Point at : {SDL_Point{20, 20}, SDL_Point{17, 23}}) {
            Surface stamped = Make(40, 44), painted = Make(40, 44);
            FillAll(stamped.get(), 0x00204060u);
            FillAll(painted.get(), 0x00204060u);
            SoftwareRaster raster;
            ASSERT_TRUE(raster.Begin(stamped.get()));
            raster.Stamp(stamp->spans.data(), stamp->spans.size(), at.x, at.y, color);
            ASSERT_TRUE(raster.Begin(painted.get()));
            PaintTriangles(raster, *c.shape, map, at.x, at.y, color);
            raster.End();
            EXPECT_EQ(Differing(stamped.get(), painted.get()), 0) << "laid at " << at.x << ", " << at.y;
        }
        int rows = 0;
        for (std::size_t i = 0; i < stamp->spans.size(); ++i) {
            if (i == 0 || stamp->spans[i].dy != stamp->spans[i - 1].dy) ++rows;
        }
        EXPECT_LE(rows, stamp->bottom - stamp->top);
        if (!stamp->spans.empty()) {
            EXPECT_EQ(stamp->spans.front().dy, stamp->top);
            EXPECT_EQ(stamp->spans.back().dy + 1, stamp->bottom);
        }
    }
}

// Sizes and turns close to each other share a stamp; a shape with symmetry meets its own stamps
// again a period on; a wedge turned by half a revolution or mirrored does not.
TEST(StampCache, NearlyEqualPiecesShareAStampAndOthersDoNot) {
    StampCache cache;
    const StampCache::Stamp* upright = cache.Get(Sparkle, Similar(8.0f, 0.0f));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(cache.Get(Sparkle, Similar(8.04f, 1.0f)), upright);
    EXPECT_EQ(cache.Get(Sparkle, Similar(8.0f, 90.0f)), upright);
    EXPECT_EQ(cache.Get(Sparkle, Similar(8.0f, -270.0f)), upright);
    EXPECT_NE(cache.Get(Sparkle, Similar(8.2f, 0.0f)), upright);
    EXPECT_NE(cache.Get(Sparkle, Similar(8.0f, 45.0f)), upright);
    EXPECT_EQ(cache.Size(), 3u);

    const StampCache::Stamp* wedge = cache.Get(Wedge, Similar(8.0f, 0.0f));
    EXPECT_NE(cache.Get(Wedge, Similar(8.0f, 180.0f)), wedge);
    EXPECT_NE(cache.Get(Wedge, Similar(8.0f, 0.0f, true)), wedge);
    EXPECT_EQ(cache.Get(Wedge, Similar(8.0f, 360.0f)), wedge);
}

// Whatever it is asked, the cache is no more than twice its capacity within a frame and no more
// than its capacity after one; a stamp handed out stays as it was until the frame ends, and a
// frame that stays within the capacity keeps its stamps for the next.
TEST(StampCache, StaysBoundedOverManySizesAndTurns) {
    StampCache cache(64);
    const StampCache::Stamp* first = cache.Get(Wedge, Similar(5.0f, 0.0f));
    ASSERT_NE(first, nullptr);
    const std::vector<StampSpan> firstSpans = first->spans;
    int refused = 0;
    for (int size = 0; size < 40; ++size) {
        for (int turn = 0; turn < 64; ++turn) {
            const StampCache::Stamp* stamp = cache.Get(Wedge, Similar(2.0f + 0.125f * static_cast<float>(size), 5.625f * static_cast<float>(turn)));
            refused += stamp == nullptr;
            EXPECT_LE(cache.Size(), 2 * cache.Capacity());
        }
    }
    EXPECT_GT(refused, 0) << "a frame asking for thousands of stamps gets no more than the cache may hold";
    ASSERT_EQ(first->spans.size(), firstSpans.size()) << "a stamp handed out changed within its frame";
    for (std::size_t i = 0; i < firstSpans.size(); ++i) {
        EXPECT_EQ(first->spans[i].dy, firstSpans[i].dy);
        EXPECT_EQ(first->spans[i].x0, firstSpans[i].x0);
        EXPECT_EQ(first->spans[i].x1, firstSpans[i].x1);
    }
    cache.EndFrame();
    EXPECT_LE(cache.Size(), cache.Capacity());

    // Frames of a few stamps each keep them, and drop what earlier frames used once beyond capacity.
    for (int frame = 0; frame < 200; ++frame) {
        const StampCache::Stamp* kept = cache.Get(Hexagon, Similar(4.0f, 0.0f));
        for (int i = 0; i < 10; ++i) cache.Get(Sparkle, Similar(2.0f + 0.125f * static_cast<float>((frame * 10 + i) % 90), 0.0f));
        EXPECT_EQ(cache.Get(Hexagon, Similar(4.0f, 0.0f)), kept);
        cache.EndFrame();
        EXPECT_LE(cache.Size(), cache.Capacity());
        EXPECT_GE(cache.Size(), 11u);
    }
}

// What cannot be a stamp is refused, so the painter falls back on triangles.
TEST(StampCache, RefusesLargeShapesAndBrokenMaps) {
    StampCache cache;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(cache.Get(Hexagon, Similar(15.9f, 0.0f)), nullptr);
    EXPECT_EQ(cache.Get(Hexagon, Similar(16.0f, 0.0f)), nullptr) << "32 pixels across";
    EXPECT_EQ(cache.Get(Hexagon, Similar(nan, 0.0f)), nullptr);
    EXPECT_EQ(cache.Get(Hexagon, glm::mat2(glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, nan))), nullptr);
    EXPECT_EQ(cache.Get(nullptr, Similar(4.0f, 0.0f)), nullptr);
}

// A stamp keeps to the clip and to the rows the raster is limited to, painting there what it would
// without them; translucent spans blend as a fill of the same colour does, opaque ones replace.
TEST(StampCache, LaidStampsKeepToTheClipAndTheRows) {
    StampCache cache;
    const StampCache::Stamp* stamp = cache.Get(Hexagon, Similar(9.0f, 10.0f));
    ASSERT_NE(stamp, nullptr);
    struct Case {
        const char* name;
        bool clip;
        int rowsFrom, rowsTo;
        SDL_Color color;
    };
    const Case cases[] = {
        {"whole", false, 0, 30, {10, 200, 90, 255}},
        {"clipped", true, 0, 30, {10, 200, 90, 255}},
        {"upper rows", false, 0, 14, {10, 200, 90, 128}},
        {"lower rows, clipped", true, 15, 30, {250, 20, 90, 77}},
    };
    const SDL_Rect clipRect{13, 3, 6, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface limited = Make(30, 30), whole = Make(30, 30), filled = Make(30, 30);
        FillAll(limited.get(), 0x00336699u);
        FillAll(whole.get(), 0x00336699u);
        FillAll(filled.get(), 0x00336699u);
        SoftwareRaster raster;
        ASSERT_TRUE(raster.Begin(limited.get()));
        raster.SetRows(c.rowsFrom, c.rowsTo);
        if (c.clip) raster.SetClip(&clipRect);
        raster.Stamp(stamp->spans.data(), stamp->spans.size(), 15, 14, c.color);
        ASSERT_TRUE(raster.Begin(whole.get()));
        raster.Stamp(stamp->spans.data(), stamp->spans.size(), 15, 14, c.color);
        ASSERT_TRUE(raster.Begin(filled.get()));
        raster.Fill({0, 0, 30, 30}, c.color);
        raster.End();
        int inside = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool allowed = y >= c.rowsFrom && y < c.rowsTo &&
                                     (!c.clip || (x >= clipRect.x && x < clipRect.x + clipRect.w && y >= clipRect.y &&
                                                  y < clipRect.y + clipRect.h));
                const uint32_t expected = allowed ? At(whole.get(), x, y) : 0x00336699u;
                ASSERT_EQ(At(limited.get(), x, y), expected) << "at " << x << ", " << y;
                if (At(whole.get(), x, y) != 0x00336699u) {
                    EXPECT_EQ(At(whole.get(), x, y), At(filled.get(), x, y)) << "at " << x << ", " << y;
                    inside += allowed;
                }
            }
        }
        EXPECT_GT(inside, 0) << "part of the stamp lies where it may paint";
    }
}
