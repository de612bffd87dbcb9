#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace velkar {

// The point of a polyline (closed when `loop`) nearest to `p`; `p` itself when it has no point.
glm::vec2 NearestOnPolyline(glm::vec2 p, const std::vector<glm::vec2>& line, bool loop);

// Where a disc at `centre` ends up when moved along the unit direction `away` until it keeps
// `clearance` from the polyline. A centre that has crossed the line (it lies behind it as seen
// from `away`) is carried back over it. A few rounds suffice against one wall; in a corner the
// result may still be closer.
glm::vec2 ClearOfPolyline(glm::vec2 centre, glm::vec2 away, float clearance, const std::vector<glm::vec2>& line,
                          bool loop);

} // namespace velkar
