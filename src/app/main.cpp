#include "app/BenchRun.h"
#include "app/ReminderRun.h"
#include "scenes/BootScene.h"
#include "scenes/FrameDrawing.h"
#include "scenes/InterfaceTexts.h"
#include "scenes/MainScene.h"
#include "script/ScriptParser.h"
#include "script/ScriptRecorder.h"
#include "script/ScriptRunner.h"

#include "platform/audio/AudioDevice.h"
#include "platform/device/AppPaths.h"
#include "platform/device/ChildProcess.h"
#include "platform/device/AssetFiles.h"
#include "platform/device/InstanceLock.h"
#include "platform/device/ProcessStats.h"
#include "platform/device/QuitSignals.h"
#include "platform/device/Vibration.h"
#include "platform/input/EventPump.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/FramePacer.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalGamesService.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/LocalSdks.h"
#include "platform/sdk/NotificationInbox.h"
#include "platform/sdk/LocalStore.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

struct Options {
    std::optional<std::string> dataDir;
    bool headless = false;
    int frames = -1;
    std::optional<uint64_t> seed;
    std::string screenshot;
    bool autopilot = false;
    std::string window; // empty: 540x960, or smaller to fit the display
    bool fullscreen = false;
    bool noVsync = false;
    std::string renderer = "auto";
    bool bench = false;
    bool verbose = false;
    std::optional<std::string> now;
    std::string script;
    std::string record;
    std::string replay;
    std::optional<std::string> fromNotification;
    bool listNotifications = false;
    std::optional<int> presentReminder;
    bool showReminders = false;
    std::string language;
};

// Digits only, as many as allowed; flag values never reach a pattern matcher.
bool IsWholeNumber(std::string_view text, std::size_t minDigits, std::size_t maxDigits, bool leadingZero) {
    if (text.size() < minDigits || text.size() > maxDigits) return false;
    if (!leadingZero && text.front() == '0') return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsWindowSize(std::string_view text) {
    const auto x = text.find('x');
    return x != std::string_view::npos && IsWholeNumber(text.substr(0, x), 2, 5, false) &&
           IsWholeNumber(text.substr(x + 1), 2, 5, false);
}

constexpr int MaxScreenshotSide = 8192;

// Width and height of a text IsWindowSize accepted.
std::pair<int, int> WindowSize(const std::string& text) {
    const auto x = text.find('x');
    return {std::stoi(text.substr(0, x)), std::stoi(text.substr(x + 1))};
}

} // namespace

