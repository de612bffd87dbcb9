/*
 * Plays a parsed script against the running game, frame by frame. Before a frame, BeforeStep
 * starts as many steps as it can: Begin does a step's work at once or leaves it waiting, and
 * Waited decides when a waiting step is over. AfterStep counts the finished frame in stepsRun_,
 * which together with lastInputAt_ and *unapplied_ holds checks back until the game has taken
 * earlier inputs. A failing step goes through Fail and the script's end through End; both lead to
 * Finish, which sets done_ and asks the engine to quit.
 */
#include "script/ScriptRunner.h"

#include "core/MainManager.h"
#include "scenes/AutopilotDriver.h"
#include "scenes/SteeringInput.h"
#include "script/ObjectPath.h"
#include "ui/UiController.h"

#include "platform/files/CappedFile.h"
#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/EventsFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace velkar::script {
namespace {

// Game time is summed from float steps, so a wait of whole frames may fall short by a hair.
constexpr double TimeTolerance = 1e-6;

// A part of the events file is set aside once it reaches its rotation size, so it is never much
// larger: twice that leaves room for the last line.
constexpr std::size_t MaxEventsPartBytes = 2 * engine::sdk::EventsFile::DefaultRotateBytes;

// Steps that begin only once a frame has taken the inputs before them.
bool NeedsAppliedInputs(StepKind kind) {
    switch (kind) {
    case StepKind::UntilContext:
    case StepKind::ExpectContext:
    case StepKind::ExpectShown:
    case StepKind::ExpectHidden:
    case StepKind::ExpectText:
    case StepKind::ExpectPref:
    case StepKind::ExpectEvent:
    case StepKind::ExpectLog:
    case StepKind::Quit:
    // The game reads the key once a frame: two presses in one frame would be one.
    case StepKind::Back:
        return true;
    default:
        return false;
    }
}

// Steps that reach the game as a player's input does, taken by the frame that follows.
bool IsInput(StepKind kind) {
    switch (kind) {
    case StepKind::Press:
    case StepKind::Release:
    case StepKind::Hold:
    case StepKind::Click:
    case StepKind::Back:
    case StepKind::Pause:
    case StepKind::Resume:
    case StepKind::Ad:
    case StepKind::Store:
    case StepKind::Autopilot:
        return true;
    default:
        return false;
    }
}

// Frames is left out because it counts loop steps, which go on while the game is suspended. These
// three would stand still with game time, so Waited watches them for a suspension that nothing
// will end.
bool WaitsOnGameTime(StepKind kind) {
    return kind == StepKind::Wait || kind == StepKind::Hold || kind == StepKind::UntilContext;
}

std::string SecondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// The entry as text when the key holds a whole number or a string.
std::optional<std::string> PrefText(const std::string& key) {
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    // The store is asked twice with different fallbacks, because one fallback alone could not be
    // told from a stored value. A stored 7 comes back as 7 both times and gives "7"; when the
    // fallbacks come back instead, INT32_MIN and INT32_MAX differ and the entry is no whole
    // number. Even a stored INT32_MIN is recognised this way.
    const int32_t low = engine::PlayerPrefs::GetInt(key, INT32_MIN);
    if (low == engine::PlayerPrefs::GetInt(key, INT32_MAX)) return std::to_string(low);
    // The same test for strings: a stored "a" is returned by both calls, while an unanswered read
    // gives "a" and then "b".
    const std::string a = engine::PlayerPrefs::GetString(key, "a");
    if (a == engine::PlayerPrefs::GetString(key, "b")) return a;
    return std::nullopt;
}

} // namespace

std::vector<std::string> ScreenContextNames() {
    std::vector<std::string> names;
    // Relies on the contexts being numbered from 0 to ContextCount - 1 without gaps.
    for (int c = 0; c < ContextCount; ++c) names.emplace_back(ContextName(static_cast<Context>(c)));
    return names;
}

engine::Text* TextOn(engine::GameObject& object) {
    if (engine::Text* own = object.GetComponent<engine::Text>()) return own;
    return object.GetComponentInChildren<engine::Text>(true);
}

