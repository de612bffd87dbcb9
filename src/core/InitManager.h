#pragma once
#include "platform/runtime/Component.h"

#include <string>

namespace velkar {

// The start-up of the application. Until the boot scene holds it, the main scene's set-up calls
// its service step itself.
class InitManager final : public engine::Component {
public:
    // Tells the attribution service who the player is and which application this is, then starts it.
    void InitAppsFlyer();

private:
    // The attribution service's developer key, a setting; a credential, so never logged.
    static std::string APPS_FLYER_DEV_KEY();
};

} // namespace velkar
