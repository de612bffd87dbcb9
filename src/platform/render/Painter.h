#pragma once
#include "platform/render/BandWorker.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontSet.h"
#include "platform/render/Letterbox.h"
#include "platform/render/PaintCounts.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/render/StampCache.h"
#include "platform/render/TextCache.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Paints a draw list: the clear colour over the whole output, the bars beside a letter-boxed canvas
// too, the world in perspective from far to near, then the screen items in order. Either on an SDL
// renderer, with triangles through SDL_RenderGeometry batched while the blend mode stays the same,
// or with our own SoftwareRaster straight into a surface's pixels. Quads that land axis-aligned on
// screen are filled as rectangles, which both do fastest.
class Painter {
public:
    // Paints through `renderer`, with Paint(list, width, height).
    explicit Painter(SDL_Renderer* renderer, std::string fontDirectory = FontSet::DefaultDirectory);
    // Paints into surfaces, with Paint(list, surface).
    explicit Painter(std::string fontDirectory = FontSet::DefaultDirectory);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints the whole output of `outputWidth` x `outputHeight` pixels; does not present.
    void Paint(const DrawList& list, int outputWidth, int outputHeight);
    // Paints the whole of `target`, which must be 32-bit RGB (SoftwareRaster says which);
    // anything else is reported once and left alone.
    void Paint(const DrawList& list, SDL_Surface* target);

    std::size_t CachedTextCount() const { return texts_.Size(); }
    std::size_t CachedStampCount() const { return stamps_.Size(); }
    // What the last frame painted into a surface was made of.
    const PaintCounts& LastCounts() const { return lastCounts_; }

    // Whether a surface is painted in two bands of rows at once, the lower one on a worker thread;
    // the pixels are the same either way. Off by default: a level's frame spends its time setting
    // up many small triangles, which each band does again, so two bands measured slower than one.
    void SetTwoBands(bool on) { twoBands_ = on; }
    // Whether an upright rounded rectangle or a disc painted into a surface is laid as the spans its
    // drawing was found to cover once, kept while it shows; the pixels are the same either way. On by
    // default.
    void SetShapeStamps(bool on) { shapeStamps_ = on; }
    std::size_t CachedShapeStampCount() const { return shapeStampCache_.size(); }

private:
    struct SortKey {
        float depth;
        int sortingOrder;
        uint32_t index;
    };

    // From mesh coordinates to output pixels for one world item.
    struct Projection {
        glm::vec3 axisX, axisY, offset; // the mesh's axes and origin in view space
        glm::vec2 centre;
        float focal;
        // False when the point is not in front of the camera.
        bool ToPixel(glm::vec2 meshPoint, glm::vec2& pixel) const;
    };

    void PaintAll(const DrawList& list, glm::vec2 output);
    void PaintWorld(const DrawList& list, const Letterbox& box);
    void PaintLargeMesh(const Mesh& mesh, const Projection& projection, SDL_Color color, const Letterbox& box);
    // Whether the run of indices first..end-1 may show: not when its box lands off the letterbox.
    static bool RunMayShow(const Mesh& mesh, std::size_t first, std::size_t end, const Projection& projection,
                           const Letterbox& box);
    // Paints a mesh's pieces, those small on screen as stamps; false, with nothing painted, when
    // the mesh has no pieces covering it or is seen at a slant, so that its triangles are painted.
    bool PaintPieces(const Mesh& mesh, const Projection& projection, SDL_Color color, const Letterbox& box);
    bool PiecesCover(const Mesh& mesh);
    void PaintScreen(const DrawList& list, const Letterbox& box);
    void PaintText(const ScreenItem& item, const Letterbox& box);
    // The spans an upright rounded rectangle or a disc covers, found by painting it once with `emit`
    // (which draws it in a given colour), so that later frames lay it as a stamp.
    struct ShapeStamp {
        ScreenItem::Kind kind = ScreenItem::Kind::RoundedRect;
        glm::vec2 position, size, origin, boxSize;
        float cornerRadius = 0.0f, scale = 0.0f;
        glm::ivec2 output{0, 0};
        StampCache::Stamp stamp; // at pixel (0, 0)
        bool usable = false;     // false when the drawing lays some pixel twice
        uint64_t lastUsedFrame = 0;
    };
    // Lays the item, which lies within the pixels low..high, from its stamp; false, with nothing
    // painted, when it must be drawn as shapes.
    template <class Emit>
    bool PaintShapeStamp(const ScreenItem& item, const Letterbox& box, glm::vec2 low, glm::vec2 high, SDL_Color color,
                         Emit&& emit);
    template <class Emit>
    std::unique_ptr<ShapeStamp> MakeShapeStamp(const ScreenItem& item, const Letterbox& box, glm::vec2 lowPixel,
                                                glm::vec2 highPixel, Emit& emit);
    // Paints a screen mesh that is an upright rectangle shaded from its top edge to its bottom edge
    // (the sky's gradient) a row at a time; false, with nothing painted, for any other mesh.
    bool PaintVerticalGradient(const ScreenItem& item, const Letterbox& box);

