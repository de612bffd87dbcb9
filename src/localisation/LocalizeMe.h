#pragma once
#include "localisation/ScriptableText.h"

#include "platform/runtime/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace velkar {

// A label that shows one catalogue text and follows it whenever it changes.
class LocalizeMe final : public engine::Component {
public:
    std::shared_ptr<ScriptableText> textKontainer;
    // Run after every refresh, in order; the scene sets them.
    std::vector<std::function<void()>> DidFinishLocalization;
    // Whether labels follow their texts at all. No game rule turns it on; a scene binding may.
    static inline bool localizationEnabled = false;

    void OnEnable() override;
    void OnDisable() override;

    // Shows the text on the object's text mesh, or else on its UI text, then raises DidFinishLocalization.
    void RefreshMe();
    // Authoring: makes the label's current text into a new catalogue text through the controller.
    void CreateNewST();
};

} // namespace velkar
