// Steps played on a small scene: clicks reach only what a player could press, waits count game
// time, and each failed check says what it expected and what it found.
#include "script/ScriptRunner.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velkar::script::ScriptRunner;

// A dialog on screen that takes the answers a store dialog takes.
class StoreDialog final : public engine::Overlay {
public:
    // Draws nothing, since the tests look at the answers alone.
    void Draw(engine::DrawList&, double) override {}
    bool Answer(std::string_view answer) override {
        // The answer is noted before it is judged, so refused ones such as "watch" appear in the
        // list too.
        answers.emplace_back(answer);
        // Returning false leaves the dialog open, and the runner reports that the dialog has no
        // such answer.
        if (answer != "confirm" && answer != "cancel") return false;
        // The test keeps its own shared_ptr to the dialog, so the object outlives this call and
        // its answers can be read afterwards.
        engine::Overlays::Close(this);
        return true;
    }
    // This name appears in the runner's failure message.
    std::string_view Name() const override { return "store dialog"; }
    std::vector<std::string> answers;
};

// Writes on its label how often the back key went down, as a screen that answers it would.
class BackKeyLabel final : public engine::Component {
public:
    void Update() override {
        // Needs a Text on the same object, which Build adds first. The count grows by at most one
        // per update, so presses that fall into one frame would be counted once.
        if (engine::Input::Pressed(engine::Action::Back)) gameObject().GetComponent<engine::Text>()->text = std::to_string(++count);
    }
    int count = 0;
};

// A small scene: a hidden panel holding a button, a button that cannot be pressed and a label.
class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() {
        // The preferences are shared by the whole process, so a store left open by an earlier test
        // is closed before the scratch file is opened.
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.File("prefs.json"));
        Build();
    }
    ~ScriptRunnerTest() override {
        // The body runs before the members are destroyed, so the preferences are closed while dir
        // still exists.
        runner.reset();
        engine::PlayerPrefs::Close();
    }
    void Build() {
        // The runner works on the current engine, so it has to go before that engine is replaced.
        // The preferences and clickedAtFrame carry over from one build to the next.
        runner.reset();
        engine = std::make_unique<engine::Engine>();
        engine::GameObject* panel = engine->CreateObject("Panel");
        engine::GameObject* ok = engine->CreateObject("OkButton");
        // Hiding the panel hides the button under it, which is why a click on OkButton reports
        // "hidden" while Locked, shown but not interactable, reports "disabled".
        ok->transform().SetParent(&panel->transform(), false);
        ok->AddComponent<engine::Button>()->AddListener([this] {
            clickedAtFrame.push_back(engine->FrameCount());
            engine->Find("Label")->GetComponent<engine::Text>()->text = "clicked";
        });
        panel->SetActive(false);
        engine->CreateObject("Locked")->AddComponent<engine::Button>()->interactable = false;
        engine::GameObject* label = engine->CreateObject("Label");
        label->AddComponent<engine::Text>()->text = "12";
        engine->CreateObject("BackKeys")->AddComponent<engine::Text>();
        engine->Find("BackKeys")->AddComponent<BackKeyLabel>();
    }

    // Plays the script for at most `limit` frames; the runner's failure, or "" when there was none.
    std::string Play(const std::string& text, int limit = 2000) {
        velkar::script::Parsed parsed = velkar::script::Parse(text, "s.txt", velkar::script::ScreenContextNames());
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        runner = std::make_unique<ScriptRunner>(*engine, std::move(parsed.script), ScriptRunner::Hooks{});
        for (int i = 0; i < limit; ++i) {
            runner->BeforeStep();
            if (engine->QuitRequested()) break;
            engine->Step(1.0f / 60.0f);
            runner->AfterStep();
        }
        EXPECT_TRUE(runner->Done()) << "the script did not end within " << limit << " frames";
        return runner->Failure();
    }

    velkar_test::ScratchDir dir;
    std::unique_ptr<engine::Engine> engine;
    // Declared after the engine and therefore destroyed before it.
    std::unique_ptr<ScriptRunner> runner;
    std::vector<int64_t> clickedAtFrame;
};

} // namespace

TEST_F(ScriptRunnerTest, EachFailedStepSaysWhatItExpectedAndFound) {
    struct Case {
        std::string script;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"click OkButton", "s.txt:1: expected OkButton shown and enabled to click it, found it hidden"},
        {"click Locked", "s.txt:1: expected Locked shown and enabled to click it, found it disabled"},
        {"click Label", "s.txt:1: expected Label shown and enabled to click it, found no button on it"},
        {"expect shown OkButton", "s.txt:1: expected OkButton shown, found it hidden"},
        {"expect hidden Label", "s.txt:1: expected Label hidden, found it shown"},
        {"frames 3\nexpect text Label \"13\"", "s.txt:2: expected text \"13\" on Label, found \"12\""},
        {"expect text Panel \"x\"", "s.txt:1: expected text \"x\" on Panel, found no text on it"},
        {"expect pref Missing 1", "s.txt:1: expected pref Missing 1, found no such key"},
        {"expect event game_started", "s.txt:1: expected event game_started sent at least once, found it sent 0 times"},
        {"expect log \"never written\"", "s.txt:1: expected a log line containing \"never written\", found none"},
        {"until context Game 0.5", "s.txt:1: expected context Game within 0.5 s, found no screen contexts in this game"},
        {"expect context Start", "s.txt:1: expected context Start, found no screen contexts in this game"},
        {"ad watch", "s.txt:1: expected an ad on screen to answer watch, found nothing on screen"},
        {"pause\nwait 1", "s.txt:2: expected the game running to let game time pass, found it paused and nothing on screen "
                          "to resume it"},
        {"frames 2\nexpect shown Nobody", "s.txt:2: expected Nobody shown, found no object by that name"},
        {"click Panel/Nobody", "s.txt:1: expected Panel/Nobody shown and enabled to click it, found no object by that name"},
        {"expect text Label[2] \"12\"", "s.txt:1: expected text \"12\" on Label[2], found no object by that name"},
    };
    for (const Case& c : cases) {
        Build();
        EXPECT_EQ(Play(c.script), c.failure) << c.script;
        EXPECT_EQ(runner->ExitStatus(), 3) << c.script;
    }
}