ScriptRunner::ScriptRunner(engine::Engine& engine, Script script, Hooks hooks)
    : engine_(engine), script_(std::move(script)), hooks_(std::move(hooks)), unapplied_(std::make_shared<int>(0)) {
    for (const Step& step : script_.steps) {
        if (step.kind != StepKind::ExpectLog) continue;
        // Each text is kept once, however many steps expect it, so those steps share one entry in
        // logSeen_.
        if (std::find(awaitedLog_.begin(), awaitedLog_.end(), step.text) == awaitedLog_.end()) awaitedLog_.push_back(step.text);
    }
    // logSeen_ runs parallel to awaitedLog_, index for index, and neither changes size afterwards.
    // Entries are never set back to false, so a text counts as seen from its first appearance
    // after construction, even if that was long before the step expecting it.
    logSeen_.assign(awaitedLog_.size(), false);
    if (!awaitedLog_.empty()) log_ = std::make_unique<engine::Log::Capture>();
}

ScriptRunner::~ScriptRunner() = default;

std::uintmax_t ScriptRunner::FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Any error counts as size 0, not just a missing file; the error_code overload keeps file_size
    // from throwing.
    return ec ? 0 : size;
}

void ScriptRunner::BeforeStep() {
    // Steps that finish at once are run one after another in the same call, so a press and a click
    // can both be given before a single frame. The loop leaves only to let a frame run or because
    // the script is over.
    while (!done_) {
        if (next_ >= script_.steps.size()) {
            End();
            return;
        }
        const Step& step = script_.steps[next_];
        if (!waiting_) {
            // Checks look at the game as the player sees it: after a frame, and after the inputs before them.
            if (NeedsAppliedInputs(step.kind) && (stepsRun_ <= lastInputAt_ || *unapplied_ > 0)) return;
            if (!Begin(step)) {
                // Begin returns false both for a step that must wait and for one that failed or
                // quit; done_ tells them apart, so an ended script is not put into waiting.
                if (done_) return;
                waiting_ = true;
                // Both clocks are taken after Begin has acted, and Waited measures from them. The
                // suspended time starts from zero for each waiting step, so earlier suspensions
                // don't count against its limit.
                beganAtStep_ = stepsRun_;
                beganAtTime_ = engine_.Time();
                suspendedSeconds_ = 0.0;
                holdReleased_ = false;
            } else {
                ++next_;
                continue;
            }
        }
        // Also asked in the call that began the step, so a wait of 0 seconds takes no frame of its
        // own, and an until whose context is already showing passes at once.
        if (!Waited(step)) return;
        waiting_ = false;
        ++next_;
    }
}

void ScriptRunner::AfterStep() {
    // The count goes up only after the frame has run. An input given at stepsRun_ 5 sets
    // lastInputAt_ to 5, and checks are held while stepsRun_ <= 5, so they run at 6 at the
    // earliest. Both start at 0, which makes a first check wait for the first frame.
    ++stepsRun_;
    ReadLog();
    if (waiting_ && engine_.IsPaused()) suspendedSeconds_ += engine_.RealTime() - lastRealTime_;
    // Updated after every frame, waiting or not, so the difference added above spans one loop step
    // and not the time since some earlier wait.
    lastRealTime_ = engine_.RealTime();
}

bool ScriptRunner::Begin(const Step& step) {
    // Noted before the step acts, for queued and direct inputs alike. Back, pause, resume and
    // dialog answers don't pass through Post, so *unapplied_ never shows them and this mark alone
    // makes later checks wait a frame.
    if (IsInput(step.kind)) lastInputAt_ = stepsRun_;
    switch (step.kind) {
    case StepKind::Seed: return true;
    case StepKind::Wait:
    case StepKind::Frames: return false;
    case StepKind::Press:
    case StepKind::Release: Steer(step.side, step.kind == StepKind::Press); return true;
    case StepKind::Hold: Steer(step.side, true); return false;
    case StepKind::Click: return ClickObject(step);
    case StepKind::Back:
        // As the keyboard's Escape: to the dialog on screen, or else to the game's back key.
        if (engine::Overlays::AnyShown()) {
            engine::Overlays::RouteKey(engine::Action::Back, true);
            engine::Overlays::RouteKey(engine::Action::Back, false);
        } else {
            engine::Input::InjectKey(engine::Action::Back, true);
            engine::Input::InjectKey(engine::Action::Back, false);
        }
        return true;
    case StepKind::Pause:
    case StepKind::Resume: engine_.NotifyPause(step.kind == StepKind::Pause, engine::Engine::PauseSource::Focus); return true;
    case StepKind::Ad: return AnswerDialog(step, "an ad");
    case StepKind::Store: return AnswerDialog(step, "a store dialog");
    case StepKind::Autopilot: return SetAutopilot(step);
    case StepKind::UntilContext: return false;
    case StepKind::Quit: End(); return false;
    // Nothing to play: End compares this closing line's count with the frames that ran.
    case StepKind::Recorded: return true;
    default: return Check(step);
    }
}

