/*
 * Holds laid road pieces in a queue, oldest first, and removes them by a fade that runs as a task
 * over several frames. A piece leaves the queue before its fade starts, so the queue never lists a
 * piece that this class is fading because of its age.
 */
#include "track/TrackDestoyer.h"

#include "track/FadeTint.h"

#include "platform/runtime/Engine.h"

namespace velkar {

void TrackDestoyer::SetObjectToDestroy(engine::GameObject* obj) {
    // With four pieces queued, a fifth pushes out the first and the size stays at four.
    if (objectsToDestroy.size() > 3) {
        engine::Ref<engine::GameObject> oldest = objectsToDestroy.front();
        objectsToDestroy.pop_front();
        FadeOutAndDestroy(oldest.get());
    }
    objectsToDestroy.emplace_back(obj);
}

engine::Transform* TrackDestoyer::GetLastSegmentPosition() const {
    if (objectsToDestroy.size() < 2) return nullptr;
    engine::GameObject* second = objectsToDestroy[1].get();
    return second ? &second->transform() : nullptr;
}

engine::GameObject* TrackDestoyer::QueueEntry(std::size_t index) const {
    return index < objectsToDestroy.size() ? objectsToDestroy[index].get() : nullptr;
}

void TrackDestoyer::DestroyObject(engine::GameObject* obj) { FadeOutAndDestroy(obj); }

void TrackDestoyer::FadeOutAndDestroy(engine::GameObject* obj) { StartTask(FadeOutTask(obj), "FadeOutAndDestroy"); }

engine::Task TrackDestoyer::FadeOutTask(engine::Ref<engine::GameObject> obj) {
    engine::GameObject* target = obj.get();
    if (!target) co_return; // destroyed elsewhere before its fade began
    const FadeTint tint(*target);
    float alpha = tint.StartAlpha(0.0f);
    while (true) {
        if (alpha <= 0.0f) {
            if (engine::GameObject* o = obj.get()) engine::Destroy(o);
            co_return;
        }
        // The piece may have been destroyed while the task waited, so this is checked before the
        // tint is applied again.
        if (!obj) co_return;
        alpha -= speedOfFade * engine::Time::deltaTime();
        tint.Apply(alpha);
        co_await engine::NextFrame{};
    }
}

} // namespace velkar
