/*
 * Turns a draw list into pixels, either through an SDL renderer as it goes or, for a surface, by
 * recording commands that Replay carries out afterwards, in two bands at once where that pays.
 * PaintAll fits the canvas, fills the background, then paints the world from far to near and the
 * screen items in list order. Triangles gather in vertices_ and indices_ until Flush closes the
 * batch, so whatever is not a triangle must call Flush first to keep its place in the order.
 * Recorded commands hold places in the shared arrays, which therefore stay until Replay is done.
 */
#include "platform/render/Painter.h"

#include "platform/log/Log.h"
#include "platform/render/Rounding.h"
#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {
namespace {

// Nearer than this (in world units in front of the camera) an item counts as behind it.
constexpr float NearPlane = 0.05f;
// Projected items reaching this far off the output are dropped: the rasteriser's fixed-point
// maths is not made for such coordinates, and nothing of them would show.
constexpr float FarOffscreenPixels = 20000.0f;

// NaN fails the first test and becomes 0, and 1 or more is cut to 255, so the cast gets only
// values that fit a byte: 0.2 becomes 51.
Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(RoundHalfAway(v * 255.0f));
}

SDL_Color ToSdl(const glm::vec4& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

SDL_BlendMode BlendFor(const SDL_Color& c) {
    // Opaque shapes skip blending: the software rasteriser blends through a scratch surface.
    return c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Rotates a canvas point about `centre`; positive degrees turn counter-clockwise on screen.
glm::vec2 Rotate(glm::vec2 p, glm::vec2 centre, float cosA, float sinA) {
    // Screen y grows downwards, hence the signs: a point 1 to the right of the centre, turned by
    // 90 degrees (cos 0, sin 1), lands at (0, -1) from it, straight above.
    const glm::vec2 d = p - centre;
    return {centre.x + d.x * cosA + d.y * sinA, centre.y - d.x * sinA + d.y * cosA};
}

// Two triangles sharing the diagonal 0-2 of a quad whose corners go round in order (Shapes::Rect).
const std::vector<uint32_t> QuadIndices{0, 1, 2, 0, 2, 3};

// Below this height a surface is painted in one band: a worker's wake-up would cost more than it saves.
constexpr int TwoBandMinRows = 64;

// Pixels reaching beyond these are so far off the output that their item is better not drawn.
struct Limits {
    // The letterbox grown by FarOffscreenPixels on each side: for a box of 1280 x 720 at (0, 0),
    // low is (-20000, -20000) and high (21280, 20720).
    glm::vec2 low, high;
    explicit Limits(const Letterbox& box)
        : low(box.origin - FarOffscreenPixels), high(box.origin + box.size + FarOffscreenPixels) {}
    // NaN counts as too far.
    bool Exceeded(glm::vec2 lowest, glm::vec2 highest) const {
        return !(lowest.x >= low.x && lowest.y >= low.y && highest.x <= high.x && highest.y <= high.y);
    }
};

// Whether pixels spanning low..high miss the letterbox altogether.
bool OutsideBox(glm::vec2 low, glm::vec2 high, const Letterbox& box) {
    return high.x < box.origin.x || high.y < box.origin.y || low.x > box.origin.x + box.size.x ||
           low.y > box.origin.y + box.size.y;
}

bool Same(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// A mesh's axes may tilt out of the view plane, or differ in length or from a right angle, by
// this much of their length and still count as seen face on, each piece at one scale and turn.
constexpr float FaceOnTolerance = 1e-3f;

SDL_Rect ToRect(const Letterbox& box) {
    return {static_cast<int>(box.origin.x), static_cast<int>(box.origin.y), static_cast<int>(box.size.x),
            static_cast<int>(box.size.y)};
}

} // namespace

Painter::Painter(SDL_Renderer* renderer, std::string fontDirectory)
    : renderer_(renderer), fonts_(std::move(fontDirectory)), texts_(renderer, fonts_) {}

// A null renderer_ puts the painter in recording mode for life: the drawing methods test it to
// choose between SDL calls and commands_.
Painter::Painter(std::string fontDirectory)
    : renderer_(nullptr), fonts_(std::move(fontDirectory)), texts_(nullptr, fonts_) {}

void Painter::Paint(const DrawList& list, int outputWidth, int outputHeight) {
    if (!renderer_) {
        if (!reportedBadSurface_) Log::Error("A painter made for surfaces was given no surface: nothing is painted");
        reportedBadSurface_ = true;
        return;
    }
    PaintAll(list, glm::vec2(static_cast<float>(std::max(outputWidth, 0)), static_cast<float>(std::max(outputHeight, 0))));
}

// PaintAll only records here; the drawing is done by Replay, between raster_.Begin and
// raster_.End.
void Painter::Paint(const DrawList& list, SDL_Surface* target) {
    if (renderer_ || !raster_.Begin(target)) {
        if (!reportedBadSurface_) {
            Log::Error(renderer_ ? "A painter made for a renderer was given a surface: nothing is painted"
                                 : "Cannot paint into a surface that is not 32-bit RGB: nothing is painted");
        }
        reportedBadSurface_ = true;
        return;
    }
    // Set before PaintAll, since shape stamps are looked up by the output's size and made on a
    // scratch of that size.
    output_ = {target->w, target->h};
    PaintAll(list, glm::vec2(static_cast<float>(target->w), static_cast<float>(target->h)));
    Replay(target);
    raster_.End();
    // The placements are bare pointers to cached stamps, so they are dropped after Replay has read
    // them and before erase_if destroys any stamp.
    placements_.clear();
    stamps_.EndFrame();
    std::erase_if(shapeStampCache_, [this](const auto& entry) { return frame_ - entry->lastUsedFrame >= ShapeStampFrames; });
    ++frame_;
}

// Counts what was recorded, draws it and empties the arrays. In a split frame both bands run the
// whole command list, each raster held to its own rows by SetRows.
void Painter::Replay(SDL_Surface* target) {
    lastCounts_ = {};
    for (const Command& c : commands_) {
        if (c.kind != Command::Kind::Region) continue;
        ++lastCounts_.regions;
        lastCounts_.outlineEdges += (c.end - c.first) / 2;
    }
    lastCounts_.triangles = indices_.size() / 3;
    lastCounts_.stamps = placements_.size();
    lastCounts_.commands = commands_.size();
    const int rows = target->h;
    // A surface that must be locked is the window's own; it stays with the thread that locked it.
    const bool split = twoBands_ && rows >= TwoBandMinRows && !SDL_MUSTLOCK(target) && lowerRaster_.Begin(target);
    if (split) {
        // Made at the first split frame and kept. Its job reads commands_ and the other arrays
        // from another thread, so nothing may change them between Offer and TakeOrWait.
        if (!worker_) worker_ = std::make_unique<BandWorker>([this] { ReplayOn(lowerRaster_); });
        const int middle = rows / 2;
        lowerRaster_.SetRows(middle, rows);
        raster_.SetRows(0, middle);
        worker_->Offer();
        ReplayOn(raster_);
        // True leaves the lower band to this thread, which paints it now; either way both bands
        // are finished before the raster ends and the arrays are cleared.
        if (worker_->TakeOrWait()) ReplayOn(lowerRaster_);
        lowerRaster_.End();
    } else {
        ReplayOn(raster_);
    }
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    edges_.clear();
    // Must go back to 0 along with indices_: left at the old count, Flush would see nothing new in
    // the next frame's first triangles and not record them.
    recordedIndices_ = 0;
}

// Runs on two threads at once in a split frame, so it only reads the painter's arrays and writes
// through its own raster.
void Painter::ReplayOn(SoftwareRaster& raster) const {
    for (const Command& c : commands_) {
        switch (c.kind) {
        case Command::Kind::Fill: raster.Fill(c.rect, c.color); break;
        case Command::Kind::Triangles:
            raster.Triangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data() + c.first,
                             static_cast<int>(c.end - c.first));
            break;
        case Command::Kind::Image:
            raster.Image(c.image, static_cast<int>(c.target.x), static_cast<int>(c.target.y), c.alpha);
            break;
        case Command::Kind::ImageTurned: raster.ImageTurned(c.image, c.target, c.degrees, c.pivot, c.alpha); break;
        case Command::Kind::Clip: raster.SetClip(&c.rect); break;
        case Command::Kind::NoClip: raster.SetClip(nullptr); break;
        case Command::Kind::Stamps: LayStamps(raster, c); break;
        case Command::Kind::Region:
            raster.Region(vertices_.data(), static_cast<int>(vertices_.size()), edges_.data() + c.first,
                          static_cast<int>(c.end - c.first), c.color);
            break;
        case Command::Kind::Gradient:
            // A gradient's target holds two corners, left and top, then right and bottom, not a
            // width and height as an image's does.
            raster.VerticalGradient(c.target.x, c.target.y, c.target.w, c.target.h, c.color, c.bottomColor);
            break;
        }
    }
}

void Painter::LayStamps(SoftwareRaster& raster, const Command& command) const {
    for (std::size_t i = command.first; i < command.end; ++i) {
        const StampPlacement& p = placements_[i];
        raster.Stamp(p.stamp->spans.data(), p.stamp->spans.size(), p.x, p.y, command.color);
    }
}

void Painter::PaintAll(const DrawList& list, glm::vec2 output) {
    const Letterbox box = Letterbox::Fit(list.canvasSize, output);
    const SDL_Color clear = ToSdl(list.clearColor);
    SetClip(nullptr);
    const bool letterboxed = !box.FillsOutput(output);
    const SDL_Rect viewport = ToRect(box);
    const SDL_Rect whole{0, 0, static_cast<int>(output.x), static_cast<int>(output.y)};
    // The bars show the same background as the canvas, so that a window of another shape shows
    // the game's sky on either side rather than black.
    FillRect(whole, SDL_Color{clear.r, clear.g, clear.b, 255});
    if (letterboxed) SetClip(&viewport);
    if (box.size.x > 0.0f && box.size.y > 0.0f) {
        PaintWorld(list, box);
        PaintScreen(list, box);
        // Still under the viewport's clip: triangles closed after SetClip(nullptr) would be drawn
        // over the bars.
        Flush();
    }
    SetClip(nullptr);
    texts_.EndFrame();
}

void Painter::PaintWorld(const DrawList& list, const Letterbox& box) {
    order_.clear();
    for (std::size_t i = 0; i < list.world.size(); ++i) {
        const WorldItem& item = list.world[i];
        if (!item.mesh || item.mesh->indices.empty()) continue;
        // NaN compares false with everything, which would break the order std::sort relies on, so
        // such a depth counts as 0.
        order_.push_back({std::isnan(item.depth) ? 0.0f : item.depth, item.sortingOrder, static_cast<uint32_t>(i)});
    }
    // The index as last key keeps equal items in list order without stable_sort's scratch buffer.
    std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) {
        // Far before near, then the lower sortingOrder: of three items with depths 5, 2 and 5 and
        // orders 1, 0 and 0, the third is painted first, then the first, then the second.
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.index < b.index;
    });

    const CameraView& camera = list.camera;
    // A rotation of almost no length cannot be normalised without dividing by about 0; it counts
    // as not turned.
    const glm::quat rotation = glm::length(camera.rotation) > 1e-6f ? glm::normalize(camera.rotation)
                                                                    : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::mat3 toView = glm::mat3_cast(glm::conjugate(rotation));
    // Kept away from 0 and 180 degrees, where the tangent of the half angle is 0 or runs off to
    // infinity.
    const float fov = std::clamp(std::isnan(camera.verticalFovDegrees) ? 60.0f : camera.verticalFovDegrees, 1.0f, 179.0f);
    // Pixels per unit at a distance of 1: a box 720 high and 60 degrees give 360 / tan 30 = about
    // 623.5, so one unit at distance 10 spans about 62 pixels.
    const float focal = box.size.y * 0.5f / std::tan(glm::radians(fov) * 0.5f);
    const glm::vec2 centre = box.origin + box.size * 0.5f;

    for (const SortKey& key : order_) {
        const WorldItem& item = list.world[key.index];
        const Mesh& mesh = *item.mesh;
        const SDL_Color color = ToSdl(item.color);
        if (color.a == 0 || !ValidMesh(mesh)) continue;
        // Comes before start is read below, since it may flush, and a flush empties vertices_ when
        // there is a renderer.
        BeginShape(BlendFor(color));
        // Mesh points have z = 0, so two columns of the model matrix and its translation suffice.
        const Projection projection{toView * glm::vec3(item.model[0]), toView * glm::vec3(item.model[1]),
                                    toView * (glm::vec3(item.model[3]) - camera.position), centre, focal};
        if (mesh.indices.size() >= Mesh::LargeTriangles * 3) {
            PaintLargeMesh(mesh, projection, color, box);
            continue;
        }
        // Where this item's vertices begin; no index refers to them until the end, so cutting
        // vertices_ back to here undoes the item.
        const std::size_t start = vertices_.size();
        glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        bool drawable = true;
        for (const glm::vec2& v : mesh.vertices) {
            glm::vec2 pixel;
            if (!projection.ToPixel(v, pixel)) {
                drawable = false; // behind the camera, at least in part
                break;
            }
            low = glm::min(low, pixel);
            high = glm::max(high, pixel);
            AddVertex(pixel, color);
        }
        if (!drawable || OutsideBox(low, high, box) || Limits(box).Exceeded(low, high)) {
            vertices_.resize(start);
            continue;
        }
        if (mesh.vertices.size() == 4 && mesh.indices == QuadIndices) {
            const SDL_Vertex* q = vertices_.data() + start;
            auto at = [](const SDL_Vertex& v) { return glm::vec2(v.position.x, v.position.y); };
            const glm::vec2 a = at(q[0]), b = at(q[1]), c = at(q[2]), d = at(q[3]);
            // The corners were copied out above and are removed first, so a quad filled as a
            // rectangle leaves no vertices. FillIfAxisAligned says false before it flushes
            // anything, so they can go back at the same start.
            vertices_.resize(start);
            if (FillIfAxisAligned(a, b, c, d, color)) continue;
            AddVertex(a, color), AddVertex(b, color), AddVertex(c, color), AddVertex(d, color);
        }
        if (!renderer_ && mesh.checks.Known() && mesh.checks.Outlined()) {
            // The region its outline winds round, each row once, rather than triangle by triangle.
            Flush();
            Command command{};
            command.kind = Command::Kind::Region;
            command.color = color;
            command.first = edges_.size();
            // Edges name places in vertices_, not in the mesh: with start 100, the outline 0, 1,
            // 1, 2, 2, 0 becomes 100, 101, 101, 102, 102, 100, three edges.
            for (const uint32_t k : mesh.outline) edges_.push_back(static_cast<int>(start + k));
            command.end = edges_.size();
            commands_.push_back(command);
            continue;
        }
        AddTriangles(static_cast<int>(start), mesh.indices);
    }
}

