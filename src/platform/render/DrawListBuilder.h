#pragma once
#include "platform/render/DrawList.h"

#include <glm/glm.hpp>

namespace engine {

class Engine;
class Transform;

namespace DrawListBuilder {

// Fills the world part of the list from the engine's objects: the clear colour and view of
// Camera::Main() (black and the default view when there is none) and one item per active,
// enabled SpriteRenderer with a mesh, then one per piece of each active, enabled ParticleSprites,
// placed as its pieces stand at this build. The screen part is left alone. The list's storage is
// reused, so a steady scene allocates nothing per frame.
void BuildWorld(Engine& engine, DrawList& list);

// Local to world, parents' placement, rotation and scale included.
glm::mat4 WorldMatrix(const Transform& transform);

} // namespace DrawListBuilder

} // namespace engine
