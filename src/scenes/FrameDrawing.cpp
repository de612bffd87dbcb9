#include "scenes/FrameDrawing.h"

#include "platform/device/ToastOverlay.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/TextMesh.h"

namespace velkar {

void BuildFrame(engine::Engine& engine, engine::DrawList& list) {
    // The world builder only replaces the world part; the screen part is ours to start over.
    list.Clear();
    engine::DrawListBuilder::BuildWorld(engine, list);
    engine::TextMesh::AppendAll(engine, list);
    engine::Canvas::AppendAll(engine, list);
    engine::Overlays::AppendAll(list, engine.RealTime());
    // The toast tells the player something even over an overlay.
    engine::Toast::AppendTo(list, engine.RealTime());
}

} // namespace velkar
