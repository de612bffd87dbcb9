#pragma once

namespace engine {
class Engine;
struct DrawList;
} // namespace engine

namespace velkar {

// Builds the whole picture of the current frame afresh: the world, every canvas, then the toast
// on top. The list's storage is reused, so a steady scene allocates nothing per frame.
void BuildFrame(engine::Engine& engine, engine::DrawList& list);

} // namespace velkar
