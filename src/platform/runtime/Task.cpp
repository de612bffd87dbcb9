/*
 * Each overload runs when a timed task awaits: it stores on the promise the kind of wait, the
 * current frame and, for timed waits, a deadline, then always suspends.
 */
#include "platform/runtime/Task.h"

#include "platform/runtime/Engine.h"

namespace engine {

std::suspend_always Task::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::GameTime;
    // An absolute deadline: waiting 1.5 s at game time 10 stores 11.5.
    until = Engine::Current().Time() + static_cast<double>(w.seconds);
    yieldFrame = Engine::Current().FrameCount();
    return {};
}

std::suspend_always Task::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::RealTime;
    until = Engine::Current().RealTime() + static_cast<double>(w.seconds);
    yieldFrame = Engine::Current().FrameCount();
    return {};
}

std::suspend_always Task::promise_type::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    // until keeps its older value, since this wait has no deadline.
    yieldFrame = Engine::Current().FrameCount();
    return {};
}

std::suspend_always Task::promise_type::await_transform(EndOfFrame) {
    wait = Wait::EndOfFrame;
    yieldFrame = Engine::Current().FrameCount();
    return {};
}

} // namespace engine
