#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// Holds the ad-monitoring service's place in the scene; the ads start that service themselves.
class SoomlaManager final : public engine::Component {};

} // namespace velkar
