// A dialog answered during a recorded play is written down, and the replay answers it at the same
// point of the same frame; a click on one of several buttons of a name replays on that same button.
#include "script/ScriptRecorder.h"
#include "script/ScriptRunner.h"

#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using velkar::script::ScriptRecorder;
using velkar::script::ScriptRunner;

struct Decision {
    bool made = false;
    bool confirmed = false;
    int64_t frame = -1;
};

// 100 loop steps; the store sheet comes up before step 30 and `between(i)` runs before step i, where
// the event pump hands over a player's taps and keys.
void Loop(engine::Engine& engine, Decision& decision, const std::function<void(int)>& between,
          const std::function<void()>& before, const std::function<void()>& after) {
    for (int i = 1; i <= 100; ++i) {
        if (i == 30) {
            engine::Overlays::Show(std::make_shared<engine::sdk::StoreSheet>(
                engine::sdk::StoreSheet::Offer{"Store", "1000 gems", "$1.99"}, [&engine, &decision](bool confirmed) {
                    decision = {true, confirmed, engine.FrameCount()};
                }));
        }
        between(i);
        before();
        engine.Step(1.0f / 60.0f);
        after();
    }
}

} // namespace

// The back key cancels the sheet, once as the event pump hands it over between frames, once from
// inside a frame (the autopilot answers dialogs from the real-time step).
TEST(ScriptRecorder, AStoreSheetAnsweredByAKeyReplaysAsTheSameAnswerAtTheSameFrame) {
    struct Case {
        const char* name;
        bool insideAFrame;
        const char* written;
    };
    const Case cases[] = {
        {"between frames", false, "seed 9\nframes 49\nstore cancel\nframes 51\n"},
        {"inside a frame", true, "seed 9\nframes 50\nstore cancel\nframes 50\n"},
    };
    for (const Case& c : cases) {
        velkar_test::ScratchDir dir;
        const std::string path = dir.File("play.txt");
        Decision played;
        {
            engine::Engine engine;
            ScriptRecorder recorder(engine, path, 9);
            ASSERT_TRUE(recorder.Opened());
            recorder.Attach();
            if (c.insideAFrame) {
                engine.AddRealTimeListener([&engine](double) {
                    if (engine.FrameCount() == 50) engine::Overlays::RouteKey(engine::Action::Back, true);
                });
            }
            Loop(
                engine, played,
                [&c](int i) {
                    if (!c.insideAFrame && i == 50) engine::Overlays::RouteKey(engine::Action::Back, true);
                },
                [&] { recorder.BeforeStep(); }, [&] { recorder.AfterStep(); });
            recorder.Finish();
        }
        engine::Overlays::Reset();
        ASSERT_TRUE(played.made) << c.name;
        EXPECT_FALSE(played.confirmed) << c.name << ": the back key cancels";
        const std::string text = velkar_test::ReadBytes(path);
        EXPECT_NE(text.find(c.written), std::string::npos) << c.name << "\n" << text;

        velkar::script::Parsed parsed = velkar::script::Load(path, velkar::script::ScreenContextNames());
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        Decision replayed;
        {
            engine::Engine engine;
            ScriptRunner runner(engine, std::move(parsed.script), ScriptRunner::Hooks{});
            Loop(
                engine, replayed, [](int) {}, [&] { runner.BeforeStep(); }, [&] { runner.AfterStep(); });
            EXPECT_FALSE(runner.Failed()) << c.name << ": " << runner.Failure();
        }
        engine::Overlays::Reset();
        ASSERT_TRUE(replayed.made) << c.name;
        EXPECT_FALSE(replayed.confirmed) << c.name;
        EXPECT_EQ(replayed.frame, played.frame) << c.name;
    }
}

// Two buttons of one name: the recording names the one the player clicked so that the replay
// clicks that one too, and the replay of the whole recording passes its closing check.
TEST(ScriptRecorder, AClickOnOneOfSeveralButtonsOfANameReplaysOnTheSameOne) {
    auto build = [](engine::Engine& engine, std::vector<std::string>& clicked) {
        for (const char* ball : {"Cat", "Lion"}) {
            engine::GameObject* entry = engine.CreateObject(ball);
            engine::GameObject* button = engine.CreateObject("PrizeButton");
            button->transform().SetParent(&entry->transform(), false);
            button->AddComponent<engine::Button>()->AddListener([&clicked, ball] { clicked.emplace_back(ball); });
        }
    };
    velkar_test::ScratchDir dir;
    const std::string path = dir.File("play.txt");
    std::vector<std::string> played;
    {
        engine::Engine engine;
        build(engine, played);
        ScriptRecorder recorder(engine, path, 3);
        ASSERT_TRUE(recorder.Opened());
        recorder.Attach();
        for (int i = 1; i <= 20; ++i) {
            if (i == 10) engine.Find("Lion")->transform().children().front()->gameObject().GetComponent<engine::Button>()->Click();
            recorder.BeforeStep();
            engine.Step(1.0f / 60.0f);
            recorder.AfterStep();
        }
        recorder.Finish();
    }
    ASSERT_EQ(played, std::vector<std::string>{"Lion"});
    const std::string text = velkar_test::ReadBytes(path);
    EXPECT_NE(text.find("\nclick Lion/PrizeButton\n"), std::string::npos) << text;

    velkar::script::Parsed parsed = velkar::script::Load(path, velkar::script::ScreenContextNames());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(velkar::script::CheckRecording(parsed.script, true), "") << text;
    std::vector<std::string> replayed;
    engine::Engine engine;
    build(engine, replayed);
    ScriptRunner runner(engine, std::move(parsed.script), ScriptRunner::Hooks{});
    for (int i = 0; i < 100 && !runner.Done(); ++i) {
        runner.BeforeStep();
        if (engine.QuitRequested()) break;
        engine.Step(1.0f / 60.0f);
        runner.AfterStep();
    }
    EXPECT_TRUE(runner.Done());
    EXPECT_FALSE(runner.Failed()) << runner.Failure();
    EXPECT_EQ(replayed, std::vector<std::string>{"Lion"});
}