bool ScriptRunner::Waited(const Step& step) {
    // With a count of 3 begun at stepsRun_ 10, this holds at 13, after three whole frames.
    if (step.kind == StepKind::Frames) return stepsRun_ - beganAtStep_ >= step.count;
    if (step.kind == StepKind::UntilContext) {
        const std::optional<std::string> context = Context();
        // Looked at before the time limit, so a context that appears on the very frame the limit
        // runs out still passes.
        if (context && *context == step.name) return true;
    }
    const double elapsed = engine_.Time() - beganAtTime_;
    const double limit = step.seconds;
    if (elapsed + TimeTolerance >= limit) {
        if (step.kind == StepKind::Hold) {
            // The release is an input of its own, given long after Begin marked the press. Without
            // this a check right after the hold would depend on the queue count alone.
            lastInputAt_ = stepsRun_;
            Steer(step.side, false);
            return true;
        }
        if (step.kind == StepKind::UntilContext) {
            const std::optional<std::string> context = Context();
            Fail(step, "context " + step.name + " within " + SecondsText(step.seconds) + " s",
                 context ? "context " + *context : "no screen contexts in this game");
            return false;
        }
        return true;
    }
    // Game time stands still while the application is suspended; only a dialog on screen (an ad,
    // say) brings the resume by itself.
    if (WaitsOnGameTime(step.kind) && engine_.IsPaused() && !engine_.ResumePending()) {
        // Steps run strictly in order, so a resume step further down cannot be reached while this
        // one waits. With no dialog up and no resume pending, the wait would never end, and it
        // fails at once instead.
        if (!engine::Overlays::AnyShown()) {
            Fail(step, "the game running to let game time pass", "it paused and nothing on screen to resume it");
            return false;
        }
        // A dialog may bring the resume itself, so it is given time, measured in real seconds
        // because game time is not moving. Top() can be used here because AnyShown() was just
        // found true.
        if (suspendedSeconds_ > MaxSuspendedSeconds) {
            Fail(step, "the game running to let game time pass",
                 "it suspended under " + std::string(engine::Overlays::Top()->Name()) + " for " +
                     SecondsText(MaxSuspendedSeconds) + " s");
            return false;
        }
    }
    return false;
}

void ScriptRunner::Fail(const Step& step, const std::string& expected, const std::string& found) {
    // Set before Finish asks the engine to quit, since Failed and ExitStatus are read from this
    // text alone.
    failure_ = script_.file + ":" + std::to_string(step.line) + ": expected " + expected + ", found " + found;
    std::fprintf(stderr, "%s\n", failure_.c_str());
    engine::Log::Info("Script failed: " + failure_);
    Finish();
}

void ScriptRunner::End() {
    // Only a Recorded step in last place counts as the closing line. An early quit step comes
    // through here too, so with a closing count of 600, quitting after 598 frames fails.
    const Step* closing = !script_.steps.empty() && script_.steps.back().kind == StepKind::Recorded ? &script_.steps.back() : nullptr;
    if (closing && stepsRun_ != closing->count) {
        Fail(*closing, "the recording's " + std::to_string(closing->count) + " frames",
             std::to_string(stepsRun_) + " frames before its end");
        return;
    }
    Finish();
}

void ScriptRunner::Stopped() {
    // A script that already ended keeps its result. One without a recording's closing line may be
    // cut short without failing, so its exit status stays 0.
    if (done_ || script_.steps.empty() || script_.steps.back().kind != StepKind::Recorded) return;
    const Step& closing = script_.steps.back();
    Fail(closing, "the recording's " + std::to_string(closing.count) + " frames played to its end",
         "the play stopped after " + std::to_string(stepsRun_) + " frames");
}

void ScriptRunner::Finish() {
    // Keeps the first ending: the engine is asked to quit once.
    if (done_) return;
    done_ = true;
    waiting_ = false;
    engine_.Quit();
}

