#pragma once
#include "platform/runtime/Component.h"

#include <string>

namespace velkar {

// Starts the usage-analytics service when its scene starts.
class FlurryManager final : public engine::Component {
public:
    FlurryManager();
    std::string FLURRY_API_KEY;

    void Start() override;
};

} // namespace velkar
