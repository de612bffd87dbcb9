/*
 * Draws the purchase sheet into a DrawList and turns pointer, key and text input into a single yes
 * or no. LayOut gives the resting rectangles for both drawing and hit testing; Draw remembers the
 * canvas size so that PartAt tests against the same one. Pointer works through pressed_ and Key
 * through focused_, and both fields also change how the buttons look. Pointer, Key and Answer all
 * end in Finish, where finished_ lets only the first answer through to the decision callback.
 */
#include "platform/sdk/StoreSheet.h"

#include "platform/render/DrawList.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/PlatformTexts.h"

#include <algorithm>
#include <cmath>

namespace engine::sdk {
namespace {

constexpr float Margin = 40.0f;
constexpr float SheetHeight = 780.0f;
constexpr float Inset = 60.0f;
constexpr float PriceWidth = 300.0f;

const glm::vec4 Backdrop{0.0f, 0.0f, 0.0f, 0.55f};
const glm::vec4 Paper{0.98f, 0.98f, 0.99f, 1.0f};
const glm::vec4 Ink{0.11f, 0.12f, 0.14f, 1.0f};
const glm::vec4 Quiet{0.42f, 0.44f, 0.48f, 1.0f};
const glm::vec4 Rule{0.87f, 0.88f, 0.9f, 1.0f};
const glm::vec4 BuyColor{0.05f, 0.52f, 0.33f, 1.0f};
const glm::vec4 CancelColor{0.91f, 0.92f, 0.94f, 1.0f};
// The house's ring is yellow for the dark game screens; on the white sheet it would vanish.
const glm::vec4 RingColor{0.1f, 0.4f, 0.95f, 1.0f};

} // namespace

StoreSheet::StoreSheet(Offer offer, Decision decision) : offer_(std::move(offer)), decision_(std::move(decision)) {}

// On a 1080 x 1920 canvas the sheet is 1000 x 780 at (40, 1100), with Buy 880 x 150 at (100, 1500)
// and Cancel 880 x 130 at (100, 1680).
StoreSheet::Layout StoreSheet::LayOut(glm::vec2 canvasSize) {
    Layout layout;
    // The lower bound of 121 leaves the buttons 1 unit wide on a very narrow canvas, where the
    // plain difference could be zero or negative.
    const float width = std::max(canvasSize.x - 2.0f * Margin, 2.0f * Inset + 1.0f);
    layout.sheet = {{Margin, canvasSize.y - Margin - SheetHeight}, {width, SheetHeight}};
    const glm::vec2 top = layout.sheet.min;
    layout.buy = {{top.x + Inset, top.y + 400.0f}, {width - 2.0f * Inset, 150.0f}};
    layout.cancel = {{top.x + Inset, top.y + 580.0f}, {width - 2.0f * Inset, 130.0f}};
    return layout;
}

void StoreSheet::Tick(double realTime) {
    // A negative shownAt_ means not shown yet. The first Tick or Draw sets the start of the rise,
    // and later calls leave it alone.
    if (shownAt_ < 0.0) shownAt_ = realTime;
}

void StoreSheet::Draw(DrawList& list, double realTime) {
    Tick(realTime);
    canvasSize_ = list.canvasSize;
    const std::size_t first = list.screen.size();
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0.0f, 0.0f}, canvasSize_, Backdrop));

    // Rises from below the screen with an ease-out.
    const double t = std::clamp((realTime - shownAt_) / RiseSeconds, 0.0, 1.0);
    // The offset starts at 820, which puts the sheet's top edge exactly at the bottom of the
    // canvas. Halfway through the rise it is 0.25 * 820 = 205, and at the end 0.
    const float drop = static_cast<float>((1.0 - t) * (1.0 - t)) * (SheetHeight + Margin);
    Layout layout = LayOut(canvasSize_);
    // Only this local copy moves; PartAt keeps using the resting layout.
    for (RectTransform::Rect* r : {&layout.sheet, &layout.buy, &layout.cancel}) r->min.y += drop;
    const glm::vec2 top = layout.sheet.min;
    const float inner = layout.sheet.size.x - 2.0f * Inset;

    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, top, layout.sheet.size, Paper, 48.0f));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect,
                                            {top.x + layout.sheet.size.x * 0.5f - 60.0f, top.y + 24.0f},
                                            {120.0f, 12.0f}, Rule, 6.0f));
    list.screen.push_back(ScreenItem::Label(offer_.storeName, {top.x + Inset, top.y + 70.0f}, {inner, 50.0f}, 36.0f,
                                            Quiet, TextAlign::Left));
    list.screen.push_back(ScreenItem::Label(offer_.title, {top.x + Inset, top.y + 150.0f}, {inner - PriceWidth, 90.0f},
                                            60.0f, Ink, TextAlign::Left, true));
    list.screen.push_back(ScreenItem::Label(offer_.price, {top.x + Inset + inner - PriceWidth, top.y + 150.0f},
                                            {PriceWidth, 90.0f}, 60.0f, Ink, TextAlign::Right, true));
    list.screen.push_back(ScreenItem::Label(PlatformTexts::Get(PlatformText::StoreNothingCharged),
                                            {top.x + Inset, top.y + 250.0f}, {inner, 60.0f}, 34.0f, Quiet,
                                            TextAlign::Left));
    // Applies to the label pushed just before, so nothing may be pushed in between.
    list.screen.back().wrap = true;
    list.screen.push_back(
        ScreenItem::Shape(ScreenItem::Kind::Rect, {top.x + Inset, top.y + 340.0f}, {inner, 3.0f}, Rule));

    // Draws one button, darkened to 82% while pressed and with its alpha kept. The radius of half
    // the height rounds the ends fully, 75 for the Buy button.
    auto button = [&](const RectTransform::Rect& r, Part part, glm::vec4 color, PlatformText text, glm::vec4 textColor,
                      float fontSize) {
        const float radius = r.size.y * 0.5f;
        if (pressed_ == part) color = glm::vec4(glm::vec3(color) * 0.82f, color.a);
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, r.min, r.size, color, radius));
        list.screen.push_back(
            ScreenItem::Label(PlatformTexts::Get(text), r.min, r.size, fontSize, textColor, TextAlign::Center, true));
        if (focused_ == part) {
            FocusRing::Append(list, r, radius);
            // Recolours the last item in the list, so this relies on FocusRing::Append pushing the
            // ring last.
            list.screen.back().color = RingColor;
        }
    };
    button(layout.buy, Part::Buy, BuyColor, PlatformText::StoreBuy, glm::vec4(1.0f), 56.0f);
    button(layout.cancel, Part::Cancel, CancelColor, PlatformText::StoreCancel, Ink, 50.0f);
    PlatformTexts::SetFontOf(list.screen, first);
}

