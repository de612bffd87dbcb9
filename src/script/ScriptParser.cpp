/*
 * Reads test scripts into steps and writes steps back as text. Parse takes a script line by line:
 * Split cuts a line into words, LineReader turns the words into one Step, and the first error ends
 * the parse with its file and line. Format goes the other way with Quote, AsWord and Number.
 * StepChecksum hashes Format's text, and CheckRecording compares that sum with a recording's
 * closing line. Reading and writing therefore have to change together, or recordings stop
 * matching.
 */
#include "script/ScriptParser.h"

#include "platform/files/CappedFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace velkar::script {
namespace {

// `text` holds the word with its quotes and escapes already taken off. `quoted` is kept because it
// still matters later: a step's name may not be quoted, and an expected TEXT must be.
struct Word {
    std::string text;
    bool quoted = false;
};

// A line's words, or the reason it has none that make sense.
struct Words {
    // May hold the words before the mistake when `error` is set, so look at `error` first.
    std::vector<Word> words;
    std::string error;
};

// For error messages: the escapes of Quote keep a word with a line break in it on one line of
// output.
std::string Shown(std::string_view text) { return Quote(text); }

// Spaces and tabs separate words, and a # outside quotes ends the line even right after a word, so
// wait 2#x gives the words wait and 2.
Words Split(std::string_view line) {
    Words out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Word word;
        if (c == '"') {
            word.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                const char q = line[i];
                if (q == '"') {
                    // The break skips the loop's own step, so the closing quote is passed here.
                    closed = true;
                    ++i;
                    break;
                }
                if (q != '\\') {
                    word.text += q;
                    continue;
                }
                // A backslash as the line's last character leaves `closed` false and is reported
                // as text that is not closed.
                if (++i == line.size()) break;
                switch (line[i]) {
                case '"': word.text += '"'; break;
                case '\\': word.text += '\\'; break;
                case 'n': word.text += '\n'; break;
                default: out.error = "unknown escape \"\\" + std::string(1, line[i]) + "\" in quoted text"; return out;
                }
            }
            if (!closed) {
                out.error = "quoted text is not closed";
                return out;
            }
            // Without this, "a"b would silently become two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
                out.error = "quoted text must be followed by a space";
                return out;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
                if (line[i] == '"') {
                    out.error = "a quote inside a word; quote the whole word";
                    return out;
                }
                word.text += line[i++];
            }
        }
        // An empty pair of quotes is stored too, as a word with empty text.
        out.words.push_back(std::move(word));
    }
    return out;
}

// Digits only, at most `maxDigits` of them, and no more than `max`.
template <class T>
std::optional<T> WholeNumber(std::string_view text, std::size_t maxDigits, T max) {
    // With everything but digits refused first, from_chars cannot stop early or meet a minus sign,
    // so its end position needs no check. Leading zeros count towards maxDigits.
    if (text.empty() || text.size() > maxDigits || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    T value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digit limit alone does not prevent overflow: 18446744073709551616 has 20 digits like the
    // largest 64-bit number, and from_chars reports it as out of range.
    if (ec != std::errc{} || value > max) return std::nullopt;
    return value;
}

// Decimal seconds such as 2, 0.5 or 1.25; no signs, exponents or names of infinities.
std::optional<double> Seconds(std::string_view text, double max) {
    // The number readers below would take .5 and 5. as numbers; a script must have a digit on both
    // sides of the point.
    if (text.empty() || text.size() > 16 || text.front() == '.' || text.back() == '.') return std::nullopt;
    if (std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
        return std::nullopt;
    }
#if defined(__cpp_lib_to_chars)
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value > max) return std::nullopt;
#else
    // A C++ library without floating-point from_chars: the text is plain digits with at most one
    // point, which strtod reads the same in the "C" locale the game keeps.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value) || value > max) return std::nullopt;
#endif
    return value;
}

// This limit and MaxCount are spelled out again in the messages of SecondsArgument and
// CountArgument; change them together.
constexpr double MaxSeconds = 1000000.0;
constexpr int64_t MaxCount = 1000000000;

// Reads one line's step; `error` says what is wrong without the place.
class LineReader {
public:
    // The context names are held by reference and must outlive the reader. The words must not be
    // empty, as Read looks at the first one at once; Parse skips lines without words.
    LineReader(std::vector<Word> words, const std::vector<std::string>& contexts)
        : words_(std::move(words)), contexts_(contexts) {}

