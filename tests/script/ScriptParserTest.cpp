// Play scripts as text: what each kind of bad line says, and lines that read back as written.
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velkar::script::Parse;
using velkar::script::Parsed;
using velkar::script::Side;
using velkar::script::Step;
using velkar::script::StepKind;

// The closing line a recorder writes after these lines.
std::string Closing(const std::string& lines, int64_t frames) {
    // The checksum is taken over the steps that Parse reads from the lines, not over their bytes,
    // so comments and spacing in them leave it alone. The error of the parse is not looked at, so
    // the lines passed in must be good ones.
    const Parsed parsed = Parse(lines, "rec", velkar::script::ScreenContextNames());
    velkar::script::StepChecksum checksum;
    for (const Step& step : parsed.script.steps) checksum.Add(step);
    // The frame count is written as the caller gives it; nothing here adds it up from the steps.
    return "recorded " + std::to_string(frames) + " " + checksum.Hex() + "\n";
}

} // namespace

// The bad line is always the fourth, after a comment, a blank line and a good step, so the message
// also shows that the place counts every line.
TEST(ScriptParser, EachKindOfBadLineSaysWhereAndWhatIsWrong) {
    // `line` goes in without its newline, and `message` is only what follows the file name and
    // place.
    struct Case {
        std::string line;
        std::string message;
    };
    // Some rows are bad only through form or position. 1e3 is 1000 and within the range, yet
    // exponents are refused; "seed 5" is good on its own and fails because "frames 1" stands
    // before it; "game" fails because context names are matched with their case.
    const std::vector<Case> cases{
        {"jump", "unknown step \"jump\""},
        {"\"wait\" 1", "a step starts with its name, not with quoted text"},
        {"wait", "wait SECONDS: missing SECONDS"},
        {"wait -1", "wait SECONDS: SECONDS must be a number of seconds from 0 to 1000000, found \"-1\""},
        {"wait 1e3", "wait SECONDS: SECONDS must be a number of seconds from 0 to 1000000, found \"1e3\""},
        {"wait inf", "wait SECONDS: SECONDS must be a number of seconds from 0 to 1000000, found \"inf\""},
        {"wait 2000000", "wait SECONDS: SECONDS must be a number of seconds from 0 to 1000000, found \"2000000\""},
        {"frames 1.5", "frames N: N must be a whole number from 0 to 1000000000, found \"1.5\""},
        {"frames 99999999999", "frames N: N must be a whole number from 0 to 1000000000, found \"99999999999\""},
        {"press up", "press left|right: expected left|right, found \"up\""},
        {"release", "release left|right: missing left|right"},
        {"hold left", "hold left|right SECONDS: missing SECONDS"},
        {"click", "click NAME: missing NAME"},
        {"click \"\"", "click NAME: NAME must not be empty"},
        {"ad skip", "ad watch|close|leave: expected watch|close|leave, found \"skip\""},
        {"store buy", "store confirm|cancel: expected confirm|cancel, found \"buy\""},
        {"autopilot maybe", "autopilot on|off: expected on|off, found \"maybe\""},
        {"until Game", "until context NAME [SECONDS]: expected context, found \"Game\""},
        {"until context Nowhere",
         "until context NAME [SECONDS]: no context is named \"Nowhere\" (contexts: Start, Exit, Shop, NotEnoughGems, "
         "BuyItem, Game, Tutorial, GameOver, GameOverWithHighscore, LevelPassed, AfterRewardedVideo, NotificationReward)"},
        {"until context Game 0", "until context NAME [SECONDS]: SECONDS must be more than 0, found \"0\""},
        {"expect context game", "expect context NAME: no context is named \"game\" (contexts: Start, Exit, Shop, "
                                "NotEnoughGems, BuyItem, Game, Tutorial, GameOver, GameOverWithHighscore, LevelPassed, "
                                "AfterRewardedVideo, NotificationReward)"},
        {"expect", "expect context|shown|hidden|text|pref|event|log ...: missing what to expect"},
        {"expect weather sunny",
         "expect context|shown|hidden|text|pref|event|log ...: cannot expect \"weather\"; expect context, shown, hidden, "
         "text, pref, event or log"},
        {"expect text ScoreText 12", "expect text NAME \"TEXT\": TEXT must be in double quotes, found \"12\""},
        {"expect pref TutorialPassed", "expect pref KEY VALUE: missing VALUE"},
        {"expect event game_started twice",
         "expect event NAME [N]: N must be a whole number from 0 to 1000000000, found \"twice\""},
        {"expect log open", "expect log \"TEXT\": TEXT must be in double quotes, found \"open\""},
        {"expect log \"open", "quoted text is not closed"},
        {"expect log \"a\\tb\"", "unknown escape \"\\t\" in quoted text"},
        {"expect log \"a\"b", "quoted text must be followed by a space"},
        {"click Start\"Button\"", "a quote inside a word; quote the whole word"},
        {"quit now", "quit: unexpected \"now\" after the step"},
        {"seed 5", "seed must come before every other step"},
        {"wait\x01 1", "control character 0x01 in the line"},
        {"click " + std::string(1000, 'x'), "the line is longer than 1000 bytes"},
        {"recorded 12", "recorded FRAMES CHECKSUM: missing CHECKSUM"},
        {"recorded 12 0123456789ABCDEF",
         "recorded FRAMES CHECKSUM: CHECKSUM must be 16 hexadecimal digits (0-9, a-f), found \"0123456789ABCDEF\""},
        {"recorded -1 0123456789abcdef",
         "recorded FRAMES CHECKSUM: FRAMES must be a whole number from 0 to 1000000000, found \"-1\""},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse("# a scenario\n\nframes 1\n" + c.line + "\nquit\n", "play.txt", velkar::script::ScreenContextNames());
        EXPECT_EQ(parsed.error, "play.txt:4: " + c.message) << c.line;
    }
}

