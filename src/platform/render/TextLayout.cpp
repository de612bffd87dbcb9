#include "platform/render/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The length of the UTF-8 character starting `text`, within it; a broken byte counts as one.
std::size_t CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size());
}

// `piece` shortened to at most `bytes`, never inside a character.
std::string_view Prefix(std::string_view piece, std::size_t bytes) {
    if (piece.size() <= bytes) return piece;
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
    return piece.substr(0, cut);
}

class Breaker {
public:
    Breaker(std::string_view text, int wrapWidth, TextLayout::Measure& measure)
        : text_(text), wrap_(wrapWidth), measure_(measure),
          // A character is a pixel wide at least, so a line never holds more characters than its
          // width: longer pieces are too wide unmeasured, which keeps every measure short.
          pieceCap_(4 * (static_cast<std::size_t>(std::max(wrapWidth, 0)) + 1)) {}

    TextLayout::Lines Run() {
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = std::min(text_.find_first_of("\r\n", at), text_.size());
            if (!(wrap_ > 0 ? Wrap(at, end) : Add(at, end, measure_.Width(text_.substr(at, end - at))))) break;
            if (end == text_.size()) break;
            at = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
            // A break at the very end starts no line of its own.
            if (at == text_.size()) break;
        }
        if (out_.lines.empty()) out_.lines.push_back({});
        return std::move(out_);
    }

private:
    bool Add(std::size_t begin, std::size_t end, int width) {
        if (out_.lines.size() == TextLayout::MaxLines) {
            out_.cut = true;
            return false;
        }
        out_.lines.push_back({begin, end, width});
        return true;
    }

    // Lays the paragraph text_[begin, end) into lines of at most wrap_ pixels: each line takes as
    // much as fits and gives back the part of a word cut at its end, unless that word is all it holds.
    bool Wrap(std::size_t begin, std::size_t end) {
        std::size_t lineBegin = begin;
        do {
            const std::string_view rest = text_.substr(lineBegin, end - lineBegin);
            const std::string_view piece = Prefix(rest, pieceCap_);
            std::size_t fit = std::min(measure_.Fit(piece, wrap_), piece.size());
            if (fit < rest.size() && !IsSpace(rest[fit])) {
                std::size_t space = fit;
                while (space > 0 && !IsSpace(rest[space - 1])) --space;
                if (space > 0) fit = space;  // back to the end of the last whole word
            }
            if (fit == 0) fit = CharacterLength(rest);
            std::size_t lineEnd = lineBegin + fit;
            std::size_t next = lineEnd;
            while (lineEnd > lineBegin && IsSpace(text_[lineEnd - 1])) --lineEnd;
            while (next < end && IsSpace(text_[next])) ++next;
            // SDL_ttf's wrapped text keeps the space a line breaks at, and aligns the line with it.
            if (lineEnd > lineBegin && lineEnd < next && next < end) ++lineEnd;
            if (lineEnd == lineBegin && next == end && lineBegin != begin) break;  // spaces after the last word
            if (!Add(lineBegin, lineEnd, lineEnd > lineBegin ? measure_.Width(text_.substr(lineBegin, lineEnd - lineBegin)) : 0)) {
                return false;
            }
            lineBegin = next;
        } while (lineBegin < end);
        return true;
    }

    std::string_view text_;
    int wrap_;
    TextLayout::Measure& measure_;
    std::size_t pieceCap_;
    TextLayout::Lines out_;
};

} // namespace

TextLayout::Lines TextLayout::Break(std::string_view text, int wrapWidth, Measure& measure) {
    return Breaker(text, wrapWidth, measure).Run();
}

} // namespace engine
