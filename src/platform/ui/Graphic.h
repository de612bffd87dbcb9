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
    void Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const override;
    bool Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const override;

private:
    void DrawMesh(DrawList& list, glm::vec2 min, glm::vec2 size) const;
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
    Text() { raycastTarget = false; }
    void Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const override;
};

} // namespace engine
