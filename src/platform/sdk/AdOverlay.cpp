/*
 * Runs a full-screen ad page: a countdown, a button that leaves for the advertiser and one that
 * closes the page. The first Tick starts the countdown, and a later one ends it, which is what
 * earns the reward on a rewarded video. Pointer, Key and Answer all lead into Leave or CloseAd,
 * which report the answer to Overlays and then call the owner's notices. Draw stores the canvas
 * size that Pointer tests presses against, and both take the button boxes from the same functions,
 * so what is seen is what can be pressed.
 */
#include "platform/sdk/AdOverlay.h"

#include "platform/ui/PlatformTexts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::sdk {
namespace {

// Layout is drawn for a 1080 x 1920 canvas and scaled to the one in use.
float Unit(glm::vec2 canvas) { return std::min(canvas.x / 1080.0f, canvas.y / 1920.0f); }

constexpr glm::vec4 Backdrop{0.06f, 0.07f, 0.10f, 1.0f};
constexpr glm::vec4 Bar{0.13f, 0.14f, 0.19f, 1.0f};
constexpr glm::vec4 Light{0.93f, 0.94f, 0.97f, 1.0f};
constexpr glm::vec4 Muted{0.62f, 0.65f, 0.72f, 1.0f};
constexpr glm::vec4 Dark{0.08f, 0.08f, 0.10f, 1.0f};
constexpr glm::vec4 Card{0.14f, 0.47f, 0.55f, 1.0f};
constexpr glm::vec4 CardGlow{0.35f, 0.74f, 0.78f, 1.0f};
constexpr glm::vec4 Accent{0.99f, 0.74f, 0.20f, 1.0f};

} // namespace

bool AdOverlay::Box::Contains(glm::vec2 point) const {
    return point.x >= position.x && point.y >= position.y && point.x <= position.x + size.x &&
           point.y <= position.y + size.y;
}

// Anchored to the right edge, 30 units in. On a 1080 x 1920 canvas it spans x 670 to 1050 and y 25
// to 125, inside the 150-unit top bar.
AdOverlay::Box AdOverlay::CloseControl(glm::vec2 canvas) {
    const float u = Unit(canvas);
    return {{canvas.x - 410.0f * u, 25.0f * u}, {380.0f * u, 100.0f * u}};
}

// Keeps 80 units free on either side and hangs from the bottom edge: x 80 to 1000 and y 1400 to
// 1550 on a 1080 x 1920 canvas.
AdOverlay::Box AdOverlay::LeaveControl(glm::vec2 canvas) {
    const float u = Unit(canvas);
    const glm::vec2 size{canvas.x - 160.0f * u, 150.0f * u};
    return {{(canvas.x - size.x) * 0.5f, canvas.y - 520.0f * u}, size};
}

// A negative countdown counts as zero, which the first Tick then finishes at once.
AdOverlay::AdOverlay(Kind kind, double countdownSeconds, Notices notices)
    : kind_(kind), seconds_(std::max(countdownSeconds, 0.0)), notices_(std::move(notices)) {}

std::string_view AdOverlay::Name() const { return kind_ == Kind::RewardedVideo ? "rewarded video ad" : "interstitial ad"; }

void AdOverlay::Tick(double realTime) {
    if (closed_) return;
    // Time is counted from the first Tick, not from construction: with 5 seconds and a first Tick
    // at 12.0, the countdown ends on the first Tick at 17.0 or later.
    if (!startedAt_) startedAt_ = realTime;
    if (!countdownDone_ && realTime - *startedAt_ >= seconds_) RunCountdownOut();
}

void AdOverlay::RunCountdownOut() {
    if (countdownDone_ || closed_) return;
    // Set before the notice, so the reward is given at most once even if the notice calls back
    // into this overlay.
    countdownDone_ = true;
    if (kind_ == Kind::RewardedVideo && notices_.rewarded) notices_.rewarded();
}

// Leaving does not close the ad or stop its countdown, and each further press is reported again.
void AdOverlay::Leave() {
    if (closed_) return;
    Overlays::Answered(*this, "leave");
    left_ = true;
    if (notices_.leaving) notices_.leaving();
}

void AdOverlay::CloseAd(std::string_view answer) {
    if (closed_) return;
    Overlays::Answered(*this, answer);
    // Set before the removal and the notice, so a nested call to close returns early and the
    // closed notice is sent once.
    closed_ = true;
    // The stack may hold the last reference; this call must outlive its own removal.
    const std::shared_ptr<AdOverlay> self = shared_from_this();
    Overlays::Close(this);
    if (notices_.closed) notices_.closed();
}

void AdOverlay::Pointer(glm::vec2 canvasPoint, bool down) {
    // Only the press acts; the release is ignored.
    if (!down) return;
    if (CloseControl(canvas_).Contains(canvasPoint)) {
        CloseAd("close");
    } else if (LeaveControl(canvas_).Contains(canvasPoint)) {
        Leave();
    }
}

void AdOverlay::Key(Action action, bool down) {
    if (down && action == Action::Back) CloseAd("close");
}

bool AdOverlay::Answer(std::string_view answer) {
    if (answer == "watch") {
        // The countdown is finished first, so the rewarded notice comes before the closed one. A
        // plain "close" skips this step and earns nothing by itself.
        RunCountdownOut();
        CloseAd("watch");
    } else if (answer == "close") {
        CloseAd("close");
    } else if (answer == "leave") {
        Leave();
    } else {
        return false;
    }
    // True means the word was recognised, even when the ad was already closed and nothing
    // happened.
    return true;
}

