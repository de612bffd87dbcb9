#pragma once
#include <cstddef>

namespace engine {

// What a frame painted into a surface was made of, as the benchmarks report it.
struct PaintCounts {
    std::size_t regions = 0;      // meshes filled as the region their outline winds round
    std::size_t outlineEdges = 0; // the edges of those outlines
    std::size_t triangles = 0;    // the other shapes' triangles, world and screen
    std::size_t stamps = 0;       // pieces laid as stamps (the stars), and upright rounded rectangles
    std::size_t commands = 0;     // steps of the recorded frame
};

} // namespace engine
