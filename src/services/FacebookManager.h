#pragma once

namespace velkar {

// The social service: initialised at start-up; its app-activation event is offered, not sent by
// the present game flow.
class FacebookManager {
public:
    static void Initialize();
    static void LogAppStartedEvent();
};

} // namespace velkar
