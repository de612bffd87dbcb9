#pragma once
#include "script/ScriptParser.h"

#include "platform/files/WritableFile.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {
class Button;
class Engine;
class Overlay;
} // namespace engine

namespace velkar::script {

// Writes a play as a script that replays it: the seed first, then every input with `frames` steps
// between them, counted in loop steps as ScriptRunner counts them. An input counts for the loop step
// it came in or, between two steps, for the next one: that is where a replay applies it. Recorded:
// the steering buttons' presses and releases (from keys, touches or the autopilot), every button
// click, the back key the game got, the answers given to dialogs over the game (the store sheet,
// the leaderboard), and the window's focus lost and regained. A clicked object that shares its name
// is written so that the replay finds that same one (ObjectPath.h). At the end come the texts on
// screen as expect steps, so a replay that goes another way fails, quit, and the closing
// `recorded FRAMES CHECKSUM` line, so a replay of a recording cut short or edited fails too. Each
// line is flushed as written. Main thread only.
class ScriptRecorder {
public:
    ScriptRecorder(engine::Engine& engine, std::string path, uint64_t seed);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // False when the file could not be opened for writing; Failure() says why.
    bool Opened() const { return file_.IsOpen(); }
    // Why the recording is not whole (it could not be opened, or a line could not be written), or empty.
    const std::string& Failure() const { return failure_; }
    const std::string& Path() const { return path_; }

    // Once the scene is loaded: listens to the steering buttons and to every click.
    void Attach();
    // The window's focus, as the event pump reports it.
    void FocusChanged(bool paused);
    void BeforeStep();
    void AfterStep();
    // After the last loop step: the screen's texts and quit. Nothing is written after it.
    void Finish();

private:
    // Writes the step for the loop step it counts for: this one when it came inside a step,
    // unless `forNextStep`, else the next.
    void Record(const Step& step, bool forNextStep = false);
    // Writes the frames step that brings the replay to loop step `at`, if it is not there yet.
    void FramesUntil(int64_t at);
    void Line(const std::string& text);
    // Writes the step's line and counts it in the checksum.
    void Write(const Step& step);
    void Clicked(const engine::Button& button);
    void Answered(const engine::Overlay& dialog, std::string_view answer);

    engine::Engine& engine_;
    std::string path_;
    engine::Files::WritableFile file_;
    std::string failure_;
    // Loop steps begun, and the one the last written input counts for (the first is 1).
    int64_t begun_ = 0;
    int64_t lastAt_ = 1;
    // Whether the last line written is an input for step lastAt_ with no frames step after it.
    bool inputLast_ = false;
    bool inStep_ = false;
    bool backSeen_ = false;
    bool finished_ = false;
    std::shared_ptr<bool> alive_;
    std::set<std::string> sceneNames_; // of the objects there when the scene was loaded
    StepChecksum checksum_;
};

} // namespace velkar::script
