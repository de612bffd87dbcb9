#pragma once
#include "platform/runtime/Object.h"

#include <string>
#include <vector>

namespace velkar {

class LocalizeMe;

// One translatable text of the interface: the text in force and the labels that show it.
class ScriptableText {
public:
    int numberInXML = 0;  // the text's entry number in every language file
    std::string textData;
    float size = 1.0f;  // kept with the text for the authors; the game does not read it
    std::string originalTextData;
    std::vector<engine::Ref<LocalizeMe>> listeners;

    // Sets the entry number and the text; the labels are not told.
    void SetData(int number, std::string text);
    // Sets the text and shows it on every label.
    void LocalizeAsset(std::string text);
    // Tells every label still there, in the order they registered, to show the text again.
    void Refresh();
    void SaveOriginal();
    // Back to the saved copy, shown on every label.
    void ResetData();
    // A label registered twice is listed, and told, twice.
    void RegisterNewListener(LocalizeMe* lok);
    // Removes the label's first listing, if any.
    void DeleteListener(LocalizeMe* lok);
    // The asset is unloaded: it forgets its labels.
    void Unload();
};

} // namespace velkar
