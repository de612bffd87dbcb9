#pragma once
#include "localisation/ScriptableText.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <memory>

namespace engine {
class Text;
}

namespace velkar {

// Shows on the sound control whether sound is on: its caption and how bright its note is follow
// the stored sound setting, whoever changed it, and the caption the texts of the player's language.
class SoundButtonLook final : public engine::Component {
public:
    engine::Ref<engine::Text> caption;
    engine::Ref<engine::Text> glyph;
    std::shared_ptr<ScriptableText> onText;
    std::shared_ptr<ScriptableText> offText;

    void Update() override;

private:
    int shown = -1; // 1 on, 0 off, -1 not drawn yet
};

} // namespace velkar
