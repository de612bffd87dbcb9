#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Task.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace velkar {

// The boot scene's splash: the logo that fits the device's language for 2.4 s, then a loading
// indicator for 1.5 s, after which the start-up may load the main scene. Its own object carries the
// splash picture, an image.
class SplashLoader final : public engine::Component {
public:
    // At least four, all hidden at first: the general logo, then the Japanese, Korean and
    // Vietnamese ones.
    std::vector<engine::Ref<engine::GameObject>> logos;
    // Hidden at first.
    engine::Ref<engine::GameObject> loader;

    void Start() override;
    // Shows the logo the language resource asks for and starts the splash task.
    void SetLogos();
    engine::Task WaitSplashAnimation();

    // The entry of `logos` a language resource answer shows; nothing for the empty text.
    static std::optional<std::size_t> LogoFor(const std::optional<std::string>& language);
};

} // namespace velkar
