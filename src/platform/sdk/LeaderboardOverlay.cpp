/*
 * Draws the leaderboard panel and turns pointer, key and scripted input into one closing action.
 * Draw lays everything out from the current canvas size and stores the rectangles of the button
 * and the cross; ControlAt later tests pointer positions against those stored rectangles, so
 * drawing and input share one geometry. Every way out ends in Close, whose closed_ flag lets only
 * the first call through. The boards are copied in at construction and do not change while the
 * screen is up.
 */
#include "platform/sdk/LeaderboardOverlay.h"

#include "platform/render/DrawList.h"
#include "platform/ui/PlatformTexts.h"

#include <algorithm>
#include <cmath>

namespace engine::sdk {
namespace {

constexpr glm::vec4 Backdrop{0.01f, 0.02f, 0.05f, 0.80f};
constexpr glm::vec4 PanelColor{0.09f, 0.11f, 0.19f, 0.98f};
constexpr glm::vec4 RowShade{1.0f, 1.0f, 1.0f, 0.06f};
constexpr glm::vec4 TopRowShade{1.0f, 0.78f, 0.25f, 0.16f};
constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Muted{0.68f, 0.72f, 0.82f, 1.0f};
constexpr glm::vec4 Gold{1.0f, 0.80f, 0.30f, 1.0f};
constexpr glm::vec4 ButtonColor{0.22f, 0.52f, 0.96f, 1.0f};
constexpr glm::vec4 ButtonPressed{0.16f, 0.40f, 0.78f, 1.0f};
constexpr glm::vec4 CrossColor{1.0f, 1.0f, 1.0f, 0.14f};

// Applies to the signed-in name and to the names in the rows. The ellipsis of a shortened name
// comes on top of these characters.
constexpr std::size_t MaxNameCharacters = 16;

// The panel's measures in canvas units; `u` is one unit of a 1080-wide portrait canvas.
struct Layout {
    // Being the smaller of the two canvas ratios, it keeps the design inside both dimensions: 1920
    // by 1080 gives min(1.78, 0.5625) = 0.5625.
    float u = 1.0f;
    glm::vec2 panelPosition{0.0f};
    glm::vec2 panelSize{0.0f};
    glm::vec2 crossCentre{0.0f};
    float crossRadius = 0.0f;
    glm::vec2 buttonPosition{0.0f};
    glm::vec2 buttonSize{0.0f};
};

// Derives all positions from the canvas alone, so the constructor and Draw get the same result for
// the same size. At 1080 by 1920, u is 1, the panel is 950.4 by 1500 at (64.8, 210), the cross is
// centred at (945.2, 280) and the button's top edge is at 1470.
Layout LayoutFor(glm::vec2 canvas) {
    Layout l;
    l.u = std::min(canvas.x / 1080.0f, canvas.y / 1920.0f);
    l.panelSize = {std::min(canvas.x * 0.88f, 960.0f * l.u), std::min(canvas.y * 0.80f, 1500.0f * l.u)};
    l.panelPosition = (canvas - l.panelSize) * 0.5f;
    l.crossRadius = 46.0f * l.u;
    l.crossCentre = l.panelPosition + glm::vec2{l.panelSize.x - 70.0f * l.u, 70.0f * l.u};
    l.buttonSize = {l.panelSize.x * 0.56f, 130.0f * l.u};
    l.buttonPosition = {l.panelPosition.x + (l.panelSize.x - l.buttonSize.x) * 0.5f,
                        l.panelPosition.y + l.panelSize.y - l.buttonSize.y - 110.0f * l.u};
    return l;
}

// At most `limit` characters (not bytes), with an ellipsis when cut.
std::string Shortened(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the cut below
        // falls on the first byte of a character and never splits one. With a limit of 16, a name
        // of 16 characters stays whole and one of 17 loses its last.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > limit) return text.substr(0, i) + "\xE2\x80\xA6";
    }
    return text;
}

// Thousands grouped with commas, so a long score reads at a glance.
std::string Grouped(int64_t score) {
    const bool negative = score < 0;
    // The sign is removed from the text instead of negating the number, because the lowest int64_t
    // has no positive counterpart.
    std::string digits = std::to_string(score);
    if (negative) digits.erase(0, 1);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has 7
        // digits, so commas come before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

} // namespace

LeaderboardOverlay::LeaderboardOverlay(std::string signedInAs, std::vector<Board> boards, std::function<void()> onClosed)
    : signedInAs_(std::move(signedInAs)), boards_(std::move(boards)), onClosed_(std::move(onClosed)) {
    // With no boards at all, one empty board takes their place, so the panel shows the "no scores"
    // texts and not a blank area.
    if (boards_.empty()) boards_.emplace_back();
    // Gives the controls a place for input that arrives before the first Draw, assuming the design
    // canvas; Draw replaces it with the real one.
    const Layout l = LayoutFor({1080.0f, 1920.0f});
    button_ = {l.buttonPosition, l.buttonSize};
    cross_ = {l.crossCentre - glm::vec2(l.crossRadius), glm::vec2(2.0f * l.crossRadius)};
}

void LeaderboardOverlay::Draw(DrawList& list, double) {
    const glm::vec2 canvas = list.canvasSize;
    // Written as a negation so that a NaN size is turned away too. The control rectangles then
    // keep their last values.
    if (!(canvas.x > 0.0f && canvas.y > 0.0f)) return;
    const Layout l = LayoutFor(canvas);
    const float u = l.u;
    button_ = {l.buttonPosition, l.buttonSize};
    cross_ = {l.crossCentre - glm::vec2(l.crossRadius), glm::vec2(2.0f * l.crossRadius)};
    auto& out = list.screen;
    // The list may already hold items drawn by others; this index marks where the overlay's own
    // begin, for the font call at the end.
    const std::size_t first = out.size();
    using PlatformTexts::Get;

    out.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0.0f, 0.0f}, canvas, Backdrop));
    out.push_back(
        ScreenItem::Shape(ScreenItem::Kind::RoundedRect, l.panelPosition, l.panelSize, PanelColor, 40.0f * u));

    out.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, l.crossCentre, {l.crossRadius, l.crossRadius},
                                    pressed_ == Control::Cross ? ButtonPressed : CrossColor));
    out.push_back(ScreenItem::Label("\xC3\x97", cross_.min, cross_.size, 64.0f * u, White, TextAlign::Center, true));

    const float left = l.panelPosition.x + 60.0f * u;
    const float width = l.panelSize.x - 120.0f * u;
    float y = l.panelPosition.y + 60.0f * u;
    out.push_back(
        ScreenItem::Label(Get(PlatformText::BoardTitle), {left, y}, {width, 90.0f * u}, 76.0f * u, White, TextAlign::Center, true));
    y += 100.0f * u;
    if (!signedInAs_.empty()) {
        out.push_back(ScreenItem::Label(
            PlatformTexts::Fill(Get(PlatformText::BoardSignedInAs), "player", Shortened(signedInAs_, MaxNameCharacters)),
            {left, y}, {width, 50.0f * u}, 36.0f * u, Muted));
    }
    // Added with or without a signed-in name, so the boards start at the same height in both
    // cases.
    y += 80.0f * u;

    const float rankWidth = 130.0f * u;
    const float scoreWidth = 300.0f * u;
    // Rows must end above this line, which leaves a gap of 40 units over the button.
    const float bottom = l.buttonPosition.y - 40.0f * u;
    const std::size_t boardCount = boards_.size();
    for (std::size_t b = 0; b < boardCount; ++b) {
        const Board& board = boards_[b];
        // A single board needs no heading; several are numbered from 1.
        if (boardCount > 1) {
            out.push_back(ScreenItem::Label(PlatformTexts::Fill(Get(PlatformText::BoardNumber), "number", std::to_string(b + 1)), {left, y}, {width, 56.0f * u}, 40.0f * u,
                                            Gold, TextAlign::Left, true));
            y += 64.0f * u;
        }
        out.push_back(ScreenItem::Label(Get(PlatformText::BoardRank), {left + 20.0f * u, y}, {rankWidth, 50.0f * u}, 34.0f * u, Muted,
                                        TextAlign::Left));
        out.push_back(ScreenItem::Label(Get(PlatformText::BoardPlayer), {left + 20.0f * u + rankWidth, y},
                                        {width - rankWidth - scoreWidth, 50.0f * u}, 34.0f * u, Muted,
                                        TextAlign::Left));
        out.push_back(ScreenItem::Label(Get(PlatformText::BoardScore), {left + width - scoreWidth - 20.0f * u, y}, {scoreWidth, 50.0f * u},
                                        34.0f * u, Muted, TextAlign::Right));
        y += 62.0f * u;
        if (board.entries.empty()) {
            out.push_back(
                ScreenItem::Label(Get(PlatformText::BoardNoScores), {left, y + 60.0f * u}, {width, 80.0f * u}, 56.0f * u, White));
            out.push_back(ScreenItem::Label(Get(PlatformText::BoardFinishARun), {left, y + 150.0f * u}, {width, 50.0f * u},
                                            36.0f * u, Muted));
            // Reserves the height of the two texts above, since this board skips the row loop and
            // its spacing.
            y += 260.0f * u;
            continue;
        }
        const float rowHeight = 84.0f * u;
        // The rank is just the position in the list, so entries must arrive best first, and equal
        // scores still get different ranks.
        const std::size_t rows = std::min(board.entries.size(), ShownRows);
        // On a 1080 by 1920 canvas a single board's rows start at 512; ten rows of 84 end at 1352,
        // above the limit of 1430, so all ten fit.
        for (std::size_t r = 0; r < rows && y + rowHeight <= bottom; ++r) {
            const LeaderboardEntry& entry = board.entries[r];
            // Every other row is shaded, starting with the first, which gets the gold tint.
            if (r % 2 == 0) {
                out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {left, y}, {width, rowHeight - 6.0f * u},
                                                r == 0 ? TopRowShade : RowShade, 16.0f * u));
            }
            const glm::vec4 rankColor = r == 0 ? Gold : White;
            out.push_back(ScreenItem::Label(std::to_string(r + 1), {left + 20.0f * u, y}, {rankWidth, rowHeight},
                                            46.0f * u, rankColor, TextAlign::Left, true));
            out.push_back(
                ScreenItem::Label(Shortened(entry.player, MaxNameCharacters), {left + 20.0f * u + rankWidth, y},
                                  {width - rankWidth - scoreWidth, rowHeight}, 44.0f * u, White, TextAlign::Left));
            out.push_back(ScreenItem::Label(Grouped(entry.score), {left + width - scoreWidth - 20.0f * u, y},
                                            {scoreWidth, rowHeight}, 46.0f * u, White, TextAlign::Right, true));
            y += rowHeight;
        }
        y += 30.0f * u;
    }

    out.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, l.buttonPosition, l.buttonSize,
                                    pressed_ == Control::Button ? ButtonPressed : ButtonColor, l.buttonSize.y * 0.5f));
    out.push_back(
        ScreenItem::Label(Get(PlatformText::BoardClose), l.buttonPosition, l.buttonSize, 54.0f * u, White, TextAlign::Center, true));
    out.push_back(ScreenItem::Label(Get(PlatformText::BoardCloseHint), {left, l.buttonPosition.y + l.buttonSize.y + 24.0f * u},
                                    {width, 50.0f * u}, 34.0f * u, Muted));
    PlatformTexts::SetFontOf(out, first);
}