TEST(ScriptParser, ReadsEveryStepWithItsArgumentsAndLine) {
    // The first line ends in a carriage return and newline, the others in a newline alone, so both
    // endings are read within one script. The backslashes are doubled for C++: the script itself
    // holds "a \"b\"\\c\nd" on its text step.
    const Parsed parsed = Parse("seed 42\r\n"
                                "wait 0.5   # half a second\n"
                                "hold right 1.25\n"
                                "click \"Start Button\"\n"
                                "until context LevelPassed\n"
                                "until context GameOver 30\n"
                                "expect text ScoreText \"a \\\"b\\\"\\\\c\\nd\"\n"
                                "expect pref TutorialPassed 1\n"
                                "expect event game_started\n"
                                "expect event level_1_completed 0\n",
                                "p", velkar::script::ScreenContextNames());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const std::vector<Step>& s = parsed.script.steps;
    // This stops the test on a wrong count, since the checks below index the steps up to s[9].
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0].kind, StepKind::Seed);
    // The carriage return at the end of the line is not taken as part of the number.
    EXPECT_EQ(s[0].seed, 42u);
    EXPECT_EQ(s[1].kind, StepKind::Wait);
    EXPECT_DOUBLE_EQ(s[1].seconds, 0.5);
    EXPECT_EQ(s[2].kind, StepKind::Hold);
    EXPECT_EQ(s[2].side, Side::Right);
    EXPECT_DOUBLE_EQ(s[2].seconds, 1.25);
    EXPECT_EQ(s[3].name, "Start Button");
    // Lines are counted from 1, so the fourth line of the text gives 4 although the step's index
    // is 3.
    EXPECT_EQ(s[3].line, 4);
    // Without SECONDS the step gets the default limit at parse time, so whoever plays it finds a
    // usable number in `seconds` either way.
    EXPECT_DOUBLE_EQ(s[4].seconds, velkar::script::DefaultUntilSeconds);
    EXPECT_DOUBLE_EQ(s[5].seconds, 30.0);
    EXPECT_EQ(s[6].text, "a \"b\"\\c\nd");
    EXPECT_EQ(s[7].name, "TutorialPassed");
    // The expected value of a pref stays text even when it looks like a number.
    EXPECT_EQ(s[7].text, "1");
    // -1 stands for an N that was left out. A script cannot write it, as counts start from 0, so
    // it stays distinct from the explicit 0 of the next step, which asks for no such event.
    EXPECT_EQ(s[8].count, -1);
    EXPECT_EQ(s[9].count, 0);
}