// The shop's grid is made when the shop opens: a script names its buttons, which share one name,
// through the ball each belongs to or by their place, and they are looked up when the step runs.
TEST_F(ScriptRunnerTest, ObjectsMadeDuringPlayAreFoundByTheirBallOrPlace) {
    std::vector<std::string> bought;
    class GridMaker final : public engine::Component {
    public:
        explicit GridMaker(std::vector<std::string>& bought) : bought_(bought) {}
        void Update() override {
            if (engine().FrameCount() != 5) return;
            engine::GameObject* grid = engine().CreateObject("Grid");
            for (const char* ball : {"Cat", "Lion", "Rocket"}) {
                engine::GameObject* entry = engine().CreateObject(ball);
                entry->transform().SetParent(&grid->transform(), false);
                engine::GameObject* button = engine().CreateObject("PrizeButton");
                button->transform().SetParent(&entry->transform(), false);
                button->AddComponent<engine::Button>()->AddListener([this, ball] { bought_.emplace_back(ball); });
            }
        }

    private:
        engine::Engine& engine() { return gameObject().engine(); }
        std::vector<std::string>& bought_;
    };
    engine->CreateObject("Shop")->AddComponent<GridMaker>(bought);
    EXPECT_EQ(Play("frames 6\n"
                   "click Lion/PrizeButton\n"
                   "click PrizeButton[3]\n"
                   "click Grid/PrizeButton\n"
                   "click \"Grid/Rocket[1]/PrizeButton\"\n"
                   "expect shown Cat/PrizeButton\n"
                   "frames 1\n"),
              "");
    EXPECT_EQ(bought, (std::vector<std::string>{"Lion", "Rocket", "Cat", "Rocket"}));
}

// A check after an input sees what that input did: it waits for the frame that takes it.
TEST_F(ScriptRunnerTest, StepsTakeTheirTimeAndChecksSeeTheInputsBeforeThem) {
    engine::PlayerPrefs::SetInt("TutorialPassed", 1);
    engine::PlayerPrefs::SetString("Language", "Brazilian Portuguese");
    // Build leaves the panel inactive, and the click would be refused as hidden.
    engine->Find("Panel", true)->SetActive(true);
    // The two presses in a row must land in separate frames for the label to go from 1 to 3.
    EXPECT_EQ(Play("expect text Label \"12\"\n"
                   "frames 10\n"
                   "wait 0.5\n"
                   "click OkButton\n"
                   "expect text Label \"clicked\"\n"
                   "back\n"
                   "expect text BackKeys \"1\"\n"
                   "back\n"
                   "back\n"
                   "expect text BackKeys \"3\"\n"
                   "expect pref TutorialPassed 1\n"
                   "expect pref Language \"Brazilian Portuguese\"\n"
                   "expect shown OkButton\n"),
              "");
    EXPECT_EQ(runner->ExitStatus(), 0);
    // The first frame for the first check, 10 frames, 30 of half a second, and the frame that
    // takes the click.
    ASSERT_EQ(clickedAtFrame.size(), 1u);
    // 1 + 10 + 30 + 1 = 42, with half a second being 30 frames of 1/60 s.
    EXPECT_EQ(clickedAtFrame[0], 42);
}

TEST_F(ScriptRunnerTest, DialogAnswersGoToTheDialogOnTop) {
    auto dialog = std::make_shared<StoreDialog>();
    engine::Overlays::Show(dialog);
    // The refused answer leaves the dialog on screen for the second script.
    EXPECT_EQ(Play("ad watch"), "s.txt:1: expected an ad on screen to answer watch, found store dialog, which has no such answer");
    // The dialog belongs to the shared overlays and not to the engine, so it survives the new
    // scene.
    Build();
    // "confirm" closes the dialog, so "cancel" finds nothing and does not reach the list of
    // answers.
    EXPECT_EQ(Play("store confirm\nstore cancel"), "s.txt:2: expected a store dialog on screen to answer cancel, found nothing on screen");
    EXPECT_EQ(dialog->answers, (std::vector<std::string>{"watch", "confirm"}));
    // Matters when an expectation above has failed and the dialog is still open: it would
    // otherwise stay on screen for the next test.
    engine::Overlays::Close(dialog.get());
}