// The camera looks along +z and the screen's y grows downwards, hence -p.y. With a focal of 600
// and the centre at (640, 360), the view point (1, 2, 10) lands at (700, 240). Behind the near
// plane, or with a NaN depth, pixel is left as it was.
bool Painter::Projection::ToPixel(glm::vec2 meshPoint, glm::vec2& pixel) const {
    const glm::vec3 p = axisX * meshPoint.x + axisY * meshPoint.y + offset;
    if (!(p.z > NearPlane)) return false;
    pixel = centre + glm::vec2(p.x, -p.y) * (focal / p.z);
    return true;
}

// Errs on the side of true: a run that only seems to show costs time, while a wrong false would
// leave a hole in the mesh.
bool Painter::RunMayShow(const Mesh& mesh, std::size_t first, std::size_t end, const Projection& projection,
                         const Letterbox& box) {
    const std::size_t runIndices = Mesh::RunTriangles * 3;
    // The stored boxes count only when there is one for every run, the last one perhaps short: 200
    // indices in runs of 96, say, need (200 + 95) / 96 = 3.
    const bool bounded = mesh.runBounds.size() == (mesh.indices.size() + runIndices - 1) / runIndices;
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    if (bounded) {
        low = mesh.runBounds[first / runIndices].min;
        high = mesh.runBounds[first / runIndices].max;
    } else {
        for (std::size_t i = first; i < end; ++i) {
            const glm::vec2 v = mesh.vertices[mesh.indices[i]];
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
    }
    // The run's box is flat and, with its corners in front of the camera, lands inside the
    // outline of their pixels.
    glm::vec2 pixelLow(std::numeric_limits<float>::max()), pixelHigh(std::numeric_limits<float>::lowest());
    for (const glm::vec2 corner : {low, glm::vec2(high.x, low.y), high, glm::vec2(low.x, high.y)}) {
        glm::vec2 pixel;
        // A corner behind the camera has no pixel, so the box proves nothing and the run is kept.
        if (!projection.ToPixel(corner, pixel)) return true;
        pixelLow = glm::min(pixelLow, pixel);
        pixelHigh = glm::max(pixelHigh, pixel);
    }
    return !OutsideBox(pixelLow, pixelHigh, box);
}

// Draws only the runs of a mesh that may show, unless PaintPieces can lay it as stamps. The first
// pass places vertices and the second adds triangles, so when a vertex cannot be drawn no index
// has been written yet and cutting vertices_ back is enough.
void Painter::PaintLargeMesh(const Mesh& mesh, const Projection& projection, SDL_Color color, const Letterbox& box) {
    if (PaintPieces(mesh, projection, color, box)) return;
    const Limits limits(box);
    const std::size_t start = vertices_.size();
    // For each mesh vertex its place in vertices_, or -1 while it has none, so a vertex shared by
    // several triangles is projected once.
    slots_.assign(mesh.vertices.size(), -1);
    runs_.clear();
    const std::size_t runIndices = Mesh::RunTriangles * 3;
    for (std::size_t first = 0; first < mesh.indices.size(); first += runIndices) {
        const std::size_t end = std::min(first + runIndices, mesh.indices.size());
        if (!RunMayShow(mesh, first, end, projection, box)) continue;
        runs_.push_back(first);
        for (std::size_t i = first; i < end; ++i) {
            const uint32_t k = mesh.indices[i];
            if (slots_[k] >= 0) continue;
            glm::vec2 pixel;
            // Only the runs kept above are tested, so far-off vertices in a run that misses the
            // letterbox do not stop the rest.
            if (!projection.ToPixel(mesh.vertices[k], pixel) || limits.Exceeded(pixel, pixel)) {
                vertices_.resize(start); // as for small meshes: all of it or nothing
                return;
            }
            slots_[k] = AddVertex(pixel, color);
        }
    }
    for (const std::size_t first : runs_) {
        const std::size_t end = std::min(first + runIndices, mesh.indices.size());
        for (std::size_t i = first; i < end; i += 3) {
            AddTriangle(slots_[mesh.indices[i]], slots_[mesh.indices[i + 1]], slots_[mesh.indices[i + 2]]);
        }
    }
}

bool Painter::PiecesCover(const Mesh& mesh) {
    if (mesh.checks.Known() ? mesh.checks.PiecesCover() : Shapes::PiecesCover(mesh)) return true;
    if (!reportedBadPieces_) {
        reportedBadPieces_ = true;
        Log::Error("A mesh's pieces do not cover its triangles in order: it is painted as triangles");
    }
    return false;
}

// Lays a mesh's pieces as stamps. False means that nothing was recorded and the caller must paint
// triangles; true means the mesh is dealt with, even if no piece shows.
bool Painter::PaintPieces(const Mesh& mesh, const Projection& projection, SDL_Color color, const Letterbox& box) {
    if (renderer_ || mesh.pieces.empty() || !PiecesCover(mesh)) return false;
    // Seen face on, the mesh maps to the screen as a turn and a scale, only their size changing
    // with depth; at a slant each piece would be skewed, which stamps cannot show.
    const glm::vec3 axisX = projection.axisX, axisY = projection.axisY;
    // The mesh's axes as the screen sees them, y turned downwards. Face on, they have equal
    // lengths and a right angle between them, so toScreen is a turn, perhaps mirrored, times one
    // scale.
    const glm::mat2 toScreen(glm::vec2(axisX.x, -axisX.y), glm::vec2(axisY.x, -axisY.y));
    const float lengthX = glm::length(toScreen[0]), lengthY = glm::length(toScreen[1]);
    // Relative to the mesh's own scale: axes of length 2 may be off by 0.002.
    const float tolerance = FaceOnTolerance * std::max(lengthX, lengthY);
    const bool faceOn = std::fabs(axisX.z) <= tolerance && std::fabs(axisY.z) <= tolerance &&
                        std::fabs(lengthX - lengthY) <= tolerance &&
                        std::fabs(glm::dot(toScreen[0], toScreen[1])) <= tolerance * lengthX && lengthX > 0.0f;
    if (!faceOn) return false;

    const StampCache::Orientation itemTurn = StampCache::OrientationOf(toScreen);
    const Limits limits(box);
    Flush(); // what came before goes under this item's stamps
    const std::size_t firstPlacement = placements_.size();
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    bool slotsReady = false;
    const std::size_t runIndices = Mesh::RunTriangles * 3;
    // p only moves forward, which needs the pieces in index order, as PiecesCover made sure. Take
    // runs of 60 indices and pieces 0-30, 30-90 and 90-120: the first run lays the first two, the
    // second starts at the third. Were the first run culled, the second would skip piece 0-30,
    // which ends before 60, and lay 30-90 itself.
    std::size_t p = 0;
    for (std::size_t first = 0; first < mesh.indices.size(); first += runIndices) {
        const std::size_t end = std::min(first + runIndices, mesh.indices.size());
        while (p < mesh.pieces.size() && mesh.pieces[p].end <= first) ++p;
        if (!RunMayShow(mesh, first, end, projection, box)) continue;
        // Every piece with triangles in this run, each once: one reaching into the next run is done here.
        for (; p < mesh.pieces.size() && mesh.pieces[p].first < end; ++p) {
            const Mesh::Piece& piece = mesh.pieces[p];
            const glm::vec3 at = axisX * piece.centre.x + axisY * piece.centre.y + projection.offset;
            if (!(at.z > NearPlane)) continue;
            const float perUnit = projection.focal / at.z;
            const glm::vec2 pixel = projection.centre + glm::vec2(at.x, -at.y) * perUnit;
            const PieceShapeRef& shape = mesh.shapes[piece.shape];
            // The piece's radius in pixels: a focal of 600 at depth 10 gives 60 pixels a unit, and
            // with scale 0.5, axes of length 1 and a shape radius of 1 the reach is 30.
            const float reach = perUnit * piece.scale * lengthX * shape->radius;
            if (!(reach >= 0.0f) || OutsideBox(pixel - reach, pixel + reach, box) ||
                limits.Exceeded(pixel - reach, pixel + reach)) {
                continue;
            }
            StampCache::Orientation turn = itemTurn;
            // A mirrored view turns the piece's own turn the other way round.
            if (piece.degrees != 0.0f) turn.radians += glm::radians(itemTurn.mirrored ? -piece.degrees : piece.degrees);
            if (const StampCache::Stamp* stamp = stamps_.Get(shape, reach, turn)) {
                if (stamp->spans.empty()) continue;
                const StampPlacement placement{stamp, static_cast<int>(RoundHalfAway(pixel.x)),
                                               static_cast<int>(RoundHalfAway(pixel.y))};
                top = std::min(top, placement.y + stamp->top);
                bottom = std::max(bottom, placement.y + stamp->bottom);
                placements_.push_back(placement);
                continue;
            }
            // Too large for a stamp: its own triangles, after this item's stamps, which is the same
            // as before them since they share one colour.
            if (!slotsReady) slots_.assign(mesh.vertices.size(), -1);
            // slots_ is filled with -1 once for the item, and only when some piece needs
            // triangles; later pieces reuse the vertices already placed.
            slotsReady = true;
            const std::size_t start = vertices_.size();
            bool drawable = true;
            for (uint32_t i = piece.first; i < piece.end && drawable; ++i) {
                const uint32_t k = mesh.indices[i];
                glm::vec2 corner;
                if (slots_[k] >= 0) continue;
                drawable = projection.ToPixel(mesh.vertices[k], corner) && !limits.Exceeded(corner, corner);
                if (drawable) slots_[k] = AddVertex(corner, color);
            }
            if (!drawable) {
                // Slots set for this piece would point past the cut, so all of its slots are
                // cleared; a vertex shared with an earlier piece is simply added again when next
                // needed.
                for (uint32_t i = piece.first; i < piece.end; ++i) slots_[mesh.indices[i]] = -1;
                vertices_.resize(start);
                continue;
            }
            for (uint32_t i = piece.first; i < piece.end; i += 3) {
                AddTriangle(slots_[mesh.indices[i]], slots_[mesh.indices[i + 1]], slots_[mesh.indices[i + 2]]);
            }
        }
    }
    if (placements_.size() > firstPlacement) {
        Command command{};
        command.kind = Command::Kind::Stamps;
        command.color = color;
        command.first = firstPlacement;
        command.end = placements_.size();
        command.y0 = top;
        command.y1 = bottom;
        commands_.push_back(command);
    }
    return true;
}

// Lays a shape from its stamp, made at first use. False means nothing was laid and the caller must
// draw the shape itself; true with no command recorded means the shape covers no pixel. The key is
// the geometry and the output, not the colour, so a shape that fades keeps its stamp. Rotation is
// not in it either: rounded rectangles come here only when upright, and circles are not turned.
template <class Emit>
bool Painter::PaintShapeStamp(const ScreenItem& item, const Letterbox& box, glm::vec2 low, glm::vec2 high,
                              SDL_Color color, Emit&& emit) {
    if (renderer_ || !shapeStamps_) return false;
    if (!(std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) && std::isfinite(high.y))) return false;
    ShapeStamp* found = nullptr;
    for (const auto& entry : shapeStampCache_) {
        if (entry->kind == item.kind && entry->position == item.position && entry->size == item.size &&
            entry->cornerRadius == item.cornerRadius &&
            entry->origin == box.origin && entry->boxSize == box.size && entry->scale == box.scale && entry->output == output_) {
            found = entry.get();
            break;
        }
    }
    if (!found) {
        // With the cache full a new shape is drawn the ordinary way until Paint has let go of
        // stamps no longer used.
        if (shapeStampCache_.size() >= MaxShapeStamps) return false;
        shapeStampCache_.push_back(MakeShapeStamp(item, box, low, high, emit));
        // The cache holds pointers to its stamps, so this address and those in placements_ stay
        // good while the vector grows.
        found = shapeStampCache_.back().get();
    }
    // Set even for an unusable stamp, so that the failed attempt stays cached and is not repeated
    // at each frame.
    found->lastUsedFrame = frame_;
    if (!found->usable) return false;
    if (found->stamp.spans.empty()) return true;
    Flush(); // keeps the list's order
    Command command{};
    command.kind = Command::Kind::Stamps;
    command.color = color;
    command.first = placements_.size();
    // Placed at (0, 0) because the spans already hold the output's own coordinates.
    placements_.push_back({&found->stamp, 0, 0});
    command.end = placements_.size();
    command.y0 = found->stamp.top;
    command.y1 = found->stamp.bottom;
    commands_.push_back(command);
    return true;
}

