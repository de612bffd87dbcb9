#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Task.h"

#include <deque>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace velkar {

// Keeps the four newest road pieces; each newer piece fades out the oldest kept one and then
// destroys it with everything attached.
class TrackDestoyer final : public engine::Component {
public:
    float speedOfFade = 2.0f;

    void SetObjectToDestroy(engine::GameObject* obj);
    // The second entry of the queue (oldest counted 0); null when it is missing or gone.
    engine::Transform* GetLastSegmentPosition() const;
    void DestroyObject(engine::GameObject* obj);
    void FadeOutAndDestroy(engine::GameObject* obj);

    std::size_t QueueSize() const { return objectsToDestroy.size(); }
    engine::GameObject* QueueEntry(std::size_t index) const;

private:
    engine::Task FadeOutTask(engine::Ref<engine::GameObject> obj);
    std::deque<engine::Ref<engine::GameObject>> objectsToDestroy;
};

} // namespace velkar
