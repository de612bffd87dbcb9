#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

class Engine;

// Text standing in the world at its object's placement, as a label on the road would: centred on
// the object's position (or starting or ending there, by its alignment), it turns, scales and
// shrinks with distance like the world's sprites, and it is drawn over the world and under every
// canvas.
class TextMesh final : public Component {
public:
    std::string text;
    float characterSize = 1.0f; // height of a line in world units, times the object's y scale
    glm::vec4 color{1.0f};
    TextAlign alignment = TextAlign::Center; // of several lines among themselves
    bool bold = false;
    FontFamily font = FontFamily::Regular;

    // Appends the screen items of every active, enabled TextMesh of the engine, seen through the
    // list's camera (BuildWorld sets it) onto the primary canvas. Call after BuildWorld and before
    // the canvases append theirs. Nothing for a text behind the camera.
    static void AppendAll(Engine& engine, DrawList& list);
};

} // namespace engine
