#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <vector>

namespace engine {
class Image;
}

namespace velkar {

// A loading indicator: its dots brighten one after another, a round every `period` seconds of game time.
class LoadingDots final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> dots;
    float period = 0.9f;

    void Update() override;

private:
    float elapsed_ = 0.0f;
};

} // namespace velkar
