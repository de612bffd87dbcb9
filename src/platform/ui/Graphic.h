#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

// Something a UI element draws inside its RectTransform. `raycastTarget` elements take pointers,
// whatever their colour: a fully transparent image is an invisible touch area.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    // Appends this element's items for its rectangle (canvas units).
    virtual void Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const = 0;
    // Whether a canvas point lies on what this element shows in that rectangle.
    virtual bool Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const;
};

// A filled shape: a rectangle (rounded with cornerRadius), a circle, or a mesh in the unit square
// (0..1 in x and y, y down) stretched to the rectangle, for pictures made of shapes. The circle
// fills the largest circle centred in the rectangle; with preserveAspect the other shapes keep a
// square aspect too, centred.
class Image final : public Graphic {
public:
    enum class Shape { Rect, Circle, Mesh };
    Shape shape = Shape::Rect;
    float cornerRadius = 0.0f;
    std::vector<glm::vec2> unitVertices;
    std::vector<uint32_t> indices;
    std::vector<glm::vec4> vertexColors; // optional, one per vertex, times `color`
    bool preserveAspect = false;
    // A circle with `hollow` above 0 is a ring whose hole is that fraction of its radius.
    float hollow = 0.0f;
    // A radial fill shows a circle or ring only from the top round to `fillAmount` (0..1) of the
    // full turn, clockwise on screen or the other way, as a countdown ring empties. Other shapes
    // are not cut.
    bool radialFill = false;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    void Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const override;
    bool Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const override;

private:
    void DrawMesh(DrawList& list, glm::vec2 min, glm::vec2 size) const;
    void DrawArc(DrawList& list, glm::vec2 centre, float radius) const;
    mutable bool reportedBadMesh_ = false;
    mutable bool reportedBadColors_ = false;
};

// A text label, laid out by the back end inside its rectangle.
class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 48.0f;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    // Breaks lines between words to fit the rectangle's width; "\n" always breaks a line.
    bool wrap = false;
    FontFamily font = FontFamily::Regular;
    Text() { raycastTarget = false; }
    void Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const override;
};

} // namespace engine