int main(int argc, char** argv) {
    const auto mainEntered = std::chrono::steady_clock::now();
    CLI::App app{"Velkar: steer the ball down the endless road. Hold Left/A or Right/D (or the screen's halves) to "
                 "steer; Escape is back; F11 or Alt+Enter toggles fullscreen."};
    Options o;
    bool version = false;
    app.add_flag("--version", version, "Print the version and exit");
    app.add_option("--data-dir", o.dataDir, "Keep all player data, state and settings under DIR")->type_name("DIR");
    app.add_flag("--headless", o.headless, "No window and no sound device; fixed frame step");
    app.add_option("--frames", o.frames, "Run N frames, then quit as on a normal quit")
        ->check([](const std::string& v) {
            return IsWholeNumber(v, 1, 9, true) ? std::string{} : "expected a whole number of frames, 0 or more";
        })
        ->type_name("N");
    app.add_option("--seed", o.seed, "Seed the shared random generator (deterministic runs)")->type_name("N");
    app.add_option("--screenshot", o.screenshot, "Render the last frame off-screen to this PNG file, at the --window size (default 540x960)")
        ->type_name("FILE");
    app.add_flag("--autopilot", o.autopilot, "Let the autopilot steer along the road");
    app.add_option("--window", o.window, "Window size, for example 540x960 (default: that, smaller where the display needs it)")
        ->check([](const std::string& v) {
            return IsWindowSize(v) ? std::string{} : "expected WIDTHxHEIGHT";
        })
        ->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Start in desktop fullscreen");
    app.add_flag("--no-vsync", o.noVsync, "Do not wait for the display; pace frames by the target frame rate");
    app.add_option("--renderer", o.renderer, "Renderer: auto, software or accelerated")
        ->check(CLI::IsMember({"auto", "software", "accelerated"}));
    app.add_flag("--bench", o.bench,
                 "Measure: time to the first presented frame, then --frames (default 1000000) frames of autopilot "
                 "play as fast as they go, with object count, memory and threads; exits 1 if any keeps growing");
    app.add_flag("--verbose", o.verbose, "Show every log line on the terminal, not only warnings and errors");
    app.add_option("--now", o.now, "Start the game's clock at this local date and time, for example 2027-01-05T10:00:00")
        ->check([](const std::string& v) {
            return engine::Clock::ParseLocal(v) ? std::string{}
                                                : "expected a local date and time YYYY-MM-DDTHH:MM:SS, year 1970 or later";
        })
        ->type_name("DATETIME");
    app.add_option("--script", o.script, "Play the steps of this script file (see the README); exits 3 when an expect fails")
        ->type_name("FILE");
    app.add_option("--record", o.record, "Write the seed and every input of this play to FILE, as a script that replays it")
        ->type_name("FILE");
    app.add_option("--replay", o.replay, "Play a recorded FILE back, frame for frame")->type_name("FILE");
    app.add_option("--from-notification", o.fromNotification,
                   "Start as if the player had opened the reminder that carries this callback data")
        ->check([](const std::string& v) {
            return engine::sdk::LocalNotifications::IsAcceptableCallback(v)
                       ? std::string{}
                       : "expected at most 64 characters and no control characters";
        })
        ->type_name("CALLBACK");
    app.add_flag("--list-notifications", o.listNotifications, "List the scheduled reminders and exit");
    // The game's own helper: the process a reminder is shown from.
    app.add_option("--present-reminder", o.presentReminder)->check(CLI::Range(1, std::numeric_limits<int>::max()))->group("");
    app.add_flag("--show-reminders", o.showReminders)->group("");
    const std::vector<std::string> languages = velkar::LanguageIds();
    std::string languageList;
    for (const std::string& id : languages) languageList += (languageList.empty() ? "" : ", ") + id;
    app.add_option("--language", o.language, "Play in this language: " + languageList)
        ->check([languages, languageList](const std::string& v) {
            return std::find(languages.begin(), languages.end(), v) != languages.end()
                       ? std::string{}
                       : "no such language; the game offers " + languageList;
        })
        ->type_name("ID");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version are answers; anything else is a usage error, status 2 as for any tool.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (version) {
        std::printf("velkar %s\n", VELKAR_VERSION);
        return 0;
    }
    if (!o.screenshot.empty() && !o.window.empty()) {
        // The picture is painted in memory at that size, so it is held to what a display might have.
        const auto [width, height] = WindowSize(o.window);
        if (width > MaxScreenshotSide || height > MaxScreenshotSide) {
            std::fprintf(stderr, "--screenshot: the --window size may be at most %dx%d\n", MaxScreenshotSide,
                         MaxScreenshotSide);
            return 2;
        }
    }

    const bool scripted = !o.script.empty() || !o.replay.empty();
    if (!o.script.empty() + !o.record.empty() + !o.replay.empty() > 1) {
        std::fprintf(stderr, "velkar: --script, --record and --replay go one at a time\n");
        return 2;
    }
    if (!o.replay.empty() && (o.autopilot || o.bench)) {
        std::fprintf(stderr, "velkar: --replay plays the recorded inputs alone; leave out --autopilot and --bench\n");
        return 2;
    }
    if (o.bench && (scripted || !o.record.empty())) {
        std::fprintf(stderr, "velkar: --bench plays a run of its own; leave out --script and --record\n");
        return 2;
    }
    // The whole script is read before anything starts, so a bad line changes nothing.
    std::optional<velkar::script::Script> script;
    if (scripted) {
        velkar::script::Parsed parsed = velkar::script::Load(o.script.empty() ? o.replay : o.script, velkar::script::ScreenContextNames());
        if (parsed.ok()) parsed.error = velkar::script::CheckRecording(parsed.script, !o.replay.empty());
        if (!parsed.ok()) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            return 2;
        }
        script = std::move(parsed.script);
        for (const velkar::script::Step& step : script->steps) {
            if (step.kind != velkar::script::StepKind::Seed) continue;
            if (o.seed && *o.seed != step.seed) {
                std::fprintf(stderr, "%s:%d: seed %llu differs from --seed %llu\n", script->file.c_str(), step.line,
                             static_cast<unsigned long long>(step.seed), static_cast<unsigned long long>(*o.seed));
                return 2;
            }
            o.seed = step.seed;
        }
    }
    // Scripted and recorded plays go by a fixed step, so that a frame is the same frame in a replay.
    const bool fixedFrames = o.headless || scripted || !o.record.empty();

    if (o.now) engine::Clock::StartAt(*engine::Clock::ParseLocal(*o.now));
    // Headless play has no sound device: the effects are still chosen and counted, never mixed.
    if (o.headless) engine::AudioDevice::SetEnabled(false);
    engine::QuitSignals::Install();
    engine::AppPaths::Init(o.dataDir);
    // The game as a reminder's presenter, or a presenter's click, start it again with these folders.
    std::vector<std::string> gameCommand{engine::AppPaths::Executable()};
    if (o.dataDir) gameCommand.insert(gameCommand.end(), {"--data-dir", std::filesystem::absolute(*o.dataDir).string()});
    if (o.presentReminder) return velkar::PresentReminder(*o.presentReminder, gameCommand);
    if (o.showReminders) return velkar::ShowDueReminders(gameCommand);
    if (o.listNotifications) {
        engine::sdk::LocalNotifications::Config config;
        config.file = engine::AppPaths::RemindersFile();
        config.readOnly = true;
        const std::string listing = engine::sdk::LocalNotifications(config).Listing(engine::Clock::Now());
        std::fputs(listing.empty() ? "No reminders are scheduled.\n" : listing.c_str(), stdout);
        return 0;
    }
    // Before anything is written: a second game on the same folder must change nothing.
    const engine::InstanceLock::Result lock = engine::InstanceLock::Take(engine::AppPaths::DataDir());
    if (lock.outcome == engine::InstanceLock::Outcome::Busy && o.fromNotification) {
        // As on a phone, opening a reminder while the game runs goes to the running game.
        if (const std::string why = engine::sdk::NotificationInbox::Deliver(engine::AppPaths::DataDir(), *o.fromNotification);
            !why.empty()) {
            std::fprintf(stderr, "velkar: the running game cannot be handed the reminder: %s\n", why.c_str());
            return 1;
        }
        std::printf("velkar: the reminder is handed to the game already running with the data folder %s\n",
                    engine::AppPaths::DataDir().c_str());
        return 0;
    }
    if (lock.outcome == engine::InstanceLock::Outcome::Busy) {
        std::fprintf(stderr, "velkar: the game is already running with the data folder %s\n",
                     engine::AppPaths::DataDir().c_str());
        return 1;
    }
    if (lock.outcome == engine::InstanceLock::Outcome::Refused) {
        std::fprintf(stderr,
                     "velkar: the lock file %s cannot be used (%s), so another game on this folder would not be "
                     "noticed; remove it or give it back to this user, then start again\n",
                     lock.lockFile.c_str(), lock.reason.c_str());
        return 1;
    }
    if (lock.outcome == engine::InstanceLock::Outcome::Unavailable) {
        std::fprintf(stderr, "velkar: cannot lock %s (%s); another game on this folder would not be noticed\n",
                     lock.lockFile.c_str(), lock.reason.c_str());
    }
    engine::Log::SetVerbose(o.verbose);
    engine::Log::SetFile(engine::AppPaths::LogFile());
    const std::string assets = engine::AppPaths::AssetsDir();
    // Without its road modules the game would only lay straights: no game at all.
    if (assets.empty() || !engine::AppPaths::HoldsFiles(assets, {"settings.json", "track/modules.json"})) {
        std::string looked;
        for (const std::string& candidate : engine::AppPaths::AssetCandidates()) {
            looked += (looked.empty() ? "" : ", ") + candidate;
        }
        // An error reaches the terminal as well as the log file: said once.
        engine::Log::Error("The game's data files are missing or incomplete (looked in: " + looked +
                           "); reinstall the game or set VELKAR_ASSETS to its data folder");
        return 1;
    }
    engine::Assets::SetRoot(assets);
    engine::Settings::LoadInstalled();
    const uint64_t seed =
        o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::InitState(seed);

    engine::Engine engine;
    const engine::sdk::LocalSdkConfig sdkConfig = engine::sdk::LocalSdkConfig::FromSettings();
    // A play on a fixed step (the bench's too) outpaces real time many times over, so its stand-ins
    // count their delays on the engine's clock and answer at the same frames every time; in a window
    // they keep real time, as the real services do.
    engine::Engine* const standInClock = fixedFrames || o.bench ? &engine : nullptr;
    std::unique_ptr<velkar::script::ScriptRunner> runner;
    if (script) {
        velkar::script::ScriptRunner::Hooks hooks;
        hooks.eventsFile = sdkConfig.eventsFile;
        hooks.eventsOffset = velkar::script::ScriptRunner::FileSize(sdkConfig.eventsFile);
        runner = std::make_unique<velkar::script::ScriptRunner>(engine, std::move(*script), std::move(hooks));
    }
    std::unique_ptr<velkar::script::ScriptRecorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<velkar::script::ScriptRecorder>(engine, o.record, seed);
        if (!recorder->Opened()) {
            std::fprintf(stderr, "velkar: cannot write the recording to %s: %s\n", o.record.c_str(),
                         recorder->Failure().c_str());
            return 2;
        }
    }
    // Declared after the engine so that its worker threads are joined before the engine goes.
    engine::sdk::LocalSdks sdks(sdkConfig, standInClock);
    engine::sdk::LocalGamesService gamesService(engine::sdk::LocalGamesServiceConfig::FromSettings(), standInClock);
    engine::sdk::LocalStoreConfig storeConfig = engine::sdk::LocalStoreConfig::FromSettings();
    storeConfig.onEngineClock = standInClock != nullptr;
    engine::sdk::LocalStore store(engine, std::move(storeConfig));
    engine::sdk::LocalAdsConfig adsConfig = engine::sdk::LocalAdsConfig::FromSettings();
    if (!o.record.empty() || !o.replay.empty()) {
        // An ad comes when a load has finished on the stand-in's own thread, a moment no recording
        // can hold, so a play meant to replay frame for frame runs without ads.
        adsConfig.enabled = false;
        engine::Log::Info("Ads are off in a recorded or replayed play");
    }
    engine::sdk::LocalAds ads(adsConfig, standInClock);
    engine::sdk::LocalNotifications notifications(velkar::RemindersConfig(gameCommand, o.fromNotification));
    notifications.ShowDue(engine::Clock::Now());
    // A reminder opened meanwhile is taken within half a second, and its window comes to the front;
    // one that falls due shows as soon.
    engine::Window* windowToRaise = nullptr;
    engine.AddRealTimeListener([&notifications, &windowToRaise, next = 0.5, opened = 0](double realTime) mutable {
        if (realTime < next) return;
        next = realTime + 0.5;
        notifications.ShowDue(engine::Clock::Now());
        if (notifications.OpenedWhileRunningCount() != opened) {
            opened = notifications.OpenedWhileRunningCount();
            if (windowToRaise) windowToRaise->Raise();
        }
    });
    velkar::MainSceneOptions sceneOptions;
    sceneOptions.autopilot = o.autopilot || o.bench;
    sceneOptions.language = o.language;
    engine::PlayerPrefs::Open(engine::AppPaths::PrefsFile());
    engine::PlayerPrefs::AttachTo(engine);
    engine::QuitSignals::AttachTo(engine);
    engine::AudioDevice::AttachTo(engine);
    engine::Overlays::AttachTo(engine);
    engine::PhysicsWorld physics(engine);

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::EventPump> pump;
    if (!o.headless) {
        engine::Window::Options wo;
        if (o.window.empty()) {
            wo.fitToDisplay = true;
        } else {
            std::tie(wo.width, wo.height) = WindowSize(o.window);
        }
        wo.fullscreen = o.fullscreen;
        wo.vsync = !o.noVsync;
        wo.renderer = o.renderer == "auto" ? "" : o.renderer;
        window = engine::Window::Create(wo);
        if (!window) {
            std::fprintf(stderr, "velkar: could not open a window (see the log); try --headless\n");
            return 1;
        }
        pump = std::make_unique<engine::EventPump>(engine, window.get());
        windowToRaise = window.get();
        engine::Vibration::SetRumbleHandler([](int64_t ms) { engine::Input::Rumble(ms); });
    }

    velkar::RegisterBootScene(engine, o.language);
    velkar::RegisterMainScene(engine, sceneOptions);
    engine.LoadScene(velkar::BootSceneIndex);

    engine::DrawList list;
    const float fixedStep = 1.0f / 60.0f;
    if (o.bench) {
        // The first frame as a player sees it: on the window, or rendered off-screen without one.
        engine.Step(fixedStep);
        velkar::BuildFrame(engine, list);
        const char* presentedOn = "window";
        if (window) {
            window->Present(list);
        } else {
            engine::OffscreenRenderer offscreen(540, 960);
            offscreen.Render(list);
            presentedOn = "off-screen";
        }
        const double sinceStart = engine::ProcessStats::SecondsSinceProcessStart();
        const double sinceMain = std::chrono::duration<double>(std::chrono::steady_clock::now() - mainEntered).count();
        const int status =
            velkar::RunBench(engine, o.frames < 0 ? 1000000 : o.frames, sinceStart, sinceMain, presentedOn);
        engine.RunQuitListeners();
        return status;
    }
    // A script, a recording and a replay begin with the main scene: the boot scene before it is the
    // same start-up every time, and the names a script uses are the main scene's.
    bool scenarioStarted = !runner && !recorder;
    double last = engine::Clock::RealTimeSinceStart();
    engine::FramePacer pacer(last);
    // Frames of a suspended application are not game frames and do not count towards --frames.
    for (int frame = 0; (o.frames < 0 || frame < o.frames) && !engine.QuitRequested();) {
        // A suspended game runs no frame systems, so the loop itself looks for a quit signal too.
        if (engine::QuitSignals::Received()) engine.Quit();
        if (pump) pump->Pump();
        float dt = fixedStep;
        if (!fixedFrames) {
            const double now = engine::Clock::RealTimeSinceStart();
            dt = static_cast<float>(now - last);
            last = now;
        }
        if (runner && scenarioStarted) {
            runner->BeforeStep();
            if (engine.QuitRequested()) break;
        }
        if (recorder && scenarioStarted) recorder->BeforeStep();
        const int64_t before = engine.FrameCount();
        const uint64_t sceneBefore = engine.SceneStamp();
        engine.Step(dt);
        if (scenarioStarted) {
            if (runner) runner->AfterStep();
            if (recorder) recorder->AfterStep();
        } else if (engine.ActiveScene().buildIndex == velkar::MainSceneIndex) {
            // The main scene is built and has not run a frame yet.
            scenarioStarted = true;
            if (recorder) {
                recorder->Attach();
                if (pump) pump->OnFocusPause([&recorder](bool paused) { recorder->FocusChanged(paused); });
            }
        }
        if (engine.FrameCount() != before) ++frame;
        if (window) {
            // A scene loaded at the end of this frame has not started: every screen of it is up
            // until its start picks one, so the window keeps the last picture for this frame.
            if (engine.SceneStamp() == sceneBefore) {
                velkar::BuildFrame(engine, list);
                window->Present(list);
            }
            if (engine.IsPaused()) {
                // Overlays still show, at a rate that keeps a minimised game near idle.
                pump->WaitForEvents(50);
            } else if (fixedFrames || o.noVsync || window->IsSoftware()) {
                // A fixed frame is shown for as long as it lasts; painting in software never waits
                // for the display, so the loop keeps to the display's rate itself.
                const double interval =
                    fixedFrames ? fixedStep
                                : engine::FramePacer::Interval(engine.TargetFrameRate(), window->RefreshRate(), !o.noVsync);
                const double wait = pacer.WaitAfterFrame(engine::Clock::RealTimeSinceStart(), interval);
                engine::FramePacer::Sleep(wait);
            }
        }
    }
    if (recorder) recorder->Finish();
    if (runner) runner->Stopped();
    int status = runner ? runner->ExitStatus() : 0;
    if (recorder && !recorder->Failure().empty()) {
        // A recording that stops short would replay another play: it is no recording at all.
        std::fprintf(stderr, "velkar: the recording to %s is not whole: %s\n", o.record.c_str(), recorder->Failure().c_str());
        status = 1;
    }
    if (!o.screenshot.empty()) {
        velkar::BuildFrame(engine, list);
        const auto [width, height] = o.window.empty() ? std::pair{540, 960} : WindowSize(o.window);
        engine::OffscreenRenderer offscreen(width, height);
        offscreen.Render(list);
        // A failure is logged once, with its reason, where the picture was to be written.
        if (offscreen.SavePng(o.screenshot)) {
            engine::Log::Info("Screenshot saved to " + o.screenshot);
        } else if (status == 0) {
            status = 1;
        }
    }
    engine.RunQuitListeners();
    // A reminder or a link handler started just before the quit is waited for a moment, so that
    // the game leaves no child behind unreaped and reports what it said.
    if (!engine::ChildProcess::WaitForAll(2.0)) engine::Log::Warning("A child process still runs as the game quits");
    notifications.WaitWhileShowing(2.0);
    notifications.RecordPresenters(engine::Clock::Now());
    return status;
}