// Makes the stamp by drawing the shape through the ordinary commands on the scratch and reading
// its rows back as spans. Whatever cannot be held that way leaves usable false, and the caller
// keeps that answer in the cache.
template <class Emit>
std::unique_ptr<Painter::ShapeStamp> Painter::MakeShapeStamp(const ScreenItem& item, const Letterbox& box,
                                                             glm::vec2 lowPixel, glm::vec2 highPixel, Emit& emit) {
    auto made = std::make_unique<ShapeStamp>();
    made->kind = item.kind;
    made->position = item.position;
    made->size = item.size;
    made->cornerRadius = item.cornerRadius;
    made->origin = box.origin;
    made->boxSize = box.size;
    made->scale = box.scale;
    made->output = output_;
    // The shape's own drawing in white at half alpha on black, on a scratch the output's size (its
    // pixels found by the same sums): each pixel it covers once comes out 128, one covered twice
    // lighter, and then the shape is painted as its drawing, since a stamp lays each pixel once.
    const glm::vec2 low = glm::floor(lowPixel) - 2.0f, high = glm::ceil(highPixel) + 2.0f;
    // Two spare rows each way: a shape from 100.3 to 140.6 looks at rows 98 to 142, held within
    // the output.
    const int y0 = static_cast<int>(std::clamp(low.y, 0.0f, static_cast<float>(output_.y)));
    const int y1 = static_cast<int>(std::clamp(high.y, static_cast<float>(y0), static_cast<float>(output_.y)));
    const std::size_t width = static_cast<std::size_t>(output_.x);
    if (shapeScratchSize_ != output_) {
        // Left unset: only the rows a shape may reach are cleared, and only those become resident.
        shapeScratchPixels_.reset(new uint32_t[width * static_cast<std::size_t>(output_.y)]);
        shapeScratchSize_ = output_;
    }
    std::fill(shapeScratchPixels_.get() + width * static_cast<std::size_t>(y0),
              shapeScratchPixels_.get() + width * static_cast<std::size_t>(y1), 0u);
    SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormatFrom(shapeScratchPixels_.get(), output_.x, output_.y, 32,
                                                              output_.x * 4, SDL_PIXELFORMAT_RGB888);
    // Closes triangles still waiting, so they get a command below mark and are kept when the
    // commands from mark on are thrown away. Without the second Flush the shape's own triangles
    // would have no command to draw here.
    Flush();
    const std::size_t mark = commands_.size();
    emit(SDL_Color{255, 255, 255, 128});
    Flush();
    bool usable = scratch && shapeRaster_.Begin(scratch);
    if (usable) {
        const SDL_Rect viewport = ToRect(box);
        if (!box.FillsOutput(glm::vec2(output_))) shapeRaster_.SetClip(&viewport);
        for (std::size_t i = mark; i < commands_.size() && usable; ++i) {
            const Command& c = commands_[i];
            if (c.kind == Command::Kind::Fill) {
                shapeRaster_.Fill(c.rect, c.color);
            } else if (c.kind == Command::Kind::Triangles) {
                shapeRaster_.Triangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data() + c.first,
                                       static_cast<int>(c.end - c.first));
            } else {
                usable = false;
            }
        }
        shapeRaster_.End();
    }
    // The shape's commands must not reach the frame. Its vertices and indices stay in the arrays,
    // but recordedIndices_ is past them, so no later command draws them.
    commands_.resize(mark);
    if (scratch) SDL_FreeSurface(scratch);
    std::vector<StampSpan>& spans = made->stamp.spans;
    for (int y = y0; y < y1 && usable; ++y) {
        const uint32_t* row = shapeScratchPixels_.get() + width * static_cast<std::size_t>(y);
        for (int x = 0; x < output_.x && usable; ++x) {
            if (row[x] == 0) continue;
            // A run of covered pixels from 10 to 19 gives the span 10 to 20, its end not included,
            // and x goes on at 20. A value that is neither 0 nor 128 leaves a run empty, which
            // makes the stamp unusable.
            int end = x;
            while (end < output_.x && (row[end] & 0xFFFFFFu) == 0x808080u) ++end;
            if (end == x) usable = false;
            spans.push_back({static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(end)});
            x = end - 1;
        }
    }
    // Rows beyond int16 cannot be held; such an output paints its shapes as drawn.
    made->usable = usable && output_.x <= 32767 && output_.y <= 32767;
    if (!spans.empty()) {
        made->stamp.top = spans.front().dy;
        made->stamp.bottom = spans.back().dy + 1;
    }
    return made;
}

