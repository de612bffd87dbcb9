/*
 * Leaves the whole reset to one static platform call, made at destruction.
 */
#include "scenes/PlatformTextsReset.h"

#include "platform/ui/PlatformTexts.h"

namespace velkar {

void PlatformTextsReset::OnDestroy() { engine::PlatformTexts::Reset(); }

} // namespace velkar