    // Starts a shape drawn with this blend mode, flushing the batch when the mode changes.
    void BeginShape(SDL_BlendMode blend);
    int AddVertex(glm::vec2 pixel, SDL_Color color);
    void AddTriangle(int a, int b, int c);
    void AddTriangles(int base, const std::vector<uint32_t>& indices); // a mesh's, its vertices from `base` on
    void AddConvex(int first, int count); // a convex outline of `count` vertices from `first` on
    // Fills the quad a-b-c-d (pixels, in order round it) as one rectangle when it is axis-aligned.
    bool FillIfAxisAligned(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, SDL_Color color);
    void FillRect(const SDL_Rect& rect, SDL_Color color);
    void SetClip(const SDL_Rect* clip);
    void Flush();

    // Into a surface, the frame's drawing is written down as it is worked out and carried out at
    // its end, on one or two rasters.
    struct Command {
        enum class Kind : uint8_t { Fill, Triangles, Image, ImageTurned, Clip, NoClip, Stamps, Region, Gradient };
        Kind kind;
        uint8_t alpha;
        SDL_Color color;
        SDL_Rect rect;            // Fill, Clip
        std::size_t first, end;   // Triangles: a range of indices_; Stamps: of placements_; Region: of edges_
        const SDL_Surface* image; // Image, ImageTurned
        SDL_FRect target;         // ImageTurned; Image at its x and y; Gradient: its left, top, right, bottom
        SDL_Color bottomColor;    // Gradient, from `color` at its top
        float degrees;
        SDL_FPoint pivot;
        int y0, y1; // Stamps: the rows its stamps touch, y0..y1-1
    };
    // A stamp of one piece, its centre on the pixel corner at x, y.
    struct StampPlacement {
        const StampCache::Stamp* stamp;
        int x, y;
    };
    void LayStamps(SoftwareRaster& raster, const Command& command) const;
    void Replay(SDL_Surface* target);
    void ReplayOn(SoftwareRaster& raster) const;

    // A shared mesh by what Shapes::Share found, as reading all of a large mesh's indices at
    // every frame is much of what a paced frame waits for memory for.
    bool ValidMesh(const Mesh& mesh);
    bool ValidMesh(const std::vector<glm::vec2>& vertices, const std::vector<uint32_t>& indices);
    void ReportBadMesh();

    SDL_Renderer* renderer_; // null when painting into surfaces
    SoftwareRaster raster_;
    SoftwareRaster lowerRaster_; // the lower band's, on the worker
    bool twoBands_ = false;
    PaintCounts lastCounts_;
    bool shapeStamps_ = true;
    static constexpr std::size_t MaxShapeStamps = 64;
    static constexpr uint64_t ShapeStampFrames = 90; // a stamp not laid for this many frames goes
    std::vector<std::unique_ptr<ShapeStamp>> shapeStampCache_;
    std::unique_ptr<uint32_t[]> shapeScratchPixels_;
    glm::ivec2 shapeScratchSize_{0, 0};
    SoftwareRaster shapeRaster_;
    glm::ivec2 output_{0, 0}; // of the surface being painted
    uint64_t frame_ = 0;
    std::vector<Command> commands_;
    std::vector<StampPlacement> placements_;
    StampCache stamps_;
    std::size_t recordedIndices_ = 0; // indices_ up to here belong to commands already
    FontSet fonts_;
    TextCache texts_;
    std::vector<SortKey> order_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> edges_; // outlines' edges into vertices_, two indices each
    std::vector<int> scratchIndices_;
    std::vector<int> slots_;          // a large mesh's vertices in the batch, -1 until needed
    std::vector<std::size_t> runs_;   // first indices of its runs on screen
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_NONE;
    int lastTriangle_[3] = {-1, -1, -1};
    int separator_ = -1; // a vertex of the batch for degenerate triangles, once needed
    bool reportedBadMesh_ = false;
    bool reportedBadPieces_ = false;
    bool reportedBadSurface_ = false;
    std::unique_ptr<BandWorker> worker_; // last, so it stops before what its job reads goes
};

} // namespace engine