void Painter::PaintScreen(const DrawList& list, const Letterbox& box) {
    for (const ScreenItem& item : list.screen) {
        const SDL_Color color = ToSdl(item.color);
        if (color.a == 0) continue;
        if (item.kind == ScreenItem::Kind::Text) {
            PaintText(item, box);
            continue;
        }
        const float radians = glm::radians(item.rotationDegrees);
        const float cosA = std::cos(radians), sinA = std::sin(radians);
        const glm::vec2 centre = item.position + item.size * 0.5f;
        auto place = [&](glm::vec2 canvasPoint) {
            if (item.rotationDegrees != 0.0f) canvasPoint = Rotate(canvasPoint, centre, cosA, sinA);
            return box.ToPixel(canvasPoint);
        };
        switch (item.kind) {
        case ScreenItem::Kind::Rect: {
            // Written this way round so that a NaN size is refused too.
            if (!(item.size.x > 0.0f && item.size.y > 0.0f)) break;
            const glm::vec2 p = item.position, s = item.size;
            const glm::vec2 corners[4] = {place(p), place({p.x + s.x, p.y}), place(p + s), place({p.x, p.y + s.y})};
            // Takes upright rectangles and those turned by a quarter; others go on as two
            // triangles.
            if (FillIfAxisAligned(corners[0], corners[1], corners[2], corners[3], color)) break;
            BeginShape(BlendFor(color));
            const int a = AddVertex(corners[0], color);
            const int b = AddVertex(corners[1], color);
            const int c = AddVertex(corners[2], color);
            const int d = AddVertex(corners[3], color);
            AddTriangle(a, b, c);
            AddTriangle(a, c, d);
            break;
        }
        case ScreenItem::Kind::RoundedRect: {
            if (!(item.size.x > 0.0f && item.size.y > 0.0f)) break;
            // No more than half the shorter side: a size of 100 x 40 with a radius of 30 gets 20,
            // so opposite corners meet but do not overlap.
            const float r = std::clamp(item.cornerRadius, 0.0f, std::min(item.size.x, item.size.y) * 0.5f);
            // Steps per corner, more for a larger arc on screen: 8 pixels give 4 + 2 = 6, and from
            // 28 pixels on it stays at 16.
            const int segments = std::clamp(static_cast<int>(r * box.scale * 0.5f) + 2, 2, 16);
            const glm::vec2 p = item.position, s = item.size;
            // Corner centres clockwise on screen from the top right; y grows downwards.
            const glm::vec2 corners[4] = {{p.x + s.x - r, p.y + r}, {p.x + s.x - r, p.y + s.y - r},
                                          {p.x + r, p.y + s.y - r}, {p.x + r, p.y + r}};
            auto arcPoint = [&](int corner, int i) {
                // Corner 0 runs from -90 to 0 degrees, from the top to the right as y grows
                // downwards, and corner 1 goes on from 0 to 90, so the end of each arc faces the
                // start of the next and the points go round in order.
                const float angle = std::numbers::pi_v<float> * 0.5f *
                                    (static_cast<float>(corner - 1) + static_cast<float>(i) / static_cast<float>(segments));
                return corners[corner] + r * glm::vec2(std::cos(angle), std::sin(angle));
            };
            if (item.rotationDegrees == 0.0f) {
                // Upright: three rectangles and a quarter disc in each corner.
                auto upright = [&](SDL_Color ink) {
                    auto fill = [&](glm::vec2 from, glm::vec2 to) {
                        if (to.x - from.x <= 0.0f || to.y - from.y <= 0.0f) return;
                        const glm::vec2 a = box.ToPixel(from), c = box.ToPixel(to);
                        FillIfAxisAligned(a, {c.x, a.y}, c, {a.x, c.y}, ink);
                    };
                    // For 100 x 40 with radius 10: a column from x 10 to 90 at full height, then
                    // the sides from y 10 to 30. Shared edges come from the same sums and so round
                    // to the same pixel, which leaves no gap or doubled column in a translucent
                    // shape.
                    fill({p.x + r, p.y}, {p.x + s.x - r, p.y + s.y});
                    fill({p.x, p.y + r}, {p.x + r, p.y + s.y - r});
                    fill({p.x + s.x - r, p.y + r}, {p.x + s.x, p.y + s.y - r});
                    if (r * box.scale < 0.5f) return;
                    BeginShape(BlendFor(ink));
                    for (int corner = 0; corner < 4; ++corner) {
                        const int middle = AddVertex(box.ToPixel(corners[corner]), ink);
                        for (int i = 0; i <= segments; ++i) AddVertex(box.ToPixel(arcPoint(corner, i)), ink);
                        for (int i = 0; i < segments; ++i) AddTriangle(middle, middle + 1 + i, middle + 2 + i);
                    }
                };
                if (!PaintShapeStamp(item, box, box.ToPixel(p), box.ToPixel(p + s), color, upright)) upright(color);
                break;
            }
            BeginShape(BlendFor(color));
            const int first = static_cast<int>(vertices_.size());
            for (int corner = 0; corner < 4; ++corner) {
                for (int i = 0; i <= segments; ++i) AddVertex(place(arcPoint(corner, i)), color);
            }
            AddConvex(first, static_cast<int>(vertices_.size()) - first);
            break;
        }
        case ScreenItem::Kind::Circle: {
            // For a circle size.x is the radius and position the centre.
            const float r = item.size.x;
            if (!(r > 0.0f)) break;
            // A radius of 50 pixels gives 58 sides; the clamp keeps it from 12 to 96.
            const int segments = std::clamp(static_cast<int>(r * box.scale) + 8, 12, 96);
            auto disc = [&](SDL_Color ink) {
                BeginShape(BlendFor(ink));
                const int first = static_cast<int>(vertices_.size());
                for (int i = 0; i < segments; ++i) {
                    // From the top, so the strip's triangles lie across the disc.
                    const float angle = std::numbers::pi_v<float> * (2.0f * static_cast<float>(i) / static_cast<float>(segments) - 0.5f);
                    AddVertex(box.ToPixel(item.position + r * glm::vec2(std::cos(angle), std::sin(angle))), ink);
                }
                AddConvex(first, segments);
            };
            if (!PaintShapeStamp(item, box, box.ToPixel(item.position - r), box.ToPixel(item.position + r), color, disc)) {
                disc(color);
            }
            break;
        }
        case ScreenItem::Kind::Mesh: {
            if (item.indices.empty() || !ValidMesh(item.vertices, item.indices)) break;
            if (PaintVerticalGradient(item, box)) break;
            // Vertex colours count only when there is one for every vertex.
            const bool shaded = item.vertexColors.size() == item.vertices.size();
            bool translucent = color.a != 255;
            if (shaded) {
                // With vertex colours each vertex decides, the item's alpha already being
                // multiplied in; a single one below 255 makes the whole mesh blend.
                translucent = false;
                for (const glm::vec4& c : item.vertexColors) translucent = translucent || ToSdl(item.color * c).a != 255;
            }
            BeginShape(translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            const int base = static_cast<int>(vertices_.size());
            for (std::size_t i = 0; i < item.vertices.size(); ++i) {
                AddVertex(box.ToPixel(item.vertices[i]), shaded ? ToSdl(item.color * item.vertexColors[i]) : color);
            }
            AddTriangles(base, item.indices);
            break;
        }
        case ScreenItem::Kind::Text: break;
        }
    }
}

void Painter::PaintText(const ScreenItem& item, const Letterbox& box) {
    const SDL_Color c = ToSdl(item.color);
    // Red in the top byte, alpha in the lowest: (255, 128, 0, 255) is 0xFF8000FF.
    const uint32_t rgba = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
    const float size = item.fontSize * box.scale;
    if (!(size >= 1.0f) || item.text.empty()) return;
    const int pixelSize = static_cast<int>(std::lround(std::min(size, 1024.0f)));
    const glm::vec2 extent = item.size * box.scale;
    const float wrapPixels = extent.x > 1.0f ? std::min(extent.x, 8192.0f) : 1.0f; // NaN too
    // 0 stands for no wrapping, so a wrapped text asks for at least 1, however narrow its box.
    const int wrapWidth = item.wrap ? static_cast<int>(std::lround(wrapPixels)) : 0;
    const TextCache::Entry* entry =
        texts_.Get(item.text, pixelSize, item.bold, rgba, item.align, wrapWidth, item.font);
    if (!entry) return;
    Flush(); // the text must cover what came before it in the list
    const glm::vec2 topLeft = box.ToPixel(item.position);
    const float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    float x = topLeft.x + (extent.x - w) * 0.5f;
    if (item.align == TextAlign::Left) x = topLeft.x;
    if (item.align == TextAlign::Right) x = topLeft.x + extent.x - w;
    // Whole pixels, so that the picture of the text is copied pixel for pixel rather than blurred
    // between two.
    const SDL_FRect target{std::round(x), std::round(topLeft.y + (extent.y - h) * 0.5f), w, h};
    const SDL_FPoint centre{topLeft.x + extent.x * 0.5f, topLeft.y + extent.y * 0.5f};
    if (!renderer_) {
        Command command{};
        command.kind = item.rotationDegrees == 0.0f ? Command::Kind::Image : Command::Kind::ImageTurned;
        command.image = entry->surface;
        command.target = target;
        command.degrees = item.rotationDegrees;
        command.pivot = centre;
        command.alpha = entry->alpha;
        commands_.push_back(command);
    } else if (item.rotationDegrees == 0.0f) {
        SDL_RenderCopyF(renderer_, entry->texture, nullptr, &target);
    } else {
        // SDL takes the pivot from the target's corner and turns clockwise for positive degrees,
        // hence the subtraction and the minus sign; recorded commands keep the pivot in output
        // pixels.
        const SDL_FPoint pivot{centre.x - target.x, centre.y - target.y};
        SDL_RenderCopyExF(renderer_, entry->texture, nullptr, &target, -item.rotationDegrees, &pivot, SDL_FLIP_NONE);
    }
}

// Replaces a quad by a single gradient command when both corners of its top share a colour and so
// do both of its bottom. False leaves the quad to be drawn as triangles.
bool Painter::PaintVerticalGradient(const ScreenItem& item, const Letterbox& box) {
    if (renderer_ || item.vertices.size() != 4 || item.vertexColors.size() != 4 || item.indices != QuadIndices) return false;
    const glm::vec2 topLeft = box.ToPixel(item.vertices[0]), topRight = box.ToPixel(item.vertices[1]);
    const glm::vec2 bottomRight = box.ToPixel(item.vertices[2]), bottomLeft = box.ToPixel(item.vertices[3]);
    if (!(topLeft.y == topRight.y && bottomLeft.y == bottomRight.y && topLeft.x == bottomLeft.x &&
          topRight.x == bottomRight.x)) {
        return false;
    }
    const SDL_Color top = ToSdl(item.color * item.vertexColors[0]), bottom = ToSdl(item.color * item.vertexColors[3]);
    const SDL_Color topRightColor = ToSdl(item.color * item.vertexColors[1]);
    const SDL_Color bottomRightColor = ToSdl(item.color * item.vertexColors[2]);
    auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (!same(top, topRightColor) || !same(bottom, bottomRightColor)) return false;
    Flush(); // keeps the list's order
    Command command{};
    command.kind = Command::Kind::Gradient;
    command.target = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    command.color = top;
    command.bottomColor = bottom;
    commands_.push_back(command);
    return true;
}

// A batch has one blend mode: opaque shapes one after another share it, and the first translucent
// one closes it. With a renderer recordedIndices_ stays 0, so the test asks whether any index is
// waiting.
void Painter::BeginShape(SDL_BlendMode blend) {
    if (blend != batchBlend_ && indices_.size() > recordedIndices_) Flush();
    batchBlend_ = blend;
}

// The index returned holds until the arrays are emptied: by the next Flush with a renderer, by
// Replay without.
int Painter::AddVertex(glm::vec2 pixel, SDL_Color color) {
    vertices_.push_back({{pixel.x, pixel.y}, color, {0.0f, 0.0f}});
    return static_cast<int>(vertices_.size()) - 1;
}

void Painter::AddTriangle(int a, int b, int c) {
    if (!renderer_) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
        return;
    }
    // SDL's software path takes two consecutive triangles with two shared corners for a rectangle
    // and mis-draws some strips that way; a degenerate triangle between them keeps them apart.
    const int shared = (a == lastTriangle_[0] || a == lastTriangle_[1] || a == lastTriangle_[2]) +
                       (b == lastTriangle_[0] || b == lastTriangle_[1] || b == lastTriangle_[2]) +
                       (c == lastTriangle_[0] || c == lastTriangle_[1] || c == lastTriangle_[2]);
    // After (0, 1, 2) the triangle (0, 2, 3) shares 0 and 2, so (s, s, s) goes in between, s being
    // the separator.
    if (shared >= 2) {
        if (separator_ < 0) separator_ = AddVertex({-1.0f, -1.0f}, SDL_Color{0, 0, 0, 0});
        indices_.insert(indices_.end(), {separator_, separator_, separator_});
    }
    indices_.insert(indices_.end(), {a, b, c});
    lastTriangle_[0] = a;
    lastTriangle_[1] = b;
    lastTriangle_[2] = c;
}

