#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// Puts the platform's screens back to their English words when the scene that handed them the
// player's language goes, so that no later scene or engine in the process inherits them.
class PlatformTextsReset final : public engine::Component {
public:
    void OnDestroy() override;
};

} // namespace velkar