    // Meant for one call per reader, since next_ only moves forward. Each branch sets usage_
    // before it reads its arguments, because Fail puts the usage in front of its message.
    std::optional<Step> Read() {
        const std::string& verb = words_[0].text;
        if (words_[0].quoted) {
            error = "a step starts with its name, not with quoted text";
            return std::nullopt;
        }
        usage_ = verb;
        Step step;
        if (verb == "seed") {
            usage_ = "seed N";
            const auto n = Argument<uint64_t>("N", [](const Word& w) { return WholeNumber<uint64_t>(w.text, 20, UINT64_MAX); },
                                              "a whole number from 0 to 18446744073709551615");
            if (!n) return std::nullopt;
            step.kind = StepKind::Seed;
            step.seed = *n;
        } else if (verb == "wait") {
            usage_ = "wait SECONDS";
            const auto s = SecondsArgument();
            if (!s) return std::nullopt;
            step.kind = StepKind::Wait;
            step.seconds = *s;
        } else if (verb == "frames") {
            usage_ = "frames N";
            const auto n = CountArgument("N");
            if (!n) return std::nullopt;
            step.kind = StepKind::Frames;
            step.count = *n;
        } else if (verb == "press" || verb == "release" || verb == "hold") {
            const bool hold = verb == "hold";
            usage_ = verb + (hold ? " left|right SECONDS" : " left|right");
            const auto side = Choice<Side>("left|right", {{"left", Side::Left}, {"right", Side::Right}});
            if (!side) return std::nullopt;
            step.side = *side;
            step.kind = verb == "press" ? StepKind::Press : verb == "release" ? StepKind::Release : StepKind::Hold;
            if (hold) {
                const auto s = SecondsArgument();
                if (!s) return std::nullopt;
                step.seconds = *s;
            }
        } else if (verb == "click") {
            usage_ = "click NAME";
            if (!Name(step.name, "NAME")) return std::nullopt;
            step.kind = StepKind::Click;
        } else if (verb == "back" || verb == "pause" || verb == "resume" || verb == "quit") {
            step.kind = verb == "back" ? StepKind::Back : verb == "pause" ? StepKind::Pause
                      : verb == "resume" ? StepKind::Resume : StepKind::Quit;
        } else if (verb == "ad" || verb == "store") {
            const bool ad = verb == "ad";
            const std::string choices = ad ? "watch|close|leave" : "confirm|cancel";
            usage_ = verb + " " + choices;
            const auto answer = ad ? Choice<std::string>(choices, {{"watch", "watch"}, {"close", "close"}, {"leave", "leave"}})
                                   : Choice<std::string>(choices, {{"confirm", "confirm"}, {"cancel", "cancel"}});
            if (!answer) return std::nullopt;
            step.kind = ad ? StepKind::Ad : StepKind::Store;
            // The answer is kept as the word itself, which Format writes back unchanged.
            step.name = *answer;
        } else if (verb == "autopilot") {
            usage_ = "autopilot on|off";
            const auto on = Choice<bool>("on|off", {{"on", true}, {"off", false}});
            if (!on) return std::nullopt;
            step.kind = StepKind::Autopilot;
            step.on = *on;
        } else if (verb == "until") {
            usage_ = "until context NAME [SECONDS]";
            if (!Keyword("context")) return std::nullopt;
            if (!ContextName(step.name)) return std::nullopt;
            step.kind = StepKind::UntilContext;
            // Format writes the time every time, so a step read without one comes back with this
            // default spelled out.
            step.seconds = DefaultUntilSeconds;
            if (next_ < words_.size()) {
                const auto s = SecondsArgument();
                if (!s) return std::nullopt;
                // SecondsArgument accepts 0, which suits wait and hold, so the stricter rule is
                // applied here. It has already moved next_ on, hence the - 1 to show the word it
                // took.
                if (*s <= 0.0) return Fail("SECONDS must be more than 0, found " + Shown(words_[next_ - 1].text));
                step.seconds = *s;
            }
        } else if (verb == "expect") {
            if (!ReadExpect(step)) return std::nullopt;
        } else if (verb == "recorded") {
            usage_ = "recorded FRAMES CHECKSUM";
            const auto n = CountArgument("FRAMES");
            if (!n) return std::nullopt;
            const Word* checksum = Next("CHECKSUM");
            if (!checksum) return std::nullopt;
            // Capital A to F are refused because Hex writes small letters and CheckRecording
            // compares the two as text.
            const bool hex = checksum->text.size() == 16 && std::all_of(checksum->text.begin(), checksum->text.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            });
            if (!hex) return Fail("CHECKSUM must be 16 hexadecimal digits (0-9, a-f), found " + Shown(checksum->text));
            step.kind = StepKind::Recorded;
            step.count = *n;
            step.text = checksum->text;
        } else {
            error = "unknown step " + Shown(verb);
            return std::nullopt;
        }
        // Checked once for all steps, so the branches above can leave extra words alone: wait 2 3
        // fails here on the 3.
        if (next_ < words_.size()) return Fail("unexpected " + Shown(words_[next_].text) + " after the step");
        return step;
    }

    // Empty until something fails; Parse adds the file and line in front of it.
    std::string error;

