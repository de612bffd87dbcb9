/*
 * Keeps at most one pause card up and calls back when the player answers it. The static calls
 * share one State, which only watches the card through a weak pointer while the owning pointer
 * goes to Overlays. A press, a key and the scripted answer all end in Dismiss, which takes the
 * card down before it calls back.
 */
#include "platform/ui/PauseCard.h"

#include "platform/render/DrawList.h"

#include <algorithm>
#include <memory>

namespace engine {
namespace {

const glm::vec4 Shade{0.0f, 0.0f, 0.03f, 0.6f};
const glm::vec4 CardColor{0.11f, 0.13f, 0.27f, 1.0f};
const glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 Muted{1.0f, 1.0f, 1.0f, 0.75f};

struct State {
    std::weak_ptr<PauseCard> card;
    std::function<void()> onDismissed;
    std::function<PauseCard::Words()> words;
};

State& Current() {
    static State state;
    return state;
}

} // namespace

void PauseCard::SetWords(std::function<Words()> words) { Current().words = std::move(words); }

void PauseCard::Raise(std::function<void()> onDismissed) {
    State& state = Current();
    state.onDismissed = std::move(onDismissed);
    // The callback is already replaced by now, so raising a shown card swaps the callback and adds
    // no second card.
    if (state.card.lock()) return;
    auto card = std::make_shared<PauseCard>();
    state.card = card;
    Overlays::Show(std::move(card));
}

bool PauseCard::Shown() { return !Current().card.expired(); }

void PauseCard::Dismiss() {
    State& state = Current();
    // Taken out first because Withdraw clears the stored callback. It runs last, so a callback
    // that raises the card again keeps its new registration.
    std::function<void()> callback = std::move(state.onDismissed);
    state.onDismissed = nullptr;
    Withdraw();
    if (callback) callback();
}

void PauseCard::Withdraw() {
    State& state = Current();
    state.onDismissed = nullptr;
    if (std::shared_ptr<PauseCard> card = state.card.lock()) Overlays::Close(card.get());
    // Makes Shown false at once, even if another shared pointer still keeps the card alive.
    state.card.reset();
}

void PauseCard::Draw(DrawList& list, double) {
    const State& state = Current();
    const Words words = state.words ? state.words() : Words{};
    const glm::vec2 canvas = list.canvasSize;
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0.0f, 0.0f}, canvas, Shade));

    const float unit = std::min(canvas.x, canvas.y);
    // On a 1920 x 1080 canvas unit is 1080, so the card is 864 x 604.8 with its corner at (528,
    // 237.6).
    const glm::vec2 size{std::min(canvas.x - 0.1f * unit, 0.8f * unit), 0.56f * unit};
    const glm::vec2 at = (canvas - size) * 0.5f;
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, at, size, CardColor, 0.06f * unit));
    // The pause sign: two upright bars.
    const glm::vec2 bar{0.045f * unit, 0.14f * unit};
    const float gap = 0.04f * unit;
    const float barTop = at.y + 0.07f * unit;
    // Half the gap lies on each side of the canvas centre: at 1920 x 1080 the bars start at x
    // 889.8 and 981.6, each 48.6 wide.
    for (float x : {canvas.x * 0.5f - gap * 0.5f - bar.x, canvas.x * 0.5f + gap * 0.5f}) {
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {x, barTop}, bar, White, bar.x * 0.3f));
    }
    const float inset = 0.05f * unit;
    ScreenItem title = ScreenItem::Label(words.title, {at.x + inset, barTop + bar.y + 0.03f * unit},
                                         {size.x - 2.0f * inset, 0.12f * unit}, 0.09f * unit, White,
                                         TextAlign::Center, true);
    title.font = words.font;
    list.screen.push_back(std::move(title));
    if (words.hint.empty()) return;
    ScreenItem hint = ScreenItem::Label(words.hint, {at.x + inset, barTop + bar.y + 0.16f * unit},
                                        {size.x - 2.0f * inset, 0.1f * unit}, 0.045f * unit, Muted);
    hint.font = words.font;
    hint.wrap = true;
    list.screen.push_back(std::move(hint));
}

void PauseCard::Pointer(glm::vec2, bool down) {
    // Acts on the press alone; a release leaves the card up.
    if (down) Dismiss();
}

void PauseCard::Key(Action, bool down) {
    if (down) Dismiss();
}

bool PauseCard::Answer(std::string_view answer) {
    if (answer != "resume") return false;
    Dismiss();
    return true;
}

} // namespace engine
