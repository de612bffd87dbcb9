#pragma once
#include "platform/render/FontFamily.h"
#include "platform/ui/Overlay.h"

#include <functional>
#include <string>

namespace engine {

// The card over a game that the platform paused (its window lost the focus; a hidden browser page
// will too): the game stays paused beneath it until the player answers it with a key, a click or a
// touch, so play never resumes in the instant the focus comes back. The platform raises it and is
// called back when it goes; the game only gives its words. Main thread only.
class PauseCard final : public Overlay {
public:
    struct Words {
        std::string title = "Paused";
        std::string hint;
        FontFamily font = FontFamily::Regular;
    };

    // Where the card's words come from; asked at every drawing, so a change of language shows.
    static void SetWords(std::function<Words()> words);
    // Shows the card, or keeps the one shown, and calls `onDismissed` once when the player answers
    // it (a card raised again keeps only the latest call).
    static void Raise(std::function<void()> onDismissed);
    static bool Shown();
    // Takes the card off as the player's answer does, calling back.
    static void Dismiss();
    // Takes the card off without calling back (the platform that raised it goes away).
    static void Withdraw();

    void Draw(DrawList& list, double realTime) override;
    void Pointer(glm::vec2 canvasPoint, bool down) override;
    void Key(Action action, bool down) override;
    // "resume" answers it.
    bool Answer(std::string_view answer) override;
    std::string_view Name() const override { return "pause card"; }
};

} // namespace engine
