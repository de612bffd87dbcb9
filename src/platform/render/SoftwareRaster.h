#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Color;
struct SDL_FPoint;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {

// One row's run of a stamp's pixels, x0..x1-1 on row dy, relative to the pixel the stamp is laid at.
struct StampSpan {
    int16_t dy, x0, x1;
};

// Draws rectangles, triangles and images straight into a 32-bit surface whose pixels read
// 0xAARRGGBB or 0x00RRGGBB (SDL's ARGB8888 and RGB888), in place and without allocating.
// SDL's own software renderer makes a temporary surface for every blended triangle and divides
// per pixel to interpolate vertex colours; a frame of a few thousand small stars spent most of its
// time there.
//
// A pixel belongs to a shape when its centre does; a centre exactly on an edge goes to the shape
// left of the edge or above it (as the rectangles of Painter round), so triangles sharing an edge
// neither overlap nor leave a gap, and a blended mesh shows no seams. Colours are interpolated linearly across each triangle. A
// colour with alpha below 255 is laid over what is there: out = src * a + dst * (1 - a), each
// channel rounded; full alpha replaces the pixel.
class SoftwareRaster {
public:
    // Whether `surface` has one of the two formats above.
    static bool Accepts(const SDL_Surface* surface);
    // Starts drawing into `surface`, clipped to the whole of it. False (and nothing drawn until
    // the next Begin) when Accepts says no.
    bool Begin(SDL_Surface* surface);
    // Ends drawing; the surface may then be read or shown.
    void End();
    // Limits drawing to `clip` within the surface; null lifts the limit.
    void SetClip(const SDL_Rect* clip);
    // Limits all drawing, whatever the clip, to rows `from`..`to`-1 until the next Begin. Each
    // row is worked out on its own, so what lands on these rows is the same as without the limit.
    void SetRows(int from, int to);

    void Fill(const SDL_Rect& rect, const SDL_Color& color);
    // Triangles given by `indexCount` indices (three per triangle) into `vertices`; texture
    // coordinates are ignored. Indices must be below `vertexCount`.
    void Triangles(const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    // The rectangle left..right x top..bottom (pixels) shaded from `topColor` along its top edge to
    // `bottomColor` along its bottom edge: the same pixels as Triangles gives its corners clockwise
    // from the top left with the indices 0 1 2 0 2 3, but each row's colour is worked out once.
    void VerticalGradient(float left, float top, float right, float bottom, const SDL_Color& topColor,
                          const SDL_Color& bottomColor);
    // An ARGB8888 image with its top left at pixel (x, y), its alpha times `alpha` / 255.
    void Image(const SDL_Surface* image, int x, int y, uint8_t alpha);
    // The image stretched over `target`, turned `degrees` counter-clockwise on screen about the
    // pixel `pivot`, nearest pixel sampled.
    void ImageTurned(const SDL_Surface* image, const SDL_FRect& target, float degrees, const SDL_FPoint& pivot,
                     uint8_t alpha);
    // The region that the directed edges `edges` (two indices into `vertices` each, `edgeCount`
    // indices in all) wind round, in `color`: a pixel whose centre they wind round n times, either
    // way, is laid over n times (filled once when opaque), as n triangles that the edges outline
    // would lay it. Edges are the lines Triangles would use, so the pixels are the same.
    void Region(const SDL_Vertex* vertices, int vertexCount, const int* edges, int edgeCount, const SDL_Color& color);
    // The spans of a stamp laid at pixel (x, y) in one colour, each pixel once; the spans go row
    // by row from the top.
    void Stamp(const StampSpan* spans, std::size_t count, int x, int y, const SDL_Color& color);

private:
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_); }
    // An edge of a triangle from its upper end down, as far as where it runs: each row works its
    // crossing out afresh from these numbers, so the two triangles sharing an edge agree exactly.
    struct Line {
        float x, y, dx, invDy;
        Line(const SDL_Vertex& top, const SDL_Vertex& bottom);
        float X(float centreY) const { return x + dx * ((centreY - y) * invDy); }
    };
    void Triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    // The spans of one colour (red in the high byte, alpha in the low) between two edges on rows
    // from..to-1. Spans of one colour within one Triangles call wait, one a row, so that the spans
    // of a strip's or a fan's thin triangles along a row are filled as one; anything else drawn on
    // a row paints what waits there first.
    void HoldRows(int from, int to, const Line& left, const Line& right, uint32_t rgba);
    // Consecutive triangles of one colour that make a convex outline together, as a quad's two,
    // a fan's or a strip's do, are gathered and painted as that outline (in order with the rest).
    // Grow adds a triangle wound as the outline is along an edge of the corner added last; false
    // when it does not fit.
    bool Grow(const SDL_Vertex* vertices, int a, int b, int c);
    void PaintOutline(const SDL_Vertex* vertices);
    void FlushRow(int y);
    void FlushSpans();

    SDL_Surface* surface_ = nullptr;
    bool locked_ = false;
    uint8_t* pixels_ = nullptr;
    int pitch_ = 0;
    int width_ = 0;
    int height_ = 0;
    // The drawable area: x in [clipX0, clipX1), y in [clipY0, clipY1).
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    int rowsFrom_ = 0, rowsTo_ = 0;
    struct Held {
        int x0 = 0, x1 = 0; // empty when x0 >= x1
        uint32_t rgba = 0; // red in the high byte, alpha in the low
    };
    void ReplaceHeld(int y, const Held& next);
    void PaintHeld(int y, const Held& held);
    std::vector<Held> held_;   // one a row
    std::vector<int> heldRows_; // the rows holding a span
    // A Region's edge: its line, the rows it crosses and +1 or -1 as it runs down or up.
    struct RegionEdge {
        Line line;
        int from, to, winding;
    };
    struct Crossing {
        float x;
        int winding;
        int edge; // into regionEdges_
    };
    // The active edges' crossings of the row whose centre is at centreY, in order along it.
    void OrderCrossings(float centreY);
    // The region's rows from..to-1, all crossing the active edges: paint(y, x0, x1) for each span,
    // once for each time it is wound round (once when opaque).
    template <class Paint>
    void RegionBand(int from, int to, bool opaque, const Paint& paint);
    std::vector<RegionEdge> regionEdges_; // by their first row
    std::vector<int> activeEdges_;        // the edges crossing the row at hand
    std::vector<Crossing> crossings_;
    // The outline being gathered: its corners in the order they were added, each linked to its
    // neighbours round it, so that a corner goes in between two at once.
    struct Corner {
        int vertex, before, after;
    };
    static constexpr int MaxOutline = 128;
    std::array<Corner, MaxOutline> outline_{};
    int outlineSize_ = 0; // none is being gathered below 3
    int outlineLast_ = 0; // the corner added last
    uint32_t outlineRgba_ = 0;
    bool outlineClockwise_ = false; // on screen, where y grows downwards
};

} // namespace engine
