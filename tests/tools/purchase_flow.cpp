// Plays the gem purchase flow of the game headless on a data folder, so that a test can kill it at
// any moment and check what the next start makes of it.
//   purchase_flow DIR buy N    buys the 100-gem pack N times through the shop's gem section, each
//                              time confirming the store sheet and waiting until the store has
//                              completed the purchase; then waits to be killed, a minute
//                              at most (it then exits with 3)
//   purchase_flow DIR recover  starts, lets the store deliver what it still owes, quits normally
// It prints "ready" once the store is initialised and "idle" when it has nothing left to do.
#include "core/MainManager.h"
#include "scenes/MainScene.h"
#include "scenes/ShopScreens.h"
#include "shop/MyIAPManager.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "ui/UiController.h"

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace velkar;
using namespace std::chrono_literals;

namespace {

void BuildSceneWithShop(engine::Engine& e) { BuildMainScene(e, MainSceneOptions{false, {}}); }

const char* const PackIds[] = {"velkar.gems.100", "velkar.gems.250", "velkar.gems.550", "velkar.gems.900",
                               "velkar.gems.1620"};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: purchase_flow DIR buy N | purchase_flow DIR recover\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string mode = argv[2];
    const int purchases = mode == "buy" && argc > 3 ? std::atoi(argv[3]) : 0;
    engine::Log::SetVerbose(true);
    engine::PlayerPrefs::Open(dir + "/prefs.json");
    // A player past the tutorial, as the purchases are made from the start screen's shop.
    engine::PlayerPrefs::SetInt("TutorialPassed", 1);

    engine::sdk::LocalStoreConfig config;
    const int64_t cents[] = {99, 199, 399, 599, 899};
    for (int i = 0; i < 5; ++i) config.offers.push_back({PackIds[i], PackIds[i], cents[i]});
    config.initDelay = 0ms;
    config.ledgerFile = dir + "/store-ledger.json";
    config.locale = std::locale::classic();

    engine::Engine engine;
    engine::PhysicsWorld physics(engine);
    engine::sdk::LocalStore store(engine, config);
    engine::PlayerPrefs::AttachTo(engine);
    engine::Overlays::AttachTo(engine);
    engine.RegisterScene(MainSceneIndex, "Main", BuildSceneWithShop);
    engine.LoadScene(MainSceneIndex);
    MyIAPManager& manager = *MyIAPManager::instance.get();
    manager.purchaseIds.assign(std::begin(PackIds), std::end(PackIds));

    const auto frame = [&engine] { engine.Step(1.0f / 60.0f); };
    // Frames until `done` holds, at most ten seconds of them; false when it never did.
    const auto until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    };
    const auto settled = [&] {
        return store.WaitForWorker(0ms) && manager.HeldCount() == 0 && store.OwedCount() == 0 &&
               engine.MainThread().Empty();
    };
    if (!until([&] { return manager.IsInitialized(); })) return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    if (mode == "buy") {
        UiController& ui = *MainManager::uiController.get();
        ui.ShowShop();
        ui.ShowShopDiamonds();
        for (int i = 0; i < 15; ++i) frame();
        engine::GameObject* pack = engine.Find("GemPack0");
        if (!pack) return 1;
        const engine::RectTransform::Rect r = pack->GetComponent<engine::RectTransform>()->CanvasRect();
        const glm::vec2 centre = r.min + r.size * 0.5f;
        for (int n = 0; n < purchases; ++n) {
            engine::EventSystem::PointerDown(engine, centre);
            engine::EventSystem::PointerUp(engine, centre);
            frame();
            engine::Overlay* sheet = engine::Overlays::Top();
            if (!sheet || !sheet->Answer("confirm")) return 1;
            if (!until(settled)) return 1;
        }
    } else if (!until(settled)) {
        return 1;
    }
    std::printf("idle\n");
    std::fflush(stdout);
    if (mode == "buy") {
        // Waits to be killed, but a minute at most, so a buyer whose test went away does not linger.
        std::this_thread::sleep_for(60s);
        std::fprintf(stderr, "purchase_flow: never killed\n");
        return 3;
    }
    engine.RunQuitListeners();
    return 0;
}