// A recording is written with Format and read back with Parse: each step must survive the trip,
// awkward names and texts included.
TEST(ScriptParser, FormattedStepsReadBackAsThemselves) {
    // Fields that a kind does not use keep their defaults. The comparison at the end covers them
    // too, so Parse has to leave them at the same defaults.
    auto step = [](StepKind kind) {
        Step s;
        s.kind = kind;
        return s;
    };
    std::vector<Step> steps;
    Step seed = step(StepKind::Seed);
    // This is the largest unsigned 64-bit value, 2^64 - 1. It would not survive a trip through a
    // signed integer or a double.
    seed.seed = 18446744073709551615ull;
    // The seed has to be the first step in the list, because Parse refuses a seed that comes after
    // another step.
    steps.push_back(seed);
    Step frames = step(StepKind::Frames);
    frames.count = 1876;
    steps.push_back(frames);
    Step hold = step(StepKind::Hold);
    hold.side = Side::Right;
    hold.seconds = 0.35;
    steps.push_back(hold);
    Step press = step(StepKind::Press);
    // The side is not set here, so the default one is written out and has to come back.
    steps.push_back(press);
    // The first value is the largest that Parse takes. Printed with %g the first two would come
    // out as 1e+06 and 1e-06, and Parse refuses exponents, so Format has to write plain decimals.
    for (const double seconds : {1000000.0, 0.000001, 2.0}) {
        Step wait = step(StepKind::Wait);
        wait.seconds = seconds;
        steps.push_back(wait);
    }
    // Written bare, "Two words" would end at the space and "#hash" would start a comment, so
    // Format has to quote such names and escape the quotes inside them.
    for (const char* name : {"StartButton", "Two words", "with \"quotes\"", "back\\slash", "#hash"}) {
        Step click = step(StepKind::Click);
        click.name = name;
        steps.push_back(click);
    }
    Step text = step(StepKind::ExpectText);
    text.name = "LevelProgressPercentage";
    // The newline in the text has to be written as \n, or the step would spread over two script
    // lines and its quote would not be closed on the first.
    text.text = "100%\nnext \"level\"";
    steps.push_back(text);
    Step pref = step(StepKind::ExpectPref);
    pref.name = "Language";
    pref.text = "Brazilian Portuguese";
    steps.push_back(pref);
    Step until = step(StepKind::UntilContext);
    // Parse checks this name against the list of contexts, so a made-up one would fail the whole
    // text.
    until.name = "GameOverWithHighscore";
    until.seconds = 12.5;
    steps.push_back(until);
    steps.push_back(step(StepKind::Back));
    steps.push_back(step(StepKind::Quit));

    std::string lines;
    // Format gives a step without its newline.
    for (const Step& s : steps) lines += velkar::script::Format(s) + "\n";
    const Parsed parsed = Parse(lines, "rec", velkar::script::ScreenContextNames());
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << lines;
    ASSERT_EQ(parsed.script.steps.size(), steps.size());
    // The `line` field is not compared: the steps built above were never read from a text, while
    // Parse numbers those it reads.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& a = steps[i];
        const Step& b = parsed.script.steps[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.seed, b.seed) << i;
        EXPECT_EQ(a.count, b.count) << i;
        EXPECT_EQ(a.side, b.side) << i;
        // The comparison allows only a few units in the last place, so a value such as 0.35 has to
        // be written with enough digits to give the same double again.
        EXPECT_DOUBLE_EQ(a.seconds, b.seconds) << i;
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.text, b.text) << i;
    }
}

