#pragma once
#include "script/ScriptParser.h"

#include "platform/log/Log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class Text;
} // namespace engine

namespace velkar::script {

// The screen contexts' names, as `until context` and `expect context` take them.
std::vector<std::string> ScreenContextNames();

// The label `expect text NAME` reads on the object: its own, else the first in its children
// (a panel whose number sits on a child), shown or not; null when it has none.
engine::Text* TextOn(engine::GameObject& object);

// Plays a parsed script on the real game: the frame loop calls BeforeStep before every
// Engine::Step and AfterStep after it. Steps run in order, each after the one before it is done.
// Presses and clicks reach the game as a touch does (through the main-thread queue, so in the next
// frame); the back key, pause and resume and the dialogs' answers as the keyboard and the window
// do, before that frame. An until or expect waits for the frame that takes the inputs before it
// (the first one for the first frame). A step naming an object looks it up when it runs, so
// objects made during play can be named. A failed step prints "FILE:LINE: expected ..., found ..."
// and asks the engine to quit; so does the last step. A script that ends with a recording's
// closing line fails unless the play reached its end after exactly the frames that line counts.
// Main thread only.
class ScriptRunner {
public:
    struct Hooks {
        // The events file of the service stand-ins, and its size when the play began: events
        // before it belong to earlier plays.
        std::string eventsFile;
        std::uintmax_t eventsOffset = 0;
    };

    ScriptRunner(engine::Engine& engine, Script script, Hooks hooks);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void BeforeStep();
    void AfterStep();
    // The frame loop ended before the script did (a quit signal, --frames). A recording's replay
    // then fails: it did not play the frames its closing line counts.
    void Stopped();

    bool Done() const { return done_; }
    bool Failed() const { return !failure_.empty(); }
    // "FILE:LINE: expected ..., found ..."; empty unless a step failed.
    const std::string& Failure() const { return failure_; }
    // 3 after a failed step, else 0.
    int ExitStatus() const { return Failed() ? 3 : 0; }

    // The size of a file now, 0 when it is missing (for Hooks::eventsOffset).
    static std::uintmax_t FileSize(const std::string& path);
    // The real seconds a waiting step may spend with the game suspended under a dialog.
    static constexpr double MaxSuspendedSeconds = 600.0;

private:
    // Starts the current step; true when it is already done.
    bool Begin(const Step& step);
    // Whether the current waiting step is done now (it may also fail).
    bool Waited(const Step& step);
    void Fail(const Step& step, const std::string& expected, const std::string& found);
    // The script's end (its quit or its last step): checks a recording's frame count, then finishes.
    void End();
    void Finish();
    void Steer(Side side, bool down);
    bool ClickObject(const Step& step);
    bool AnswerDialog(const Step& step, const char* what);
    bool SetAutopilot(const Step& step);
    bool Check(const Step& step);
    std::optional<std::string> Context() const;
    int64_t CountEvents(const std::string& name) const;
    // Marks the awaited log texts that lines written since the last call contain.
    void ReadLog();
    // Runs `apply` at the next drain of the main-thread queue, where touches are delivered.
    void Post(std::function<void()> apply);

    engine::Engine& engine_;
    Script script_;
    Hooks hooks_;
    // Only the texts that expect log steps await are kept, so a long play holds no log in memory.
    std::unique_ptr<engine::Log::Capture> log_;
    std::vector<std::string> awaitedLog_;
    std::vector<bool> logSeen_;
    std::size_t next_ = 0;
    bool waiting_ = false;
    bool done_ = false;
    std::string failure_;
    // Where the waiting step began: loop steps and game time, and real time spent suspended.
    int64_t stepsRun_ = 0;
    // The loop step in which the last input was given; checks wait for the frame after it, and
    // the first check for the first frame.
    int64_t lastInputAt_ = 0;
    int64_t beganAtStep_ = 0;
    double beganAtTime_ = 0.0;
    double suspendedSeconds_ = 0.0;
    double lastRealTime_ = 0.0;
    bool holdReleased_ = false;
    // Posted inputs not yet applied; shared with the posted calls, which may outlive this runner.
    std::shared_ptr<int> unapplied_;
};

} // namespace velkar::script
