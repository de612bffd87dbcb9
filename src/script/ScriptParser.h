#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkar::script {

// One line of a play script. A script is plain text, one step a line, `#` starting a comment:
//   seed N                      the shared random generator's seed (first, before any other step)
//   wait SECONDS | frames N     let game time or frames pass
//   press|release left|right, hold left|right SECONDS
//   click NAME | back | pause | resume | autopilot on|off | quit
//   ad watch|close|leave, store confirm|cancel    answer the dialog on screen
//   until context NAME [SECONDS]
//   expect context NAME | shown NAME | hidden NAME | text NAME "TEXT" | pref KEY VALUE
//          | event NAME [N] | log "TEXT"
//   recorded FRAMES CHECKSUM    a recording's last line: its frame count and the checksum of
//                               every step above it
// Names and texts may be written in double quotes, with \" \\ and \n inside. An object's NAME
// may pick one of several objects (see ObjectPath.h).
enum class StepKind {
    Seed,
    Wait,
    Frames,
    Press,
    Release,
    Hold,
    Click,
    Back,
    Pause,
    Resume,
    Ad,
    Store,
    Autopilot,
    UntilContext,
    ExpectContext,
    ExpectShown,
    ExpectHidden,
    ExpectText,
    ExpectPref,
    ExpectEvent,
    ExpectLog,
    Quit,
    Recorded,
};

enum class Side { Left, Right };

struct Step {
    StepKind kind = StepKind::Quit;
    int line = 0;
    Side side = Side::Left;  // Press, Release, Hold
    double seconds = 0.0;    // Wait, Hold, UntilContext
    int64_t count = -1;      // Frames, Recorded; ExpectEvent: how many times, -1 for at least once
    uint64_t seed = 0;       // Seed
    bool on = false;         // Autopilot
    std::string name;        // the object, context, key, event or answer the step is about
    std::string text;        // ExpectText, ExpectLog; ExpectPref: the value; Recorded: the checksum
};

struct Script {
    std::string file; // as named to the player, for the messages
    std::vector<Step> steps;
};

struct Parsed {
    Script script;
    std::string error; // "FILE:LINE: what is wrong"; empty when the whole text parsed
    bool ok() const { return error.empty(); }
};

inline constexpr std::size_t MaxLineBytes = 1000;
inline constexpr std::size_t MaxScriptBytes = 8u << 20;
inline constexpr double DefaultUntilSeconds = 120.0;

// Parses the whole text; the first bad line stops it. `contextNames` are the screen contexts
// that `until context` and `expect context` may name.
Parsed Parse(std::string_view text, std::string_view file, const std::vector<std::string>& contextNames);
// Reads the file through the capped reader, then parses it.
Parsed Load(const std::string& path, const std::vector<std::string>& contextNames);

// The checksum a recording's closing line gives for the steps above it: of each step as Format
// writes it, so comments and spacing do not count, but every changed, added or removed step does.
class StepChecksum {
public:
    void Add(const Step& step);
    // Sixteen lower-case hexadecimal digits.
    std::string Hex() const;

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// Whether the script is a whole recording: it ends with its `recorded` line and that line's
// checksum is the one of the steps above it. Empty when it is, else "FILE[:LINE]: what is wrong".
// A script without the line passes unless `required` (a replay requires it).
std::string CheckRecording(const Script& script, bool required);

// The text as a double-quoted script word, escaped so that it parses back to itself.
std::string Quote(std::string_view text);
// The text as one script word: bare where it parses back as itself, else quoted.
std::string AsWord(std::string_view text);
// The step as a script line (without its line number).
std::string Format(const Step& step);

} // namespace velkar::script
