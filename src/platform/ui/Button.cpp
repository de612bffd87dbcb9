#include "platform/ui/Button.h"

namespace engine {

void Button::Click() {
    // A listener may replace the list or destroy this button; the copy keeps the loop valid.
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const auto& listener : listeners) {
        if (listener) listener();
    }
}

} // namespace engine