private:
    // Reads what follows the word expect. Returns false with `error` set when it makes no sense;
    // `step` may then be partly filled, and Read drops it.
    bool ReadExpect(Step& step) {
        usage_ = "expect context|shown|hidden|text|pref|event|log ...";
        if (next_ >= words_.size()) {
            Fail("missing what to expect");
            return false;
        }
        const Word& what = words_[next_++];
        if (what.text == "context") {
            usage_ = "expect context NAME";
            step.kind = StepKind::ExpectContext;
            return ContextName(step.name);
        }
        if (what.text == "shown" || what.text == "hidden") {
            usage_ = "expect " + what.text + " NAME";
            step.kind = what.text == "shown" ? StepKind::ExpectShown : StepKind::ExpectHidden;
            return Name(step.name, "NAME");
        }
        if (what.text == "text") {
            usage_ = "expect text NAME \"TEXT\"";
            step.kind = StepKind::ExpectText;
            // The && keeps the order of the words: TEXT is read after NAME, and not at all when
            // NAME failed.
            return Name(step.name, "NAME") && QuotedText(step.text);
        }
        if (what.text == "pref") {
            usage_ = "expect pref KEY VALUE";
            step.kind = StepKind::ExpectPref;
            if (!Name(step.name, "KEY")) return false;
            if (next_ >= words_.size()) {
                Fail("missing VALUE");
                return false;
            }
            // Taken without Name, so the value may be empty: "" is a value that can be expected,
            // while an empty KEY is refused.
            step.text = words_[next_++].text;
            return true;
        }
        if (what.text == "event") {
            usage_ = "expect event NAME [N]";
            step.kind = StepKind::ExpectEvent;
            if (!Name(step.name, "NAME")) return false;
            // Without N the count keeps the value a new Step has. Format leaves out a negative
            // count.
            if (next_ < words_.size()) {
                const auto n = CountArgument("N");
                if (!n) return false;
                step.count = *n;
            }
            return true;
        }
        if (what.text == "log") {
            usage_ = "expect log \"TEXT\"";
            step.kind = StepKind::ExpectLog;
            return QuotedText(step.text);
        }
        Fail("cannot expect " + Shown(what.text) + "; expect context, shown, hidden, text, pref, event or log");
        return false;
    }

    // Returns nullopt so that functions giving an optional can fail in one statement; those giving
    // a bool call it and then return false. The first message wins. The line wait x gives: wait
    // SECONDS: SECONDS must be a number of seconds from 0 to 1000000, found "x".
    std::nullopt_t Fail(std::string what) {
        if (error.empty()) error = usage_ + ": " + std::move(what);
        return std::nullopt;
    }

    // Takes the next word, or fails and returns null. The pointer stays good for the reader's
    // life, as words_ does not change after construction.
    const Word* Next(std::string_view placeholder) {
        if (next_ >= words_.size()) {
            Fail("missing " + std::string(placeholder));
            return nullptr;
        }
        return &words_[next_++];
    }

    // `parse` turns a word into an optional value, and `wanted` completes the sentence "must be
    // ..." when it gives none. A missing word has already been reported by Next.
    template <class T, class Parse>
    std::optional<T> Argument(std::string_view placeholder, Parse parse, std::string_view wanted) {
        const Word* w = Next(placeholder);
        if (!w) return std::nullopt;
        std::optional<T> value = parse(*w);
        if (!value) return Fail(std::string(placeholder) + " must be " + std::string(wanted) + ", found " + Shown(w->text));
        return value;
    }

    std::optional<double> SecondsArgument() {
        return Argument<double>("SECONDS", [](const Word& w) { return Seconds(w.text, MaxSeconds); },
                                "a number of seconds from 0 to 1000000");
    }

    std::optional<int64_t> CountArgument(std::string_view placeholder) {
        // Ten digits are as many as MaxCount has; a ten-digit number above it is refused by the
        // value check.
        return Argument<int64_t>(placeholder, [](const Word& w) { return WholeNumber<int64_t>(w.text, 10, MaxCount); },
                                 "a whole number from 0 to 1000000000");
    }

    // `choices` is the text shown to the reader and `options` is what is accepted, so a new option
    // has to go into both. The match is exact, capitals included.
    template <class T>
    std::optional<T> Choice(std::string_view choices, std::vector<std::pair<std::string_view, T>> options) {
        const Word* w = Next(choices);
        if (!w) return std::nullopt;
        for (const auto& [word, value] : options) {
            if (w->text == word) return value;
        }
        return Fail("expected " + std::string(choices) + ", found " + Shown(w->text));
    }

    bool Keyword(std::string_view keyword) {
        const Word* w = Next(keyword);
        if (!w) return false;
        if (w->text != keyword) {
            Fail("expected " + std::string(keyword) + ", found " + Shown(w->text));
            return false;
        }
        return true;
    }

    // Takes a quoted or a bare word, so names with spaces work when quoted. `out` is left alone on
    // failure.
    bool Name(std::string& out, std::string_view placeholder) {
        const Word* w = Next(placeholder);
        if (!w) return false;
        if (w->text.empty()) {
            Fail(std::string(placeholder) + " must not be empty");
            return false;
        }
        out = w->text;
        return true;
    }

    // Checking against the known names here makes a misspelt context fail when the script is read,
    // with the valid names listed, and not in the middle of a run.
    bool ContextName(std::string& out) {
        if (!Name(out, "NAME")) return false;
        if (std::find(contexts_.begin(), contexts_.end(), out) != contexts_.end()) return true;
        std::string known;
        for (const std::string& c : contexts_) known += (known.empty() ? "" : ", ") + c;
        Fail("no context is named " + Shown(out) + " (contexts: " + known + ")");
        return false;
    }

    // Insists on quotes but lets the text between them be empty.
    bool QuotedText(std::string& out) {
        const Word* w = Next("\"TEXT\"");
        if (!w) return false;
        if (!w->quoted) {
            Fail("TEXT must be in double quotes, found " + Shown(w->text));
            return false;
        }
        out = w->text;
        return true;
    }

    std::vector<Word> words_;
    const std::vector<std::string>& contexts_;
    // The first word not yet read. It starts at 1 because word 0 is the step's name.
    std::size_t next_ = 1;
    std::string usage_;
};