void ScriptRunner::Post(std::function<void()> apply) {
    ++*unapplied_;
    // The counter is captured as a shared pointer and not through this, so a call drained after
    // the runner is gone still has a valid count to lower. Begun checks stay held back until each
    // posted call has had its turn.
    engine_.MainThread().Post([unapplied = unapplied_, apply = std::move(apply)] {
        --*unapplied;
        apply();
    });
}

void ScriptRunner::Steer(Side side, bool down) {
    MainManager* manager = MainManager::Instance.get();
    engine::Ref<engine::GameObject> button;
    // The button is looked up when the step runs, not when the queue is drained. Without a
    // MainManager the reference stays empty and the press is posted all the same.
    if (manager) button = side == Side::Left ? manager->LeftButton : manager->RightButton;
    const int pointer = side == Side::Left ? SteeringInput::LeftPointerId : SteeringInput::RightPointerId;
    Post([button, pointer, down] { SteeringInput::Press(button.get(), pointer, down); });
}

bool ScriptRunner::ClickObject(const Step& step) {
    engine::GameObject* object = FindByPath(engine_, step.name);
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    const std::string expected = step.name + " shown and enabled to click it";
    // Tested from the broadest cause to the narrowest, so the message names the first thing that
    // stands in the way.
    if (!object) {
        Fail(step, expected, "no object by that name");
    } else if (!button) {
        Fail(step, expected, "no button on it");
    } else if (!object->activeInHierarchy()) {
        Fail(step, expected, "it hidden");
    } else if (!button->interactable || !button->enabled()) {
        Fail(step, expected, "it disabled");
    } else {
        const engine::Ref<engine::Button> target(button);
        Post([target] {
            // The object may be destroyed between the step and the drain, so the reference is
            // tested again. Being shown and enabled was judged when the step ran.
            if (target) target->Click();
        });
        return true;
    }
    return false;
}

bool ScriptRunner::AnswerDialog(const Step& step, const char* what) {
    engine::Overlay* top = engine::Overlays::Top();
    const std::string expected = std::string(what) + " on screen to answer " + step.name;
    if (!top) {
        Fail(step, expected, "nothing on screen");
        return false;
    }
    if (!top->Answer(step.name)) {
        Fail(step, expected, std::string(top->Name()) + ", which has no such answer");
        return false;
    }
    return true;
}

bool ScriptRunner::SetAutopilot(const Step& step) {
    auto* pilot = engine_.FindObjectOfType<AutopilotDriver>(true);
    if (!pilot) {
        Fail(step, "an autopilot in the game", "none");
        return false;
    }
    // Whoever steers alone: the keys would press the same buttons as the autopilot.
    pilot->SetEnabled(step.on);
    // A game without the key component is accepted; only a missing autopilot fails the step.
    if (auto* keys = engine_.FindObjectOfType<SteeringInput>(true)) keys->SetEnabled(!step.on);
    return true;
}

std::optional<std::string> ScriptRunner::Context() const {
    // CurrentContext is static and would answer even with no controller in the game, so the
    // controller's presence is tested first.
    if (!engine_.FindObjectOfType<UiController>(true)) return std::nullopt;
    return std::string(ContextName(UiController::CurrentContext()));
}

void ScriptRunner::ReadLog() {
    if (!log_) return;
    for (const engine::Log::Line& line : log_->Take()) {
        for (std::size_t i = 0; i < awaitedLog_.size(); ++i) {
            if (!logSeen_[i] && line.text.find(awaitedLog_[i]) != std::string::npos) logSeen_[i] = true;
        }
    }
}

