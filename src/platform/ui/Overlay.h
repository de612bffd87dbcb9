#pragma once
#include "platform/input/Input.h"
#include "platform/render/DrawList.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace engine {

class Engine;

// A screen of the platform drawn over the whole game: an ad, a store sheet, a service's leaderboard.
// It lives in real time (it goes on while the application is paused beneath it) and takes every
// pointer and key before the game does, so nothing under it can be pressed. Main thread only.
class Overlay {
public:
    virtual ~Overlay() = default;
    // Appends the overlay's items to the screen part of the list, in canvas units.
    virtual void Draw(DrawList& list, double realTime) = 0;
    // Every frame, paused or not; countdowns run here.
    virtual void Tick(double /*realTime*/) {}
    // A pointer press or release at a canvas point.
    virtual void Pointer(glm::vec2 /*canvasPoint*/, bool /*down*/) {}
    // A logical key (Back is Escape or the phone's back key, Confirm is Enter or Space).
    virtual void Key(Action /*action*/, bool /*down*/) {}
    // A scripted answer ("watch", "close", "leave", ...); false when the overlay has none by that name.
    virtual bool Answer(std::string_view /*answer*/) { return false; }
    // Shown in logs and script errors.
    virtual std::string_view Name() const = 0;
};

// The overlays on screen, the last shown on top; only the top one gets input.
namespace Overlays {

// Ticks the overlays from the engine's real-time listener; call once per engine.
void AttachTo(Engine& engine);
void Show(std::shared_ptr<Overlay> overlay);
// Takes the overlay off the screen (any position); nothing when it is not shown. Safe to call
// from inside that overlay's own Tick, Pointer or Key.
void Close(const Overlay* overlay);
bool AnyShown();
Overlay* Top();
// Each overlay's items over everything else, bottom one first.
void AppendAll(DrawList& list, double realTime);
void Tick(double realTime);
// True when an overlay is up and took the input; the game then must not see it.
bool RoutePointer(glm::vec2 canvasPoint, bool down);
bool RouteKey(Action action, bool down);
// Takes every overlay off (a fresh engine in tests).
void Reset();
// An overlay calls this once the player has decided it (by a tap, a key or a script's answer),
// with the word Answer takes for that decision ("confirm", "close", ...); not when it closes by
// itself. The observer, if any, is told (a recording writes it down). Main thread only.
void Answered(const Overlay& overlay, std::string_view answer);
// Replaces the observer of Answered; an empty function removes it.
void ObserveAnswers(std::function<void(const Overlay&, std::string_view answer)> observer);

} // namespace Overlays

} // namespace engine