// Plain decimals, as Seconds reads them: never an exponent, no trailing zeros.
std::string Number(double s) {
    // Six decimals always leave a point in the text, and it stops the removal of zeros: 100
    // becomes 100.000000, then 100. and at last 100, while 1.25 keeps its two decimals.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", s);
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

} // namespace

// On an error the result still holds the steps read before it, so look at `error` before using the
// script.
Parsed Parse(std::string_view text, std::string_view file, const std::vector<std::string>& contextNames) {
    Parsed out;
    out.script.file = std::string(file);
    int lineNumber = 0;
    bool stepSeen = false;
    bool recordedSeen = false;
    // Editors on some desktops begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::size_t at = text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    while (at < text.size()) {
        ++lineNumber;
        // A last line without a line break ends at the text's end. `at` then lies past the end,
        // which stops the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Takes off the carriage return of a Windows line ending, which the control character
        // check below would refuse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& what) {
            out.error = std::string(file) + ":" + std::to_string(lineNumber) + ": " + what;
            return out;
        };
        if (line.size() > MaxLineBytes) return fail("the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
        for (const char c : line) {
            // Where char is signed, the bytes of UTF-8 letters are negative and would count as
            // below 0x20; the cast keeps them out of this test.
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", u);
                return fail(std::string("control character ") + code + " in the line");
            }
        }
        Words words = Split(line);
        if (!words.error.empty()) return fail(words.error);
        // Blank and comment lines count for the line number but not as steps, so they may stand
        // before seed and after the recorded line.
        if (words.words.empty()) continue;
        LineReader reader(std::move(words.words), contextNames);
        std::optional<Step> step = reader.Read();
        if (!step) return fail(reader.error);
        // stepSeen is set by any step, an earlier seed included, so a second seed is refused as
        // well.
        if (step->kind == StepKind::Seed && stepSeen) return fail("seed must come before every other step");
        if (recordedSeen) return fail("nothing may follow a recording's closing recorded line");
        stepSeen = true;
        recordedSeen = step->kind == StepKind::Recorded;
        step->line = lineNumber;
        out.script.steps.push_back(std::move(*step));
    }
    return out;
}

