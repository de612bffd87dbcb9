#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// The place of native ads in the scene; the game loads none.
class NativeAdsManager final : public engine::Component {};

} // namespace velkar
