#pragma once
#include "platform/render/FontFamily.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A small shape that a mesh repeats many times (a star of the sky), about its own centre.
struct PieceShape {
    std::vector<glm::vec2> vertices;
    std::vector<uint32_t> indices; // three per triangle
    float radius = 0.0f;           // the farthest vertex from the centre
    // The shape looks the same turned by 360 / symmetry degrees (6 for a hexagon, 1 for none).
    int symmetry = 1;
};
using PieceShapeRef = std::shared_ptr<const PieceShape>;

// Triangles in an object's own coordinates (x, y; the object's z gives the depth).
struct Mesh {
    // Meshes of at least LargeTriangles triangles are painted in runs of RunTriangles, and a run
    // whose bounds land off the output is left out without projecting its vertices.
    static constexpr std::size_t LargeTriangles = 128;
    static constexpr std::size_t RunTriangles = 32;
    struct Bounds {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };

    std::vector<glm::vec2> vertices;
    std::vector<uint32_t> indices; // three per triangle
    // The bounds of each run's vertices, worked out once when the mesh is shared (Shapes::Share);
    // empty for other meshes, whose runs are bounded as they are painted.
    std::vector<Bounds> runBounds;

    // A copy of one of `shapes` among the triangles (Shapes::AppendPiece): its indices first..end-1
    // are the shape scaled by `scale`, turned `degrees` counter-clockwise and moved to `centre`.
    // When pieces cover every index in order, the painter may lay small pieces as stamps instead
    // of their triangles; otherwise they are ignored.
    struct Piece {
        uint32_t first = 0, end = 0;
        glm::vec2 centre{0.0f};
        uint32_t shape = 0; // into `shapes`
        float scale = 1.0f;
        float degrees = 0.0f;
    };
    std::vector<PieceShapeRef> shapes;
    std::vector<Piece> pieces;

    // What Shapes::Share found out about the mesh it made immutable, so that painting need not
    // read every index and piece of a large mesh again at every frame. A copy, which may then be
    // changed, starts out unchecked.
    class Checks {
    public:
        Checks() = default;
        Checks(const Checks&) {}
        Checks& operator=(const Checks&) {
            known_ = false;
            return *this;
        }
        void Set(bool wholeTriangles, bool piecesCover, bool outlined = false) {
            known_ = true;
            wholeTriangles_ = wholeTriangles;
            piecesCover_ = piecesCover;
            outlined_ = outlined;
        }
        bool Known() const { return known_; }
        // Every index is one of the vertices, three to a triangle.
        bool WholeTriangles() const { return wholeTriangles_; }
        // The pieces cover every index in order, each of a shape the mesh has, at a finite place,
        // scale and turn.
        bool PiecesCover() const { return piecesCover_; }
        // `outline` holds the mesh's outline: every triangle turns the same way, so that no
        // winding cancels another.
        bool Outlined() const { return outlined_; }

    private:
        bool known_ = false;
        bool outlined_ = false;
        bool wholeTriangles_ = false;
        bool piecesCover_ = false;
    };
    Checks checks;

    // The edges of the triangles that no other triangle runs back along, two indices each, in the
    // triangles' own turn (Shapes::Share). Winding round them counts how many triangles hold a
    // point, so the painter may fill the region they wind round instead of every triangle.
    std::vector<uint32_t> outline{};
};
using MeshRef = std::shared_ptr<const Mesh>;

// One mesh of the world, already placed: `model` maps mesh coordinates to world coordinates.
struct WorldItem {
    WorldItem() = default;
    WorldItem(const Mesh* mesh, const glm::mat4& model, const glm::vec4& color, float depth, int sortingOrder)
        : mesh(mesh), model(model), color(color), depth(depth), sortingOrder(sortingOrder) {}

    const Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};  // final colour: sprite colour times material colour
    float depth = 0.0f;     // world z of the object; larger is farther from the camera
    int sortingOrder = 0;   // among items of equal depth, higher draws later (on top)
};

// The camera as the back ends need it: a perspective view along +z, so that layers behind the
// road (greater z) move slower on screen than the road itself.
struct CameraView {
    glm::vec3 position{0.0f, 0.0f, -10.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFovDegrees = 60.0f;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// Screen-space items on the canvas, in canvas units: (0, 0) top left, y down; the canvas has a
// reference size (for example 1080 x 1920) that the back end scales to the window, letter-boxed.
struct ScreenItem {
    enum class Kind : uint8_t { Rect, RoundedRect, Circle, Text, Mesh };
    Kind kind = Kind::Rect;
    glm::vec2 position{0.0f};   // top-left corner of the rectangle (centre for Circle)
    glm::vec2 size{0.0f};       // width and height (radius in x for Circle)
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    float rotationDegrees = 0.0f; // about the rectangle's centre
    // Text
    std::string text;
    float fontSize = 32.0f;     // in canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool wrap = false;          // break lines between words to fit `size.x`
    FontFamily font = FontFamily::Regular;
    // Mesh (canvas coordinates, already placed)
    std::vector<glm::vec2> vertices;
    std::vector<uint32_t> indices;
    // Optional, one per vertex, each times `color`, blended smoothly across every triangle; a
    // list of another length is ignored.
    std::vector<glm::vec4> vertexColors;

    // A filled rectangle, rounded rectangle or circle.
    static ScreenItem Shape(Kind kind, glm::vec2 position, glm::vec2 size, glm::vec4 color, float cornerRadius = 0.0f) {
        ScreenItem item;
        item.kind = kind;
        item.position = position;
        item.size = size;
        item.color = color;
        item.cornerRadius = cornerRadius;
        return item;
    }
    // Text laid out in the rectangle at `position` of `size`.
    static ScreenItem Label(std::string text, glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
                            TextAlign align = TextAlign::Center, bool bold = false) {
        ScreenItem item;
        item.kind = Kind::Text;
        item.text = std::move(text);
        item.position = position;
        item.size = size;
        item.fontSize = fontSize;
        item.color = color;
        item.align = align;
        item.bold = bold;
        return item;
    }
};

struct DrawList {
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    CameraView camera;
    std::vector<WorldItem> world;
    glm::vec2 canvasSize{1080.0f, 1920.0f};
    std::vector<ScreenItem> screen; // drawn after the world, in order

    void Clear() {
        world.clear();
        screen.clear();
    }
};

} // namespace engine