// A file that cannot be read, or is larger than MaxScriptBytes, gives an error without a line
// number and a script without steps.
Parsed Load(const std::string& path, const std::vector<std::string>& contextNames) {
    const engine::Files::CappedRead read = engine::Files::ReadCapped(path, MaxScriptBytes);
    if (read.state != engine::Files::CappedRead::State::Good) {
        Parsed out;
        out.script.file = path;
        out.error = path + ": cannot read the script: " + read.reason;
        return out;
    }
    return Parse(read.bytes, path, contextNames);
}

// Hashes what Format writes and not the source line, so extra spaces, comments and a 2.0 in place
// of 2 leave the sum as it was. Changing how Format writes a step changes the sum of every
// recording that has one.
void StepChecksum::Add(const Step& step) {
    // 64-bit FNV-1a over the step's line and its newline.
    const std::string line = Format(step) + "\n";
    for (const char c : line) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the hash's upper bits
        // where char is signed.
        hash_ ^= static_cast<unsigned char>(c);
        hash_ *= 1099511628211ull;
    }
}

// Padded with zeros to 16 digits, the form Read demands of a CHECKSUM; the buffer's 17th byte is
// for the terminator.
std::string StepChecksum::Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

// Empty text means nothing is wrong. `required` decides only whether the closing line may be
// absent; when it is there, its checksum is compared either way.
std::string CheckRecording(const Script& script, bool required) {
    if (script.steps.empty() || script.steps.back().kind != StepKind::Recorded) {
        if (!required) return {};
        return script.file + ": the recording does not end with its \"recorded FRAMES CHECKSUM\" line; it was cut short, "
                             "or it is not a recording";
    }
    StepChecksum checksum;
    // Leaves out the last step, the closing line itself, since it carries the sum of those before
    // it.
    for (std::size_t i = 0; i + 1 < script.steps.size(); ++i) checksum.Add(script.steps[i]);
    const Step& closing = script.steps.back();
    if (checksum.Hex() == closing.text) return {};
    return script.file + ":" + std::to_string(closing.line) + ": the steps above do not match the recording's checksum " +
           closing.text + " (they give " + checksum.Hex() + "): a step was changed, added or removed";
}

// The reverse of the quoted branch in Split: the same three escapes, and other characters pass as
// they are. A new escape has to be added in both places.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Quotes whatever Split would not read back as one bare word, empty text included.
// Default/OwnedButton stays as it is; Play Again gets quotes.
std::string AsWord(std::string_view text) {
    const bool bare = !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    return bare ? std::string(text) : Quote(text);
}

// Gives the one standard spelling of a step, which Parse can read and StepChecksum hashes.
std::string Format(const Step& step) {
    const std::string side = step.side == Side::Left ? "left" : "right";
    switch (step.kind) {
    case StepKind::Seed: return "seed " + std::to_string(step.seed);
    case StepKind::Wait: return "wait " + Number(step.seconds);
    case StepKind::Frames: return "frames " + std::to_string(step.count);
    case StepKind::Press: return "press " + side;
    case StepKind::Release: return "release " + side;
    case StepKind::Hold: return "hold " + side + " " + Number(step.seconds);
    case StepKind::Click: return "click " + AsWord(step.name);
    case StepKind::Back: return "back";
    case StepKind::Pause: return "pause";
    case StepKind::Resume: return "resume";
    case StepKind::Ad: return "ad " + step.name;
    case StepKind::Store: return "store " + step.name;
    case StepKind::Autopilot: return std::string("autopilot ") + (step.on ? "on" : "off");
    case StepKind::UntilContext: return "until context " + step.name + " " + Number(step.seconds);
    case StepKind::ExpectContext: return "expect context " + step.name;
    case StepKind::ExpectShown: return "expect shown " + AsWord(step.name);
    case StepKind::ExpectHidden: return "expect hidden " + AsWord(step.name);
    // Uses Quote and not AsWord for the text, because QuotedText refuses a bare word even when it
    // has no spaces.
    case StepKind::ExpectText: return "expect text " + AsWord(step.name) + " " + Quote(step.text);
    case StepKind::ExpectPref: return "expect pref " + AsWord(step.name) + " " + AsWord(step.text);
    case StepKind::ExpectEvent:
        return "expect event " + AsWord(step.name) + (step.count >= 0 ? " " + std::to_string(step.count) : "");
    case StepKind::ExpectLog: return "expect log " + Quote(step.text);
    case StepKind::Quit: return "quit";
    case StepKind::Recorded: return "recorded " + std::to_string(step.count) + " " + step.text;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, which lets a
    // compiler warn when a new kind is not handled.
    return "quit";
}

} // namespace velkar::script
