#pragma once
#include "platform/runtime/Component.h"

#include <string>

namespace velkar {

// Connects the install-attribution service when its scene starts ("App Open") and again at
// every return to the foreground.
class TenjinManager final : public engine::Component {
public:
    TenjinManager();

    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    std::string apiKey;
};

} // namespace velkar
