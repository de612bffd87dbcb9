#include "scenes/SoundButtonLook.h"

#include "core/GameValues.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Graphic.h"

namespace velkar {

void SoundButtonLook::Update() {
    const int on = engine::PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1) == 1 ? 1 : 0;
    // Compared every frame, as a change of language relabels the caption with the "on" text.
    const std::shared_ptr<ScriptableText>& words = on ? onText : offText;
    if (engine::Text* t = caption.get(); t && words && t->text != words->textData) t->text = words->textData;
    if (on == shown) return;
    shown = on;
    if (engine::Text* t = glyph.get()) t->color.a = on ? 1.0f : 0.35f;
}

} // namespace velkar