// Reads three at a time without a check, so callers must have passed the indices through
// ValidMesh.
void Painter::AddTriangles(int base, const std::vector<uint32_t>& indices) {
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        AddTriangle(base + static_cast<int>(indices[i]), base + static_cast<int>(indices[i + 1]),
                    base + static_cast<int>(indices[i + 2]));
    }
}

void Painter::AddConvex(int first, int count) {
    scratchIndices_.clear();
    Shapes::AppendConvexStrip(first, count, scratchIndices_);
    for (std::size_t i = 0; i < scratchIndices_.size(); i += 3) {
        AddTriangle(scratchIndices_[i], scratchIndices_[i + 1], scratchIndices_[i + 2]);
    }
}

// Corners must go round in order, so a and c are opposite. True means the quad is dealt with,
// false that the caller must draw it, and nothing has been changed.
bool Painter::FillIfAxisAligned(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, SDL_Color color) {
    const bool rowsFirst = Same(a.y, b.y) && Same(b.x, c.x) && Same(c.y, d.y) && Same(d.x, a.x);
    const bool columnsFirst = Same(a.x, b.x) && Same(b.y, c.y) && Same(c.x, d.x) && Same(d.y, a.y);
    if (!rowsFirst && !columnsFirst) return false;
    // Rounded as the rasteriser decides coverage: a pixel is in when its centre is.
    const glm::vec2 low = glm::round(glm::min(a, c)), high = glm::round(glm::max(a, c));
    // From 10.6 to 11.4 both sides round to 11: no pixel centre is inside, and true keeps the
    // caller from trying triangles.
    if (high.x <= low.x || high.y <= low.y) return true;
    Flush(); // keeps the list's order
    FillRect({static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x - low.x),
              static_cast<int>(high.y - low.y)},
             color);
    return true;
}

