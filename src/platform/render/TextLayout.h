#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

// Where a text's lines begin and end: at line breaks ('\n', "\r\n" or a lone '\r') and, given a
// width, between words, or inside a word that is wider than a line on its own. The work is linear
// in the text's length, and a text of more than MaxLines lines is cut after the last of them.
class TextLayout {
public:
    // More lines than any screen shows; a text beyond them is hostile or broken.
    static constexpr std::size_t MaxLines = 64;

    // How wide a piece of text is drawn. Only pieces of one line at most are asked about.
    class Measure {
    public:
        virtual ~Measure() = default;
        // The width in pixels of `piece`.
        virtual int Width(std::string_view piece) = 0;
        // How many bytes of whole characters from the start of `piece` fit in `width` pixels.
        virtual std::size_t Fit(std::string_view piece, int width) = 0;
    };

    struct Line {
        std::size_t begin = 0;  // byte range of the line in the text, line break left out and,
        std::size_t end = 0;    // when wrapped, all but one of the spaces it was broken at
        int width = 0;
    };
    struct Lines {
        std::vector<Line> lines;  // at least one, empty for an empty text
        bool cut = false;         // the text went on past MaxLines lines
    };

    // The lines of the UTF-8 `text`; with `wrapWidth` above 0 none is wider than that, except a
    // single character wider on its own.
    static Lines Break(std::string_view text, int wrapWidth, Measure& measure);
};

} // namespace engine
