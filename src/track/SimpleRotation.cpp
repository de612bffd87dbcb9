/*
 * Scales the turn by the frame time, so the rate per second does not depend on the frame rate.
 */
#include "track/SimpleRotation.h"

#include "platform/runtime/Engine.h"

namespace velkar {

void SimpleRotation::Update() { transform().RotateZ(rotateSpeed * engine::Time::deltaTime()); }

} // namespace velkar