bool ScriptRunner::Check(const Step& step) {
    switch (step.kind) {
    case StepKind::ExpectContext: {
        const std::optional<std::string> context = Context();
        if (context && *context == step.name) return true;
        Fail(step, "context " + step.name, context ? "context " + *context : "no screen contexts in this game");
        return false;
    }
    case StepKind::ExpectShown:
    case StepKind::ExpectHidden: {
        const bool wantShown = step.kind == StepKind::ExpectShown;
        const engine::GameObject* object = FindByPath(engine_, step.name);
        const std::string expected = step.name + (wantShown ? " shown" : " hidden");
        // A missing object fails expect hidden as well, so a misspelt name cannot pass as
        // something hidden.
        if (!object) {
            Fail(step, expected, "no object by that name");
            return false;
        }
        // Visibility includes the parents: an object switched on inside a hidden panel counts as
        // hidden.
        if (object->activeInHierarchy() == wantShown) return true;
        Fail(step, expected, wantShown ? "it hidden" : "it shown");
        return false;
    }
    case StepKind::ExpectText: {
        engine::GameObject* object = FindByPath(engine_, step.name);
        const std::string expected = "text " + Quote(step.text) + " on " + step.name;
        engine::Text* text = object ? TextOn(*object) : nullptr;
        if (!object) {
            Fail(step, expected, "no object by that name");
        } else if (!text) {
            Fail(step, expected, "no text on it");
        } else if (text->text == step.text) {
            return true;
        } else {
            Fail(step, expected, Quote(text->text));
        }
        return false;
    }
    case StepKind::ExpectPref: {
        const std::optional<std::string> value = PrefText(step.name);
        if (value && *value == step.text) return true;
        // PrefText gives nothing both for a missing key and for an entry it cannot read, so HasKey
        // is asked again to word the message.
        Fail(step, "pref " + step.name + " " + AsWord(step.text),
             value ? AsWord(*value) : engine::PlayerPrefs::HasKey(step.name) ? "an entry of another kind" : "no such key");
        return false;
    }
    case StepKind::ExpectEvent: {
        const int64_t sent = CountEvents(step.name);
        // A negative count means "at least once". Any other count must match exactly, so 0 demands
        // that the event was not sent.
        if (step.count < 0 ? sent > 0 : sent == step.count) return true;
        Fail(step,
             "event " + step.name + (step.count < 0 ? " sent at least once" : " sent " + std::to_string(step.count) + " times"),
             "it sent " + std::to_string(sent) + " times");
        return false;
    }
    case StepKind::ExpectLog: {
        // AfterStep last read the log when the previous frame ended; this picks up lines written
        // since then, such as by steps run just before this one.
        ReadLog();
        const auto at = std::find(awaitedLog_.begin(), awaitedLog_.end(), step.text);
        if (at != awaitedLog_.end() && logSeen_[static_cast<std::size_t>(at - awaitedLog_.begin())]) return true;
        Fail(step, "a log line containing " + Quote(step.text), "none");
        return false;
    }
    default: return true;
    }
}

int64_t ScriptRunner::CountEvents(const std::string& name) const {
    if (hooks_.eventsFile.empty()) return 0;
    // Past its size cap the file is renamed aside and begun again; the older part then holds
    // the start of this play.
    const std::uintmax_t size = FileSize(hooks_.eventsFile);
    std::vector<std::pair<std::string, std::uintmax_t>> parts;
    // A file shorter than it was at the start must have been begun again. With an offset of 900
    // and a size of 200 now, the older part is read from byte 900 and the new file from 0, so
    // events of earlier plays stay out of the count.
    if (size < hooks_.eventsOffset) {
        parts.emplace_back(hooks_.eventsFile + ".1", hooks_.eventsOffset);
        parts.emplace_back(hooks_.eventsFile, 0);
    } else {
        parts.emplace_back(hooks_.eventsFile, hooks_.eventsOffset);
    }
    int64_t count = 0;
    for (const auto& [path, from] : parts) {
        const engine::Files::CappedRead read = engine::Files::ReadCapped(path, MaxEventsPartBytes);
        // A part that can't be read, or has nothing past the offset, adds no events. After this
        // test the offset is below the size of the text in memory, so the cast below loses
        // nothing.
        if (read.state != engine::Files::CappedRead::State::Good || from >= read.bytes.size()) continue;
        std::size_t at = static_cast<std::size_t>(from);
        while (at < read.bytes.size()) {
            // With no further line break find gives npos, which min cuts to the end of the text,
            // so a last line without a break is still parsed. For "a\nb" the lines end at 1 and 3,
            // and at becomes 2 and then 4, which ends the loop.
            const std::size_t end = std::min(read.bytes.find('\n', at), read.bytes.size());
            const engine::JsonFile::JsonRead event = engine::JsonFile::Parse(std::string_view(read.bytes).substr(at, end - at));
            at = end + 1;
            if (const std::string* eventName = engine::JsonFile::TextField(event.value, "name"); eventName && *eventName == name) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace velkar::script