// The button is tested as a rectangle, the cross as a circle around the middle of its stored box.
// At u = 1 the drawn radius is 46 and touches count up to 64.4 units from the centre.
LeaderboardOverlay::Control LeaderboardOverlay::ControlAt(glm::vec2 p) const {
    if (button_.Contains(p)) return Control::Button;
    const glm::vec2 centre = cross_.min + cross_.size * 0.5f;
    // A little more than the drawn circle, since it is a small target for a finger.
    if (glm::length(p - centre) <= cross_.size.x * 0.5f * 1.4f) return Control::Cross;
    return Control::None;
}

// The press only remembers its control; closing waits for a release over the same one. A press on
// empty panel stores None, so its release does nothing wherever it lands.
void LeaderboardOverlay::Pointer(glm::vec2 canvasPoint, bool down) {
    const Control at = ControlAt(canvasPoint);
    if (down) {
        pressed_ = at;
        return;
    }
    // A press that slides off its control before the release is taken back, as buttons do.
    const bool activate = pressed_ != Control::None && pressed_ == at;
    pressed_ = Control::None;
    if (activate) Close();
}

// Only the press counts, so letting go of a key that was already held when the screen appeared
// does not close it.
void LeaderboardOverlay::Key(Action action, bool down) {
    if (down && (action == Action::Back || action == Action::Confirm)) Close();
}

// An unknown answer returns false and changes nothing. "close" returns true even on a closed
// overlay, where Close has no further effect.
bool LeaderboardOverlay::Answer(std::string_view answer) {
    if (answer != "close") return false;
    Close();
    return true;
}

void LeaderboardOverlay::Close() {
    if (closed_) return;
    // Set before the calls below, so that a Close reached again from one of them returns at once
    // and onClosed_ cannot run twice.
    closed_ = true;
    Overlays::Answered(*this, "close");
    Overlays::Close(this);
    if (onClosed_) onClosed_();
}

} // namespace engine::sdk
