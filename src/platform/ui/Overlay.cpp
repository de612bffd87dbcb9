/*
 * Keeps one shared stack of overlays, with the top at the back. Drawing and ticking run from the
 * bottom up over a copy of the stack, while pointers and keys go to the top overlay alone. The
 * stack holds shared ownership, so closing an overlay can destroy it unless something else still
 * holds it.
 */
#include "platform/ui/Overlay.h"

#include "platform/runtime/Engine.h"

#include <algorithm>
#include <vector>

namespace engine::Overlays {
namespace {

std::vector<std::shared_ptr<Overlay>>& Stack() {
    static std::vector<std::shared_ptr<Overlay>> stack;
    return stack;
}

std::function<void(const Overlay&, std::string_view)>& AnswerObserver() {
    static std::function<void(const Overlay&, std::string_view)> observer;
    return observer;
}

} // namespace

void Answered(const Overlay& overlay, std::string_view answer) {
    if (AnswerObserver()) AnswerObserver()(overlay, answer);
}

void ObserveAnswers(std::function<void(const Overlay&, std::string_view answer)> observer) {
    AnswerObserver() = std::move(observer);
}

void AttachTo(Engine& engine) {
    // Each call adds another listener, so attaching twice to one engine would tick the overlays
    // twice a frame.
    engine.AddRealTimeListener([](double realTime) { Tick(realTime); });
}

void Show(std::shared_ptr<Overlay> overlay) {
    if (!overlay) return;
    auto& stack = Stack();
    // An overlay already shown keeps its place; showing it again does not raise it.
    if (std::find(stack.begin(), stack.end(), overlay) != stack.end()) return;
    stack.push_back(std::move(overlay));
}

void Close(const Overlay* overlay) {
    auto& stack = Stack();
    std::erase_if(stack, [overlay](const std::shared_ptr<Overlay>& o) { return o.get() == overlay; });
}

bool AnyShown() { return !Stack().empty(); }

Overlay* Top() { return Stack().empty() ? nullptr : Stack().back().get(); }

void AppendAll(DrawList& list, double realTime) {
    // A copy keeps every overlay alive through its own call, whatever that call closes.
    const auto shown = Stack();
    for (const auto& overlay : shown) overlay->Draw(list, realTime);
}

void Tick(double realTime) {
    const auto shown = Stack();
    // An overlay shown during this loop first ticks on the next call, and one closed during it
    // still gets this tick.
    for (const auto& overlay : shown) overlay->Tick(realTime);
}

bool RoutePointer(glm::vec2 canvasPoint, bool down) {
    if (Stack().empty()) return false;
    // This reference keeps the overlay alive if it closes itself inside Pointer.
    const std::shared_ptr<Overlay> top = Stack().back();
    top->Pointer(canvasPoint, down);
    return true;
}

bool RouteKey(Action action, bool down) {
    if (Stack().empty()) return false;
    const std::shared_ptr<Overlay> top = Stack().back();
    top->Key(action, down);
    // The key counts as taken whether or not the overlay reacts to it.
    return true;
}

void Reset() { Stack().clear(); }

} // namespace engine::Overlays
