/*
 * Builds the fixed palettes and returns them by value, so no state is shared between calls. The
 * three lists run in parallel with eight colours each: entry i of the road, sky and star lists
 * makes up one theme, so adding, removing or moving an entry in one list means doing the same in
 * the other two.
 */
#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace velkar {

// The eight colour themes of the levels: road, sky and stars; and the tutorial's sky.
struct Themes {
    std::vector<glm::vec4> track;
    std::vector<glm::vec4> background;
    std::vector<glm::vec4> stars;
    glm::vec4 tutorial;
};

inline Themes MakeThemes() {
    Themes t;
    t.track = {{0.98f, 0.45f, 0.58f, 1}, {0.30f, 0.80f, 0.95f, 1}, {1.00f, 0.74f, 0.25f, 1}, {0.42f, 0.92f, 0.55f, 1},
               {0.74f, 0.56f, 1.00f, 1}, {1.00f, 0.55f, 0.32f, 1}, {0.96f, 0.38f, 0.40f, 1}, {0.36f, 0.60f, 1.00f, 1}};
    t.background = {{0.11f, 0.07f, 0.20f, 1}, {0.04f, 0.10f, 0.22f, 1}, {0.20f, 0.07f, 0.11f, 1}, {0.03f, 0.14f, 0.13f, 1},
                    {0.09f, 0.05f, 0.17f, 1}, {0.13f, 0.06f, 0.04f, 1}, {0.11f, 0.13f, 0.18f, 1}, {0.02f, 0.03f, 0.11f, 1}};
    t.stars = {{1.00f, 0.82f, 0.93f, 1}, {0.70f, 0.92f, 1.00f, 1}, {1.00f, 0.90f, 0.60f, 1}, {0.72f, 1.00f, 0.85f, 1},
               {0.86f, 0.80f, 1.00f, 1}, {1.00f, 0.80f, 0.60f, 1}, {0.80f, 0.86f, 1.00f, 1}, {0.60f, 0.72f, 1.00f, 1}};
    t.tutorial = {0.16f, 0.18f, 0.24f, 1.0f};
    return t;
}

} // namespace velkar
