#include "platform/device/ToastOverlay.h"

#include "platform/device/Toast.h"
#include "platform/ui/PlatformTexts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::Toast {
namespace {

// Rough advance of one character of the family, as a share of its size; enough to size the box.
float CharacterWidth(FontFamily font) { return font == FontFamily::Extended ? 1.0f : 0.55f; }

bool Wide(char32_t p) {
    return (p >= 0x1100 && p <= 0x115F) || (p >= 0x2E80 && p <= 0xA4CF) || (p >= 0xAC00 && p <= 0xD7A3) ||
           (p >= 0xF900 && p <= 0xFAFF) || (p >= 0xFF00 && p <= 0xFF60);
}

// The width of `text` in characters of CharacterWidth: Chinese, Japanese and Korean characters are
// set about a whole font size wide, so each counts as two.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        count += Wide(point) ? 2 : 1;
        i += length;
    }
    return count;
}

// Greedy word wrap to at most `maxCharacters` per line; a word longer than a line keeps its own line.
std::vector<std::string> Wrap(const std::string& text, std::size_t maxCharacters) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the joining space. With a limit of 10, "hello big" (9) and "world" (5) would
        // make 15, so "world" starts a new line. A line that is still empty takes its word
        // whatever the length.
        if (!line.empty() && CodePoints(line) + 1 + CodePoints(word) > maxCharacters) {
            lines.push_back(line);
            line.clear();
        }
        // Repeated spaces give empty words, which are skipped, so they shrink to one space.
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

float Opacity(const Shown& shown) {
    const double in = shown.elapsed / FadeInSeconds;
    const double out = (shown.duration - shown.elapsed) / FadeOutSeconds;
    const double a = std::clamp(std::min(in, out), 0.0, 1.0);
    // Steps of 1/16 keep the text renderer from caching a new texture for every frame of a fade.
    return static_cast<float>(std::ceil(a * 16.0) / 16.0);
}

// Where the toast's box and text go on a canvas of that size; nothing for an empty message.
struct Layout {
    glm::vec2 boxPosition{0.0f};
    glm::vec2 boxSize{0.0f};
    glm::vec2 padding{0.0f};
    glm::vec2 textSize{0.0f};
    float fontSize = 0.0f;
    std::string text; // the message's lines
};

std::optional<Layout> Lay(const Shown& shown, glm::vec2 canvas) {
    if (shown.message.empty() || !(canvas.x > 0.0f && canvas.y > 0.0f)) return std::nullopt;
    const float fontSize = std::min(canvas.x, canvas.y) * 0.042f;
    const float padX = fontSize * 0.9f, padY = fontSize * 0.55f;
    const float maxTextWidth = canvas.x * 0.84f - 2.0f * padX;
    const float characterWidth = CharacterWidth(shown.font);
    const auto maxCharacters =
        std::max<std::size_t>(1, static_cast<std::size_t>(maxTextWidth / (fontSize * characterWidth)));
    const std::vector<std::string> lines = Wrap(shown.message, maxCharacters);
    if (lines.empty()) return std::nullopt;

    Layout laid;
    std::size_t widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, CodePoints(line));
        laid.text += (laid.text.empty() ? "" : "\n") + line;
    }
    const float lineHeight = fontSize * 1.25f;
    laid.textSize = {std::min(static_cast<float>(widest) * fontSize * characterWidth, maxTextWidth),
                     lineHeight * static_cast<float>(lines.size())};
    laid.padding = {padX, padY};
    laid.boxSize = laid.textSize + 2.0f * laid.padding;
    laid.boxPosition = {(canvas.x - laid.boxSize.x) * 0.5f, canvas.y * 0.88f - laid.boxSize.y};
    laid.fontSize = fontSize;
    return laid;
}

} // namespace

void AppendTo(DrawList& list, double now) {
    const std::optional<Shown> shown = Showing(now);
    if (!shown) return;
    std::optional<Layout> laid = Lay(*shown, list.canvasSize);
    if (!laid) return;
    const float alpha = Opacity(*shown);

    ScreenItem box;
    box.kind = ScreenItem::Kind::RoundedRect;
    box.position = laid->boxPosition;
    box.size = laid->boxSize;
    box.cornerRadius = std::min(laid->boxSize.y * 0.5f, laid->fontSize * 0.9f);
    box.color = {0.13f, 0.13f, 0.13f, 0.88f * alpha};
    list.screen.push_back(std::move(box));

    ScreenItem label;
    label.kind = ScreenItem::Kind::Text;
    label.position = laid->boxPosition + laid->padding;
    label.size = laid->textSize;
    label.text = std::move(laid->text);
    label.fontSize = laid->fontSize;
    label.font = shown->font;
    label.align = TextAlign::Center;
    label.color = {1.0f, 1.0f, 1.0f, alpha};
    label.font = PlatformTexts::Font();
    list.screen.push_back(std::move(label));
}

bool TapAt(glm::vec2 canvasPoint, glm::vec2 canvasSize, double now) {
    const std::function<void()> action = Tapped(now, [&](const Shown& shown) {
        const std::optional<Layout> laid = Lay(shown, canvasSize);
        if (!laid) return false;
        const glm::vec2 from = laid->boxPosition, to = laid->boxPosition + laid->boxSize;
        return canvasPoint.x >= from.x && canvasPoint.y >= from.y && canvasPoint.x <= to.x && canvasPoint.y <= to.y;
    });
    // Run outside the toast's lock: the action may show another message.
    if (!action) return false;
    action();
    return true;
}

} // namespace engine::Toast