// The buttons lie inside the sheet, so they are tested before it. Bare paper gives None, which no
// input acts on.
StoreSheet::Part StoreSheet::PartAt(glm::vec2 point) const {
    const Layout layout = LayOut(canvasSize_);
    if (layout.buy.Contains(point)) return Part::Buy;
    if (layout.cancel.Contains(point)) return Part::Cancel;
    return layout.sheet.Contains(point) ? Part::None : Part::Outside;
}

void StoreSheet::Pointer(glm::vec2 canvasPoint, bool down) {
    if (finished_) return;
    const Part at = PartAt(canvasPoint);
    if (down) {
        pressed_ = at;
        focused_ = Part::None; // the player went back to the pointer
        return;
    }
    const Part pressed = pressed_;
    pressed_ = Part::None;
    // A press counts only when it is released on the part where it began: sliding from Buy to
    // Cancel does nothing. A release without a press here finds pressed_ at None, so it cannot
    // answer the sheet either.
    if (pressed != at) return;
    if (at == Part::Buy) Finish(true);
    if (at == Part::Cancel || at == Part::Outside) Finish(false);
}

void StoreSheet::Key(Action action, bool down) {
    if (finished_ || !down) return;
    switch (action) {
    case Action::Back: Finish(false); break;
    case Action::SteerLeft:
    // From None, as after a pointer press, either direction lands on Cancel first, so reaching Buy
    // takes a second key press.
    case Action::SteerRight: focused_ = focused_ == Part::Cancel ? Part::Buy : Part::Cancel; break;
    case Action::Confirm:
        if (focused_ == Part::Buy) Finish(true);
        if (focused_ == Part::Cancel) Finish(false);
        break;
    }
}

// True means that the word is known, even if the sheet has already been answered and Finish
// ignores it.
bool StoreSheet::Answer(std::string_view answer) {
    if (answer == "buy" || answer == "confirm") {
        Finish(true);
        return true;
    }
    if (answer == "cancel") {
        Finish(false);
        return true;
    }
    return false;
}

void StoreSheet::Finish(bool confirmed) {
    if (finished_) return;
    // Set before any outside call, so an input arriving from within one of them cannot answer a
    // second time.
    finished_ = true;
    Overlays::Answered(*this, confirmed ? "confirm" : "cancel");
    // Moved to a local so that the callback no longer depends on the sheet's members once Close
    // has run. It is called last, after the sheet has been asked to close.
    const Decision decision = std::move(decision_);
    Overlays::Close(this);
    if (decision) decision(confirmed);
}

} // namespace engine::sdk