// Editors on some desktops start a UTF-8 file with a byte-order mark; it is not part of the first step.
TEST(ScriptParser, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The escape \xBF ends by itself before "seed", as s is no hexadecimal digit. In front of
    // "click" further down the literal is split in two, because the c would otherwise be read as
    // part of the escape.
    const Parsed parsed = Parse("\xEF\xBB\xBFseed 4\nclick StartButton\n", "bom.txt", velkar::script::ScreenContextNames());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.script.steps.size(), 2u);
    EXPECT_EQ(parsed.script.steps[0].kind, StepKind::Seed);
    EXPECT_EQ(parsed.script.steps[0].seed, 4u);
    // Skipping the mark does not shift the count of lines.
    EXPECT_EQ(parsed.script.steps[0].line, 1);
    // Anywhere else the same bytes are text of the line.
    EXPECT_EQ(Parse("seed 4\n\xEF\xBB\xBF" "click StartButton\n", "bom.txt", velkar::script::ScreenContextNames()).error,
              "bom.txt:2: unknown step \"\xEF\xBB\xBF" "click\"");
}

// A recording vouches for its steps with its closing line: cut short or with a step taken out,
// changed or added it is refused; comments and spacing do not count.
TEST(ScriptParser, ARecordingIsWholeOnlyWithItsClosingLineMatchingItsSteps) {
    const std::string body = "# a play\nseed 11\nframes 40\nclick StartButton\nframes 9\npress left\nframes 3\n"
                             "expect text ScoreText \"12\"\nexpect text GemsCountText \"3\"\nquit\n";
    // The frames steps of the body add up to 40 + 9 + 3 = 52.
    const std::string whole = body + Closing(body, 52);
    // Takes the first match out of the whole recording and keeps the closing line as it was, so
    // the checksum still speaks for the full set of steps. The text must occur in the recording:
    // otherwise find gives npos and erase throws.
    auto without = [&whole](const std::string& line) {
        std::string text = whole;
        text.erase(text.find(line), line.size());
        return text;
    };
    // Works on the first match as above and under the same condition, and also leaves the closing
    // line untouched.
    auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string mismatch = ": the steps above do not match the recording's checksum";
    const std::string cutShort = "rec: the recording does not end with its \"recorded FRAMES CHECKSUM\" line";
    // `required` says whether the closing line must be there. A script may do without one, but
    // when it has one the steps are checked against it all the same.
    struct Case {
        const char* name;
        std::string text;
        bool required;
        std::string error; // a part of the message; empty when the recording is whole
    };
    // The checks of a play count as much as its inputs: taking out an expect is refused just like
    // taking out a press.
    const std::vector<Case> cases{
        {"as written", whole, true, ""},
        {"comments and spacing changed", replaced("press left\n", "press   left  # steer\n\n"), true, ""},
        {"with a carriage return per line", replaced("frames 9\n", "frames 9\r\n"), true, ""},
        {"an expect taken out", without("expect text GemsCountText \"3\"\n"), true, mismatch},
        {"an input taken out", without("press left\n"), true, mismatch},
        {"a frames count changed", replaced("frames 9\n", "frames 10\n"), true, mismatch},
        {"a step added", replaced("quit\n", "click ShopButton\nquit\n"), true, mismatch},
        {"cut short", body, true, cutShort},
        {"cut short, as a script", body, false, ""},
        {"edited, as a script", without("press left\n"), false, mismatch},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.text, "rec", velkar::script::ScreenContextNames());
        // An edited or shortened recording is still a good script to Parse; only CheckRecording
        // refuses it.
        ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error;
        const std::string error = velkar::script::CheckRecording(parsed.script, c.required);
        // The empty case needs a comparison of its own, as searching for an empty string succeeds
        // in any message.
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.name;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            EXPECT_TRUE(error.starts_with("rec")) << c.name << ": " << error;
        }
    }
    EXPECT_EQ(Parse(whole + "quit\n", "rec", velkar::script::ScreenContextNames()).error,
              "rec:12: nothing may follow a recording's closing recorded line");
}
