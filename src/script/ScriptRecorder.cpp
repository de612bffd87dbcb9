#include "script/ScriptRecorder.h"

#include "core/MainManager.h"
#include "script/ObjectPath.h"
#include "script/ScriptRunner.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/runtime/Transform.h"

#include <map>
#include <set>

namespace velkar::script {

ScriptRecorder::ScriptRecorder(engine::Engine& engine, std::string path, uint64_t seed)
    : engine_(engine), path_(std::move(path)), alive_(std::make_shared<bool>(true)) {
    failure_ = file_.Open(path_, engine::Files::WritableFile::Mode::Truncate);
    if (!failure_.empty()) return;
    Line(std::string("# a play of velkar ") + VELKAR_VERSION + ", replayed by velkar --replay on the same saved game");
    Step s;
    s.kind = StepKind::Seed;
    s.seed = seed;
    Write(s);
}

ScriptRecorder::~ScriptRecorder() {
    *alive_ = false;
    engine::Button::ObserveClicks({});
    engine::Overlays::ObserveAnswers({});
}

void ScriptRecorder::Attach() {
    MainManager* manager = MainManager::Instance.get();
    if (manager) {
        for (const Side side : {Side::Left, Side::Right}) {
            engine::GameObject* button = (side == Side::Left ? manager->LeftButton : manager->RightButton).get();
            auto* trigger = button ? button->GetComponent<engine::EventTrigger>() : nullptr;
            if (!trigger) continue;
            auto record = [this, alive = std::weak_ptr<bool>(alive_), side](StepKind kind) {
                if (alive.expired()) return;
                Step s;
                s.kind = kind;
                s.side = side;
                Record(s);
            };
            trigger->AddPointerDown([record](const engine::PointerEventData&) { record(StepKind::Press); });
            trigger->AddPointerUp([record](const engine::PointerEventData&) { record(StepKind::Release); });
        }
    }
    engine::Button::ObserveClicks([this](const engine::Button& button) { Clicked(button); });
    engine::Overlays::ObserveAnswers([this](const engine::Overlay& dialog, std::string_view answer) { Answered(dialog, answer); });
    // Only these can be checked at the end: a replay refuses names that its scene does not bear.
    for (const auto& object : engine_.Objects()) sceneNames_.insert(object->name);
}

void ScriptRecorder::Clicked(const engine::Button& button) {
    Step s;
    s.kind = StepKind::Click;
    s.name = PathTo(engine_, button.gameObject());
    Record(s);
}

void ScriptRecorder::Answered(const engine::Overlay& dialog, std::string_view answer) {
    Step s;
    s.name = std::string(answer);
    if (answer == "confirm" || answer == "cancel") {
        s.kind = StepKind::Store;
    } else if (answer == "watch" || answer == "close" || answer == "leave") {
        s.kind = StepKind::Ad;
    } else {
        engine::Log::Warning("Recording: " + std::string(dialog.Name()) + " was answered \"" + s.name +
                             "\", which a script cannot give; a replay will not");
        return;
    }
    // An answer given inside a frame (by the autopilot, from the real-time step) reaches the game
    // as one given before the next frame does: the resume it brings is taken by that next frame.
    Record(s, true);
}

void ScriptRecorder::FocusChanged(bool paused) {
    Step s;
    s.kind = paused ? StepKind::Pause : StepKind::Resume;
    Record(s);
}

void ScriptRecorder::BeforeStep() {
    // The key stays pressed for every suspended step until a game frame takes it: one press.
    const bool back = engine::Input::Pressed(engine::Action::Back);
    if (back && !backSeen_) {
        Step s;
        s.kind = StepKind::Back;
        Record(s);
    }
    backSeen_ = back;
    ++begun_;
    inStep_ = true;
}

void ScriptRecorder::AfterStep() { inStep_ = false; }

void ScriptRecorder::Record(const Step& step, bool forNextStep) {
    if (finished_) return;
    FramesUntil(inStep_ && !forNextStep ? begun_ : begun_ + 1);
    Write(step);
    inputLast_ = true;
}

void ScriptRecorder::FramesUntil(int64_t at) {
    if (at <= lastAt_) return;
    Step frames;
    frames.kind = StepKind::Frames;
    frames.count = at - lastAt_;
    Write(frames);
    lastAt_ = at;
    inputLast_ = false;
}

void ScriptRecorder::Finish() {
    if (finished_) return;
    FramesUntil(begun_ + 1);
    // An input given after the last loop step makes the replay take one frame more for it.
    const int64_t replayFrames = begun_ + (inputLast_ ? 1 : 0);
    Line("# what the screen showed at the end");
    // A label is checked under the nearest object of its own or above it whose name no other object
    // bears and from which a replay's lookup reaches that same label (a score panel's number sits on
    // a child called "Value", say); labels that none names so are left out.
    std::map<std::string, int> names;
    for (const auto& object : engine_.Objects()) {
        if (!object->IsDestroyed()) ++names[object->name];
    }
    std::set<const engine::GameObject*> written;
    for (const auto& object : engine_.Objects()) {
        engine::Text* text = object->GetComponent<engine::Text>();
        if (!text || text->text.empty() || object->IsDestroyed() || !object->activeInHierarchy()) continue;
        for (engine::Transform* at = &object->transform(); at; at = at->parent()) {
            engine::GameObject& owner = at->gameObject();
            if (names[owner.name] != 1 || !sceneNames_.contains(owner.name) || TextOn(owner) != text) continue;
            if (!written.insert(&owner).second) break;
            Step s;
            s.kind = StepKind::ExpectText;
            s.name = owner.name;
            s.text = text->text;
            Write(s);
            break;
        }
    }
    Step quit;
    quit.kind = StepKind::Quit;
    Write(quit);
    Step closing;
    closing.kind = StepKind::Recorded;
    closing.count = replayFrames;
    closing.text = checksum_.Hex();
    Line(Format(closing));
    finished_ = true;
    if (failure_.empty()) {
        engine::Log::Info("Play recorded to " + path_ + " (" + std::to_string(begun_) + " frames)");
    } else {
        engine::Log::Error("The play was not recorded whole to " + path_ + ": " + failure_);
    }
}

void ScriptRecorder::Write(const Step& step) {
    checksum_.Add(step);
    Line(Format(step));
}

void ScriptRecorder::Line(const std::string& text) {
    // A recording with a line missing would replay another play, so nothing follows a failed line.
    if (!failure_.empty()) return;
    failure_ = file_.Write(text + '\n');
    if (!failure_.empty()) engine::Log::Error("Recording to " + path_ + " stopped: " + failure_);
}

} // namespace velkar::script
