#pragma once
#include "platform/render/DrawList.h"
#include "platform/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace engine::FocusRing {

// The band drawn round the focused control, a little outside its rectangle, in canvas units.
inline constexpr float Gap = 6.0f;
inline constexpr float Thickness = 8.0f;
inline constexpr glm::vec4 Color{1.0f, 0.84f, 0.2f, 1.0f};

// Appends the ring round `rect` (canvas units); `cornerRadius` is the control's own, so the ring
// follows its rounded corners.
void Append(DrawList& list, const RectTransform::Rect& rect, float cornerRadius);

} // namespace engine::FocusRing
