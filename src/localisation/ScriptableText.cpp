/*
 * Stores one text and pushes it to the labels that listen. LocalizeAsset and ResetData change the
 * text and then call Refresh, which calls RefreshMe on the labels, while SetData changes it
 * silently.
 */
#include "localisation/ScriptableText.h"

#include "localisation/LocalizeMe.h"

#include <algorithm>

namespace velkar {

void ScriptableText::SetData(int number, std::string text) {
    numberInXML = number;
    textData = std::move(text);
}

void ScriptableText::LocalizeAsset(std::string text) {
    textData = std::move(text);
    Refresh();
}

void ScriptableText::Refresh() {
    // A label's refresh may register or remove labels, so the walk is over the list as it was.
    const std::vector<engine::Ref<LocalizeMe>> told = listeners;
    for (const engine::Ref<LocalizeMe>& listener : told) {
        // A label that an earlier one removed during this walk is still told if it exists, because
        // the copy keeps it.
        if (LocalizeMe* label = listener.get()) label->RefreshMe();
    }
}

void ScriptableText::SaveOriginal() { originalTextData = textData; }

void ScriptableText::ResetData() {
    // Without an earlier SaveOriginal the saved copy is empty, so this blanks the text on its
    // labels.
    textData = originalTextData;
    Refresh();
}

void ScriptableText::RegisterNewListener(LocalizeMe* lok) { listeners.emplace_back(lok); }

void ScriptableText::DeleteListener(LocalizeMe* lok) {
    const auto it = std::find_if(listeners.begin(), listeners.end(),
                                 [lok](const engine::Ref<LocalizeMe>& listener) { return listener.RefersTo(lok); });
    if (it != listeners.end()) listeners.erase(it);
}

void ScriptableText::Unload() { listeners = {}; }

} // namespace velkar
