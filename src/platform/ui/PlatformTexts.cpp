/*
 * Holds the current wording and font of the platform's screens, starting from a fixed English
 * table. One State, built on first use, is shared by all callers, and its mutex covers each read
 * and write of the texts and font. Set and Reset fall back on the English table, which never
 * changes and so needs no lock.
 */
#include "platform/ui/PlatformTexts.h"

#include <array>
#include <mutex>

namespace engine::PlatformTexts {
namespace {

constexpr std::size_t TextCount = static_cast<std::size_t>(PlatformText::Count);

// Entries are matched to PlatformText by position alone, so both lists must change together. A
// missing entry would still compile and leave an empty text at the end.
constexpr std::array<std::string_view, TextCount> EnglishTexts{
    "Advertisement",
    "Close",
    "Reward in {seconds} s",
    "Reward earned: close the ad to collect it",
    "Ad ends in {seconds} s",
    "Ad finished",
    "A local test video",
    "A local test ad",
    "Shown on this machine;\nnothing is sent anywhere.",
    "Visit the advertiser",
    "Visit the advertiser again",
    "Esc or \xC3\x97 Close goes back to the game",
    "Closing now loses the reward",
    "One-time purchase \xC2\xB7 nothing is charged here",
    "Buy",
    "Cancel",
    "Leaderboard",
    "Signed in as {player}",
    "Board {number}",
    "Rank",
    "Player",
    "Score",
    "No scores yet",
    "Finish a run to post a score",
    "Close",
    "Esc or Back also closes",
    "No application can open this link",
    "Progress cannot be saved: the data folder is read-only or full",
};

struct State {
    std::mutex guard;
    std::array<std::string, TextCount> texts;
    FontFamily font = FontFamily::Regular;
    State() { PutBackEnglish(); }
    // Takes no lock itself: Reset already holds the mutex, which cannot be locked twice by one
    // thread.
    void PutBackEnglish() {
        for (std::size_t i = 0; i < TextCount; ++i) texts[i] = std::string(EnglishTexts[i]);
        font = FontFamily::Regular;
    }
};

State& Shared() {
    static State state;
    return state;
}

std::size_t IndexOf(PlatformText which) {
    const auto i = static_cast<std::size_t>(which);
    // Count or a value outside the enum falls back to the first text instead of reading past the
    // arrays.
    return i < TextCount ? i : 0;
}

} // namespace

std::string_view English(PlatformText which) { return EnglishTexts[IndexOf(which)]; }

// Returns a copy made under the lock, so a later Set cannot change what the caller holds.
std::string Get(PlatformText which) {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    return state.texts[IndexOf(which)];
}

FontFamily Font() {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    return state.font;
}

void Set(PlatformText which, std::string text) {
    if (text.empty()) text = std::string(English(which));
    State& state = Shared();
    std::lock_guard lock(state.guard);
    state.texts[IndexOf(which)] = std::move(text);
}

void SetFont(FontFamily family) {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    state.font = family;
}

void Reset() {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    state.PutBackEnglish();
}

void SetFontOf(std::vector<ScreenItem>& items, std::size_t first) {
    // Read once, so the whole batch gets the same family even if another thread calls SetFont
    // meanwhile.
    const FontFamily family = Font();
    for (std::size_t i = first; i < items.size(); ++i) {
        if (items[i].kind == ScreenItem::Kind::Text) items[i].font = family;
    }
}

std::string Fill(std::string text, std::string_view key, std::string_view value) {
    const std::string placeholder = "{" + std::string(key) + "}";
    // With key "seconds" and value "5", "Reward in {seconds} s" becomes "Reward in 5 s"; a second
    // "{seconds}" would stay.
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace engine::PlatformTexts