// Does not flush by itself, so a caller with triangles waiting must do so first.
void Painter::FillRect(const SDL_Rect& rect, SDL_Color color) {
    if (!renderer_) {
        Command command{};
        command.kind = Command::Kind::Fill;
        command.rect = rect;
        command.color = color;
        commands_.push_back(command);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, BlendFor(color));
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &rect);
}

void Painter::SetClip(const SDL_Rect* clip) {
    if (renderer_) {
        SDL_RenderSetClipRect(renderer_, clip);
    } else {
        Command command{};
        command.kind = clip ? Command::Kind::Clip : Command::Kind::NoClip;
        // Copied, since the caller's rectangle is gone by the time the command is replayed.
        if (clip) command.rect = *clip;
        commands_.push_back(command);
    }
}

// Closes the batch: a renderer draws it now, and a recording gets a command for the indices added
// since the last one. Calling it with nothing waiting records and draws nothing.
void Painter::Flush() {
    if (!renderer_) {
        // The vertices stay until the frame is carried out; the indices so far become one command.
        if (indices_.size() > recordedIndices_) {
            Command command{};
            command.kind = Command::Kind::Triangles;
            command.first = recordedIndices_;
            command.end = indices_.size();
            commands_.push_back(command);
            recordedIndices_ = indices_.size();
        }
        return;
    }
    if (!indices_.empty()) {
        SDL_SetRenderDrawBlendMode(renderer_, batchBlend_);
        if (SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size())) != 0 &&
            !reportedBadMesh_) {
            reportedBadMesh_ = true;
            Log::Error(std::string("Triangles could not be drawn: ") + SDL_GetError());
        }
    }
    vertices_.clear();
    indices_.clear();
    // Indices start again from 0 in the emptied arrays; old values here would match new vertices
    // that have nothing to do with them, and a kept separator_ would name some other vertex.
    lastTriangle_[0] = lastTriangle_[1] = lastTriangle_[2] = -1;
    separator_ = -1;
}