void AdOverlay::Draw(DrawList& list, double realTime) {
    const glm::vec2 canvas = list.canvasSize;
    if (!(canvas.x > 0.0f && canvas.y > 0.0f)) return;
    canvas_ = canvas;
    const float u = Unit(canvas);
    const bool rewarded = kind_ == Kind::RewardedVideo;
    const double elapsed = startedAt_ ? realTime - *startedAt_ : 0.0;
    // The done flag overrides the clock because "watch" can finish the countdown early. The clamp
    // keeps the rest within 0 and the full length.
    const double left = countdownDone_ ? 0.0 : std::clamp(seconds_ - elapsed, 0.0, seconds_);
    // Elapsed share for the progress bar: 3 of 5 seconds left gives 0.4. A zero-length countdown
    // shows a full bar instead of dividing by zero.
    const float shown = seconds_ > 0.0 ? static_cast<float>(1.0 - left / seconds_) : 1.0f;
    auto& out = list.screen;
    const std::size_t first = out.size();
    using PlatformTexts::Get;

    out.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0.0f, 0.0f}, canvas, Backdrop));
    out.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0.0f, 0.0f}, {canvas.x, 150.0f * u}, Bar));
    out.push_back(ScreenItem::Label(Get(PlatformText::AdTitle), {40.0f * u, 30.0f * u}, {560.0f * u, 90.0f * u}, 50.0f * u, Light,
                        TextAlign::Left, true));

    const Box close = CloseControl(canvas);
    out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, close.position, close.size, Light, close.size.y * 0.5f));
    out.push_back(ScreenItem::Label("\xC3\x97  " + Get(PlatformText::AdClose), close.position, close.size, 42.0f * u, Dark, TextAlign::Center, true));

    std::string countdown;
    // Rounded up, so 2.1 seconds left reads as 3 and 0 is not shown while time remains.
    const int seconds = static_cast<int>(std::ceil(left));
    if (rewarded) {
        countdown = countdownDone_ ? Get(PlatformText::AdRewardEarned)
                                   : PlatformTexts::Fill(Get(PlatformText::AdRewardIn), "seconds", std::to_string(seconds));
    } else {
        countdown = countdownDone_ ? Get(PlatformText::AdFinished)
                                   : PlatformTexts::Fill(Get(PlatformText::AdEndsIn), "seconds", std::to_string(seconds));
    }
    out.push_back(ScreenItem::Label(countdown, {40.0f * u, 175.0f * u}, {canvas.x - 80.0f * u, 70.0f * u}, 44.0f * u, Light,
                        TextAlign::Left));
    const glm::vec2 track{canvas.x - 80.0f * u, 14.0f * u};
    out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {40.0f * u, 262.0f * u}, track, Bar, 7.0f * u));
    if (shown > 0.0f) {
        out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {40.0f * u, 262.0f * u}, {track.x * shown, track.y},
                             Accent, 7.0f * u));
    }

    const glm::vec2 cardPosition{80.0f * u, 340.0f * u};
    // The card takes the height between the progress bar and the leave button: 980 units on a
    // 1920-high canvas, ending 80 above the button.
    const glm::vec2 cardSize{canvas.x - 160.0f * u, std::max(canvas.y - 340.0f * u - 600.0f * u, 300.0f * u)};
    out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, cardPosition, cardSize, Card, 40.0f * u));
    ScreenItem glow = ScreenItem::Shape(ScreenItem::Kind::Circle, cardPosition + glm::vec2{cardSize.x * 0.5f, cardSize.y * 0.34f},
                             {std::min(cardSize.x, cardSize.y) * 0.2f, 0.0f}, CardGlow);
    out.push_back(std::move(glow));
    out.push_back(ScreenItem::Label(Get(rewarded ? PlatformText::AdTestVideo : PlatformText::AdTestAd),
                        cardPosition + glm::vec2{0.0f, cardSize.y * 0.58f}, {cardSize.x, 100.0f * u}, 66.0f * u, Light,
                        TextAlign::Center, true));
    out.push_back(ScreenItem::Label(Get(PlatformText::AdNothingSent),
                        cardPosition + glm::vec2{0.0f, cardSize.y * 0.58f + 110.0f * u}, {cardSize.x, 130.0f * u},
                        40.0f * u, Light));

    const Box leave = LeaveControl(canvas);
    out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, leave.position, leave.size, Accent, leave.size.y * 0.5f));
    out.push_back(ScreenItem::Label(Get(left_ ? PlatformText::AdVisitAgain : PlatformText::AdVisit), leave.position, leave.size,
                        48.0f * u, Dark, TextAlign::Center, true));

    // The warning about losing the reward shows only while closing would still forfeit it.
    const PlatformText hint = rewarded && !countdownDone_ ? PlatformText::AdLosesReward : PlatformText::AdCloseHint;
    out.push_back(
        ScreenItem::Label(Get(hint), {40.0f * u, canvas.y - 300.0f * u}, {canvas.x - 80.0f * u, 70.0f * u}, 40.0f * u, Muted));
    PlatformTexts::SetFontOf(out, first);
}

} // namespace engine::sdk
