/*
 * Ties a label to its catalogue text: enabling registers it with the text and shows it at once,
 * disabling removes it, and in between the text calls RefreshMe on each change.
 */
#include "localisation/LocalizeMe.h"

#include "localisation/LocalisedTextsController.h"

#include "platform/log/Log.h"
#include "platform/ui/TextMesh.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

namespace velkar {

void LocalizeMe::OnEnable() {
    // The flag is read only here, so turning it on later does not register labels that are already
    // enabled.
    if (!localizationEnabled || !textKontainer) return;
    textKontainer->RegisterNewListener(this);
    RefreshMe();
}

void LocalizeMe::OnDisable() {
    // Does not look at the flag, so a label registered while it was on is still removed after it
    // is turned off.
    if (textKontainer) textKontainer->DeleteListener(this);
}

void LocalizeMe::RefreshMe() {
    // The conditional yields a temporary copy, kept alive by the reference, so the label gets an
    // empty text when there is no textKontainer.
    const std::string& text = textKontainer ? textKontainer->textData : std::string();
    if (auto* mesh = gameObject().GetComponent<engine::TextMesh>()) {
        mesh->text = text;
    } else if (auto* label = gameObject().GetComponent<engine::Text>()) {
        label->text = text;
    }
    // A handler may change the list (a label that stops following), so the walk is over a copy.
    const std::vector<std::function<void()>> handlers = DidFinishLocalization;
    for (const std::function<void()>& handler : handlers) {
        if (handler) handler();
    }
}

void LocalizeMe::CreateNewST() {
    std::string current;
    if (auto* mesh = gameObject().GetComponent<engine::TextMesh>()) {
        current = mesh->text;
    } else if (auto* label = gameObject().GetComponent<engine::Text>()) {
        current = label->text;
    }
    engine::GameObject* holder = gameObject().engine().Find("LocalisedTextsController");
    auto* controller = holder ? holder->GetComponent<LocalisedTextsController>() : nullptr;
    if (controller) {
        textKontainer = controller->CreateNewScriptableText(current);
    } else {
        // The old textKontainer is kept on this path, so the second error below follows only if
        // there was none.
        engine::Log::Error("cannot find LocalisedTextsController");
    }
    if (!textKontainer) engine::Log::Error("cannot create new SText");
}

} // namespace velkar