bool Painter::ValidMesh(const Mesh& mesh) {
    if (!mesh.checks.Known()) return ValidMesh(mesh.vertices, mesh.indices);
    if (!mesh.checks.WholeTriangles()) ReportBadMesh();
    return mesh.checks.WholeTriangles();
}

void Painter::ReportBadMesh() {
    if (reportedBadMesh_) return;
    reportedBadMesh_ = true;
    Log::Error("A mesh whose indices do not make whole triangles of its vertices is not drawn");
}

bool Painter::ValidMesh(const std::vector<glm::vec2>& vertices, const std::vector<uint32_t>& indices) {
    // A loop the compiler can vectorise: a mesh that was not shared has every index checked at every frame.
    uint32_t outside = 0;
    // Up to this size the cast is exact; beyond it no 32-bit index could be out of range, so there
    // is nothing to check.
    if (vertices.size() <= std::numeric_limits<uint32_t>::max()) {
        const auto count = static_cast<uint32_t>(vertices.size());
        for (const uint32_t index : indices) outside |= index >= count ? 1u : 0u;
    }
    // Four vertices and the index 4 are refused, and so are 5 indices; no indices at all pass.
    const bool valid = indices.size() % 3 == 0 && outside == 0;
    if (!valid) ReportBadMesh();
    return valid;
}

} // namespace engine
