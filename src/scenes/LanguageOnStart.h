#pragma once
#include "localisation/LanguagesSO.h"

#include "platform/runtime/Component.h"

#include <memory>

namespace velkar {

// A scene binding that switches to a chosen language once the scene has started, as a player's
// pick in a language menu would.
class LanguageOnStart final : public engine::Component {
public:
    std::shared_ptr<LanguagesSO> language;

    // After the controller's own scene start, which would otherwise put its stored or default
    // language back in force over this one.
    int StartOrder() const override { return 10; }
    void Start() override;
};

} // namespace velkar
