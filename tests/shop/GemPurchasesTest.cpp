#include "support/GameFixture.h"

#include "core/GameValues.h"
#include "scenes/FrameDrawing.h"
#include "scenes/InterfaceTexts.h"
#include "scenes/ShopScreens.h"
#include "services/AdmobManager.h"
#include "shop/BallOwnership.h"
#include "shop/MyIAPManager.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "shop/ShopDiamondsSection.h"
#include "ui/UiController.h"

#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/render/DrawList.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/GemPackStore.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalStore.h"
#include "platform/sdk/StoreLedger.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace velkar;
using namespace std::chrono_literals;
namespace PlayerPrefs = engine::PlayerPrefs;
namespace sdk = engine::sdk;
using engine::GameObject;

namespace {

// The three tables share one index, which is also the number in the card's object name: index 2 is
// the object GemPack2, 550 gems and the event with 550 in it. A change in the order of one has to
// be made in all of them.
const std::vector<std::string>& PackIds = velkar_test::GemPackIds;
const int PackGems[] = {100, 250, 550, 900, 1620};
const char* const SuccessEvents[] = {"Inapp_100_diamonds_0_99_purchased", "Inapp_250_diamonds_1_99_purchased",
                                     "Inapp_550_diamonds_3_99_purchased", "Inapp_900_diamonds_5_99_purchased",
                                     "Inapp_1620_diamonds_8_99_purchased"};

// The main scene with the shop's screens on the game manager's object, as the game has them.
void BuildSceneWithShop(engine::Engine& e) { BuildMainScene(e, MainSceneOptions{false, {}}); }

// A scene before the main one: only the purchase manager, as a start-up scene would hold it.
void BuildScenewithPurchasesOnly(engine::Engine& e) {
    // No MainManager is built here, so a delivery arriving in this scene has no balance to go to
    // and must be held.
    e.CreateObject("IAPManager")->AddComponent<MyIAPManager>()->purchaseIds = PackIds;
}

class GemPurchasesTest : public ::testing::Test {
protected:
    GemPurchasesTest() {
        engine::Overlays::Reset();
        // A toast of an earlier test (progress that could not be saved) would be drawn over the sheet.
        engine::Toast::Clear();
        AdmobManager::ResetClassState();
        PlayerPrefs::Close();
        PlayerPrefs::Open(PrefsFile());
        PlayerPrefs::SetInt(GameValues::TutorialPassed, 1);
        PlayerPrefs::SetInt(OwnedKey(BallName::Default), 1);
    }
    ~GemPurchasesTest() override {
        game_.reset();
        engine::Overlays::Reset();
        engine::Toast::Clear();
        AdmobManager::ResetClassState();
        PlayerPrefs::Close();
    }

    // Preferences and ledger live in separate folders, so a test can make the preferences
    // unwritable while the store still keeps its record of what is owed.
    std::string PrefsFile() const { return dir_.File("prefs/prefs.json"); }
    std::string LedgerFile() const { return dir_.File("data/store-ledger.json"); }

    sdk::LocalStoreConfig StoreConfig() const { return velkar_test::GemPackStore(LedgerFile()); }

    // A fresh process: a new engine and store on the same files, the preferences read back from
    // storage only. `scene` is the first scene loaded.
    void Launch(sdk::LocalStoreConfig config, int scene = MainSceneIndex, bool withAds = false) {
        // The old game has to be gone before the next is built. Assigning over it would construct
        // the new engine and store while the old ones were still alive on the same files.
        game_.reset();
        PlayerPrefs::Close();
        PlayerPrefs::Open(PrefsFile());
        game_ = std::make_unique<Game>(std::move(config));
        if (withAds) {
            sdk::LocalAdsConfig ads;
            ads.loadDelay = 0ms;
            game_->ads = std::make_unique<sdk::LocalAds>(ads);
            engine::Overlays::AttachTo(game_->engine);
        }
        game_->engine.RegisterScene(BootSceneIndex, "Boot", BuildScenewithPurchasesOnly);
        game_->engine.RegisterScene(MainSceneIndex, "Main", BuildSceneWithShop);
        game_->engine.LoadScene(scene);
        // The main scene's manager gets its identifiers here, before the first frame runs; the
        // boot scene's builder has already set the same list.
        if (MyIAPManager* m = MyIAPManager::instance.get()) m->purchaseIds = PackIds;
        Frames(1);
    }
    void Launch() { Launch(StoreConfig()); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->engine.Step(1.0f / 60.0f);
    }
    // The store's thread has done what it was asked and the frames have applied its answers.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(game_->store->WaitForWorker(5s));
            Frames(1);
        }
    }

    MyIAPManager& Purchases() { return *MyIAPManager::instance.get(); }
    UiController& Ui() { return *MainManager::uiController.get(); }
    Shop& TheShop() { return *MainManager::Instance.get()->myShop.get(); }
    engine::Engine& Engine() { return game_->engine; }
    sdk::LocalStore& Store() { return *game_->store; }
    // The store goes and another one takes its place, as a store that comes back after an outage.
    void ReplaceStore(sdk::LocalStoreConfig config) {
        game_->store.reset();
        game_->store.emplace(game_->engine, std::move(config));
    }
    sdk::LocalAds& Ads() { return *game_->ads; }
    GameObject& Named(const std::string& name) {
        GameObject* o = Engine().Find(name, true);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool Shown(const std::string& name) { return Named(name).activeInHierarchy(); }

    void OpenGemSection() {
        Ui().ShowShop();
        Ui().ShowShopDiamonds();
        Frames(15); // the loader the shop's reset raised is gone and the section is laid out
    }
    // A finger on the pack's card, as a player taps it.
    void TapPack(int index) {
        GameObject& card = Named("GemPack" + std::to_string(index));
        ASSERT_TRUE(card.activeInHierarchy()) << card.name;
        const engine::RectTransform::Rect r = card.GetComponent<engine::RectTransform>()->CanvasRect();
        const glm::vec2 centre = r.min + r.size * 0.5f;
        engine::EventSystem::PointerDown(Engine(), centre);
        engine::EventSystem::PointerUp(Engine(), centre);
        Frames(1);
    }
    bool SheetUp() { return engine::Overlays::Top() != nullptr; }
    bool AnswerSheet(std::string_view answer) {
        engine::Overlay* top = engine::Overlays::Top();
        const bool answered = top && top->Answer(answer);
        Settle();
        return answered;
    }
    // The balance in the preferences file, read without touching the open store.
    int GemsOnDisk() const {
        const engine::PrefsFileRead read = engine::ReadPrefsFile(PrefsFile());
        const auto found = read.entries.find(GameValues::GemsAmountKey);
        return found == read.entries.end() ? -1 : std::get<int32_t>(found->second);
    }
    // The balance as storage holds it, read as the next start would.
    int StoredGems() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(PrefsFile());
        return PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0);
    }

private:
    struct Game {
        explicit Game(sdk::LocalStoreConfig config) { store.emplace(engine, std::move(config)); }
        engine::Engine engine;
        engine::PhysicsWorld physics{engine};
        std::optional<sdk::LocalStore> store; // goes before the engine
        std::unique_ptr<sdk::LocalAds> ads; // goes before the store: its workers post to the engine
    };
    std::unique_ptr<Game> game_;

protected:
    // One folder for the whole test, kept across launches; this is what lets a second launch find
    // what the first one stored.
    velkar_test::ScratchDir dir_;
};

// Counts lines whose text begins with the event prefix, not lines that merely contain it. With
// "Inapp_" both the tap and the success event of a pack match, so a completed purchase counts 2
// and an abandoned one 1.
std::size_t EventsStartingWith(const engine::Log::Capture& log, std::string_view prefix) {
    std::size_t n = 0;
    for (const engine::Log::Line& line : log.Lines()) {
        if (line.text.rfind("Firebase CustomEvent: " + std::string(prefix), 0) == 0) ++n;
    }
    return n;
}

TEST_F(GemPurchasesTest, ATapBeforeTheStoreIsReadyOnlySendsTheTapEvent) {
    struct Case {
        const char* what;
        std::function<void(sdk::LocalStoreConfig&)> configure;
    };
    const Case cases[] = {
        {"still initialising", [](sdk::LocalStoreConfig& c) { c.initDelay = 60000ms; }},
        {"initialisation failed", [](sdk::LocalStoreConfig& c) { c.initFailure = sdk::InitializationFailureReason::AppNotKnown; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk::LocalStoreConfig config = StoreConfig();
        c.configure(config);
        Launch(config);
        // An initialisation of 60000 ms outlasts the five-second wait in Settle, so that case goes
        // on with the store still starting.
        if (config.initDelay == 0ms) Settle();
        OpenGemSection();
        // Captured from here on, so that start-up and the opening of the section add nothing to
        // the counts.
        engine::Log::Capture log;
        TapPack(2);
        EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized."));
        EXPECT_TRUE(log.Contains("Firebase CustomEvent: Inapp_550_diamonds_3_99_click"));
        EXPECT_EQ(EventsStartingWith(log, "Inapp_"), 1u) << "only the tap event";
        EXPECT_FALSE(SheetUp());
        EXPECT_EQ(MainManager::GemsAmount(), 0);
    }
}

// A store that failed to start says so on the gem section and is asked again, fifteen seconds later
// and whenever a pack is tapped; once it has started, the prices show and the packs sell.
TEST_F(GemPurchasesTest, AStoreThatFailedToStartIsNamedOnThePacksAndAskedAgain) {
    sdk::LocalStoreConfig config = StoreConfig();
    config.initFailure = sdk::InitializationFailureReason::PurchasingUnavailable;
    Launch(config);
    Settle();
    ASSERT_TRUE(Purchases().StoreFailed());
    OpenGemSection();
    const ShopDiamondsSection& section = *Engine().FindObjectOfType<ShopDiamondsSection>();
    auto price = [&](int pack) { return section.priceTexts.at(static_cast<std::size_t>(pack)).get()->text; };
    EXPECT_TRUE(Shown("StoreNotice"));
    EXPECT_EQ(Named("StoreNotice").GetComponent<engine::Text>()->text, CatalogueText(InterfaceText::StoreUnavailable)->textData);
    EXPECT_NE(price(0), "...") << "nothing is awaited from a store that failed";

    {
        engine::Log::Capture log;
        TapPack(0);
        EXPECT_EQ(log.Count("Local store: initialising with 5 products"), 1u) << "a tap asks the store again";
        Settle();
        EXPECT_TRUE(Purchases().StoreFailed());
        EXPECT_FALSE(SheetUp());
    }
    {
        engine::Log::Capture log;
        Frames(60 * 14);
        EXPECT_EQ(log.Count("Local store: initialising with 5 products"), 0u) << "not before fifteen seconds";
        Frames(60 * 2);
        EXPECT_EQ(log.Count("Local store: initialising with 5 products"), 1u) << "asked again by itself";
        Settle();
    }

    ReplaceStore(StoreConfig());
    Frames(60 * 16);
    Settle();
    EXPECT_FALSE(Purchases().StoreFailed());
    Frames(2 * 60 + 1); // the section's next refresh
    EXPECT_FALSE(Shown("StoreNotice"));
    EXPECT_FALSE(Purchases().PriceText(0).empty());
    EXPECT_EQ(price(0), Purchases().PriceText(0));
    TapPack(0);
    EXPECT_TRUE(SheetUp()) << "the pack sells once the store is up";
    EXPECT_TRUE(AnswerSheet("cancel"));
}

TEST_F(GemPurchasesTest, EachPackIsCreditedStoredAndCompletedAndCanBeBoughtAgainAtOnce) {
    Launch();
    Settle();
    OpenGemSection();
    int expected = 0;
    // Pack 4 twice in a row: a consumable is finished by its delivery.
    for (int index : {0, 1, 2, 3, 4, 4}) {
        SCOPED_TRACE(index);
        engine::Log::Capture log;
        TapPack(index);
        EXPECT_TRUE(log.Contains("Purchasing product asychronously: '" + PackIds[index] + "'"));
        ASSERT_TRUE(SheetUp());
        EXPECT_TRUE(Engine().IsPaused()) << "the game stands still under the store sheet";
        ASSERT_TRUE(AnswerSheet("confirm"));
        expected += PackGems[index];
        EXPECT_EQ(MainManager::GemsAmount(), expected);
        EXPECT_EQ(Named("GemsCountText").GetComponentInChildren<engine::Text>(true)->text, std::to_string(expected));
        EXPECT_TRUE(log.Contains("ProcessPurchase: PASS. Product: '" + PackIds[index] + "'"));
        EXPECT_TRUE(log.Contains("PurchaseSuccesfull: " + std::to_string(index)));
        EXPECT_EQ(log.Count("Firebase CustomEvent: " + std::string(SuccessEvents[index])), 1u);
        EXPECT_EQ(EventsStartingWith(log, "Inapp_"), 2u) << "the tap and the success";
        // Completed only once the balance is in storage.
        EXPECT_EQ(GemsOnDisk(), expected);
        EXPECT_EQ(Store().OwedCount(), 0u);
        EXPECT_EQ(Purchases().HeldCount(), 0u);
    }
    EXPECT_EQ(StoredGems(), 100 + 250 + 550 + 900 + 2 * 1620);
}

TEST_F(GemPurchasesTest, CancelledFailedAndUnsoldPurchasesChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(sdk::LocalStoreConfig&)> configure;
        const char* answer; // to the store sheet; none when no sheet may come up
        const char* logLine;
    };
    // A declined payment still brings up the sheet and fails only after the confirmation, while a
    // product the store does not know never gets that far.
    const Case cases[] = {
        {"cancelled", [](sdk::LocalStoreConfig&) {}, "cancel", nullptr},
        {"payment declined", [](sdk::LocalStoreConfig& c) { c.purchaseFailure = sdk::PurchaseFailureReason::PaymentDeclined; },
         "confirm", nullptr},
        {"unknown to the store", [](sdk::LocalStoreConfig& c) { c.unknownProducts = {"velkar.gems.900"}; }, nullptr,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk::LocalStoreConfig config = StoreConfig();
        c.configure(config);
        Launch(config);
        Settle();
        // A balance other than zero makes a wrong debit as visible as a wrong credit. It is set in
        // each round, after the launch has reopened the preferences.
        MainManager::GemsAmount(40);
        OpenGemSection();
        engine::Log::Capture log;
        TapPack(3);
        if (c.answer) {
            ASSERT_TRUE(AnswerSheet(c.answer));
        } else {
            EXPECT_FALSE(SheetUp());
            // AnswerSheet settles by itself; without a sheet the wait is made here, so a late
            // answer would still be caught by the checks below.
            Settle();
        }
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        EXPECT_EQ(MainManager::GemsAmount(), 40);
        EXPECT_EQ(log.Count("Firebase CustomEvent: Inapp_900_diamonds_5_99_click"), 1u);
        EXPECT_EQ(EventsStartingWith(log, "Inapp_"), 1u) << "no success event";
        EXPECT_FALSE(log.ContainsPart("PurchaseSuccesfull"));
        EXPECT_EQ(Store().OwedCount(), 0u);
        EXPECT_EQ(UiController::CurrentContext(), Context::Shop);
        EXPECT_TRUE(Shown("DiamondsSection")) << "back in the gem section";
    }
}

TEST_F(GemPurchasesTest, PricesAreLoggedAndShownOrOneLineWhenTheStoreLacksAPack) {
    Launch();
    Settle();
    engine::Log::Capture log;
    // Called again by hand so that the price lookup runs with the store ready and inside the
    // capture.
    TheShop().Initialize();
    for (const char* price : {"$0.99", "$1.99", "$3.99", "$5.99", "$8.99"}) EXPECT_TRUE(log.Contains(price)) << price;
    EXPECT_FALSE(log.Contains("error retreving prices"));
    OpenGemSection();
    std::vector<std::string> shown;
    for (const auto& label : Named("DiamondsSection").GetComponent<ShopDiamondsSection>()->priceTexts) {
        shown.push_back(label.get()->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"$0.99", "$1.99", "$3.99", "$5.99", "$8.99"}));

    sdk::LocalStoreConfig config = StoreConfig();
    // The missing pack is the second one. The lookup logs $0.99 for pack 0, fails at pack 1 with
    // the single error line and never reaches $3.99 at pack 2.
    config.unknownProducts = {"velkar.gems.250"};
    Launch(config);
    Settle();
    // The capture spans both launches, and the first has already logged all five prices; without
    // clearing, the check that $3.99 is absent would fail.
    log.Clear();
    TheShop().Initialize();
    EXPECT_EQ(log.Count("error retreving prices"), 1u);
    EXPECT_TRUE(log.Contains("$0.99")) << "the packs before the missing one";
    EXPECT_FALSE(log.Contains("$3.99")) << "the lookup stops at the first failure";
}

TEST_F(GemPurchasesTest, ADeliveryMatchesItsPackByTheExactIdentifier) {
    Launch();
    Settle();
    struct Case {
        std::string delivered;
        int creditedPack; // -1: none
    };
    const Case cases[] = {
        {"velkar.gems.1620", 4}, {"velkar.gems.100", 0},   {"VELKAR.GEMS.100", -1},
        {"velkar.gems.10", -1},  {"velkar.gems.100 ", -1}, {"", -1},
    };
    int transaction = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.delivered + "'");
        const int before = MainManager::GemsAmount();
        engine::Log::Capture log;
        const sdk::Product product = velkar_test::OnSale(c.delivered, "$1.00", "x");
        const sdk::ProcessingResult result =
            Purchases().ProcessPurchase({product, "T-exact-" + std::to_string(++transaction)});
        EXPECT_EQ(result, sdk::ProcessingResult::Complete);
        if (c.creditedPack < 0) {
            EXPECT_EQ(MainManager::GemsAmount(), before);
            EXPECT_FALSE(log.ContainsPart("ProcessPurchase: PASS"));
            continue;
        }
        EXPECT_EQ(MainManager::GemsAmount(), before + PackGems[c.creditedPack]);
        EXPECT_EQ(log.Count("PurchaseSuccesfull: " + std::to_string(c.creditedPack)), 1u);
    }
}

TEST_F(GemPurchasesTest, APurchaseDeliveredBeforeTheMainSceneIsCreditedOnceItIsUp) {
    // A purchase an earlier run paid for and never finished, and 30 gems in storage.
    {
        sdk::StoreLedger ledger(LedgerFile());
        ASSERT_TRUE(ledger.AddOwed({"T-early", "velkar.gems.250"}));
    }
    PlayerPrefs::SetInt(GameValues::GemsAmountKey, 30);
    ASSERT_TRUE(PlayerPrefs::Save());

    Launch(StoreConfig(), BootSceneIndex);
    Settle();
    EXPECT_EQ(Purchases().HeldCount(), 1u) << "answered pending: no game to credit it yet";
    EXPECT_EQ(Store().OwedCount(), 1u);
    Frames(30);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 30) << "nothing credited without the game";

    engine::Log::Capture log;
    Engine().LoadScene(MainSceneIndex);
    Frames(2);
    Settle();
    EXPECT_EQ(MainManager::GemsAmount(), 280) << "credited on top of the stored balance";
    EXPECT_EQ(log.Count("Firebase CustomEvent: Inapp_250_diamonds_1_99_purchased"), 1u);
    EXPECT_EQ(Purchases().HeldCount(), 0u);
    EXPECT_EQ(Store().OwedCount(), 0u);
    EXPECT_EQ(GemsOnDisk(), 280);

    // The next start has nothing owed and the balance as it was.
    Launch();
    Settle();
    Frames(5);
    EXPECT_EQ(MainManager::GemsAmount(), 280);
    EXPECT_EQ(Store().OwedCount(), 0u);
}

TEST_F(GemPurchasesTest, ATransactionCreditedBeforeACrashIsCompletedWithoutASecondCredit) {
    // The crash came after the credit's save and before the store heard Complete.
    {
        sdk::StoreLedger ledger(LedgerFile());
        ASSERT_TRUE(ledger.AddOwed({"T-saved", "velkar.gems.550"}));
    }
    PlayerPrefs::SetInt(GameValues::GemsAmountKey, 550);
    // The list is separated by commas, and the transaction in question stands second, so the
    // lookup has to go past the first entry. The 550 gems saved above already include its credit.
    PlayerPrefs::SetString(MyIAPManager::CreditedPurchasesKey, "T-older,T-saved");
    ASSERT_TRUE(PlayerPrefs::Save());

    // The capture starts before the launch because the owed purchase is delivered during start-up.
    engine::Log::Capture log;
    Launch();
    Settle();
    EXPECT_TRUE(log.Contains("ProcessPurchase: PASS. Product: 'velkar.gems.550'"));
    EXPECT_FALSE(log.ContainsPart("PurchaseSuccesfull"));
    // A second credit would give 1100.
    EXPECT_EQ(MainManager::GemsAmount(), 550);
    EXPECT_EQ(Store().OwedCount(), 0u) << "completed, so it is not delivered again";
}

TEST_F(GemPurchasesTest, ACreditThatCannotBeStoredStaysOwedUntilStorageTakesIt) {
    Launch();
    Settle();
    OpenGemSection();
    // Storage refuses: a file stands where the folder of the preferences was.
    const std::filesystem::path folder = std::filesystem::path(PrefsFile()).parent_path();
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "in the way"; }
    TapPack(0);
    ASSERT_TRUE(AnswerSheet("confirm"));
    EXPECT_EQ(MainManager::GemsAmount(), 100) << "the player sees the gems at once";
    EXPECT_EQ(Purchases().HeldCount(), 1u);
    EXPECT_EQ(Store().OwedCount(), 1u) << "not completed while the credit is only in memory";

    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    Frames(90); // the retry comes within a second and a half
    Settle();
    EXPECT_EQ(Purchases().HeldCount(), 0u);
    EXPECT_EQ(Store().OwedCount(), 0u);
    EXPECT_EQ(PlayerPrefs::GetString(MyIAPManager::CreditedPurchasesKey), "") << "completed, so forgotten";
    EXPECT_EQ(StoredGems(), 100);
}

TEST_F(GemPurchasesTest, CreditedTransactionsAreKeptUntilCompletedAndAnyIdentifierIsRecognised) {
    Launch();
    Settle();
    const sdk::Product product = velkar_test::OnSale("velkar.gems.100", "$0.99", "100 Gems");
    // A store's identifier may hold anything, also the list's own separator.
    const std::vector<std::string> awkward = {"id,with,commas", "two words", std::string(300, 'x'), "tab\there"};
    for (const std::string& id : awkward) {
        SCOPED_TRACE(id);
        const int before = MainManager::GemsAmount();
        EXPECT_EQ(Purchases().ProcessPurchase({product, id}), sdk::ProcessingResult::Complete);
        EXPECT_EQ(Purchases().ProcessPurchase({product, id}), sdk::ProcessingResult::Complete);
        EXPECT_EQ(MainManager::GemsAmount(), before + 100) << "credited once";
        EXPECT_TRUE(MyIAPManager::WasCredited(id));
    }
    EXPECT_FALSE(MyIAPManager::WasCredited("id")) << "no part of an identifier counts";

    // However many there are, none is forgotten before the store has recorded its completion.
    for (int i = 0; i < 200; ++i) Purchases().ProcessPurchase({product, "T-" + std::to_string(i)});
    EXPECT_TRUE(MyIAPManager::WasCredited(awkward.front()));
    EXPECT_TRUE(MyIAPManager::WasCredited("T-0"));
    Purchases().OnPurchaseCompleted("T-0");
    Purchases().OnPurchaseCompleted(awkward.front());
    EXPECT_FALSE(MyIAPManager::WasCredited("T-0"));
    EXPECT_FALSE(MyIAPManager::WasCredited(awkward.front()));
    EXPECT_TRUE(MyIAPManager::WasCredited("T-1"));
    EXPECT_TRUE(MyIAPManager::WasCredited(awkward.back()));
    EXPECT_EQ(StoredGems(), 100 * static_cast<int>(awkward.size() + 200));
}

// A hundred owed purchases are credited, and the process dies before the store has recorded any
// completion: the next start is delivered all hundred again and pays none of them twice.
TEST_F(GemPurchasesTest, ManyPurchasesCreditedBeforeTheirCompletionIsRecordedArePaidOnce) {
    constexpr int Owed = 100;
    {
        sdk::StoreLedger ledger(LedgerFile());
        for (int i = 0; i < Owed; ++i) ASSERT_TRUE(ledger.AddOwed({"T-" + std::to_string(i), "velkar.gems.100"}));
    }
    const std::string ledgerAtCrash = velkar_test::ReadBytes(LedgerFile());

    Launch(StoreConfig(), BootSceneIndex);
    Settle();
    // A folder in the ledger's place: the store can record no completion, as in a process killed
    // after the credits were saved.
    std::filesystem::remove(LedgerFile());
    std::filesystem::create_directory(LedgerFile());
    Engine().LoadScene(MainSceneIndex);
    Frames(2);
    Settle();
    EXPECT_EQ(MainManager::GemsAmount(), 100 * Owed);
    EXPECT_EQ(Store().OwedCount(), static_cast<std::size_t>(Owed));

    std::filesystem::remove(LedgerFile());
    velkar_test::WriteBytes(LedgerFile(), ledgerAtCrash);
    engine::Log::Capture log;
    Launch();
    Settle();
    Frames(30);
    EXPECT_EQ(log.Count("ProcessPurchase: PASS. Product: 'velkar.gems.100'"), static_cast<std::size_t>(Owed));
    EXPECT_FALSE(log.ContainsPart("PurchaseSuccesfull"));
    EXPECT_EQ(MainManager::GemsAmount(), 100 * Owed);
    EXPECT_EQ(Store().OwedCount(), 0u);
    // Completed for good, they are forgotten: the list does not grow with every purchase.
    EXPECT_EQ(PlayerPrefs::GetString(MyIAPManager::CreditedPurchasesKey), "");
    EXPECT_EQ(StoredGems(), 100 * Owed);
}

TEST_F(GemPurchasesTest, TheVideoOfferFollowsAVideosAvailabilityWithinTwoSecondsOfGameTime) {
    Launch(StoreConfig(), MainSceneIndex, true);
    Settle();
    Frames(70); // the ads start a second after the manager wakes
    ASSERT_TRUE(Ads().WaitForLoads(5s));
    Frames(2);
    ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
    OpenGemSection();
    EXPECT_TRUE(Shown("GemsVideoButton"));
    EXPECT_FALSE(Shown("GemsVideoButtonInactive"));

    // Frames until the section shows the offer as `active`, or -1 after five seconds of them.
    auto framesUntil = [&](bool active) {
        for (int n = 0; n <= 300; ++n) {
            // Both buttons must agree. A state with both or neither shown counts as not there yet,
            // and 0 means the section already matched on entry.
            if (Shown("GemsVideoButton") == active && Shown("GemsVideoButtonInactive") != active) return n;
            Frames(1);
        }
        return -1;
    };
    // A continue granted in this run: no video is offered anywhere.
    AdmobManager::RewardedVideoShown = true;
    int n = framesUntil(false);
    // Rules out the -1 of a timeout, which would pass the upper bound below.
    EXPECT_GE(n, 0);
    // Two seconds are 120 frames, with one more for the frame in which the refresh lands.
    EXPECT_LE(n, 121) << "within two seconds of game time";

    Engine().SetTimeScale(0.0f);
    AdmobManager::RewardedVideoShown = false;
    // Five seconds' worth of frames, well over the refresh interval, yet with the scale at zero no
    // game time passes and the old state must remain.
    Frames(300);
    EXPECT_TRUE(Shown("GemsVideoButtonInactive")) << "it stands still while game time does";
    Engine().SetTimeScale(1.0f);
    n = framesUntil(true);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 121);

    // Leaving the section stops the refresh; coming back refreshes at once.
    Ui().ShowShopCharacters();
    AdmobManager::RewardedVideoShown = true;
    // Over three seconds, long enough for a refresh that was still running to have switched the
    // button off.
    Frames(200);
    // The button's own flag is read here, because with the section closed Shown would be false
    // whether or not a refresh had happened.
    EXPECT_TRUE(Named("GemsVideoButton").activeSelf()) << "not refreshed while the section is closed";
    Ui().ShowShopDiamonds();
    // A single frame, so the change can only come from the refresh on opening, not from the
    // two-second interval.
    Frames(1);
    EXPECT_FALSE(Shown("GemsVideoButton"));
    EXPECT_TRUE(Shown("GemsVideoButtonInactive"));
}

TEST_F(GemPurchasesTest, TheGemSectionAndTheStoreSheetReadWellOnAPhoneAndAWideWindow) {
    Launch();
    Settle();
    OpenGemSection();
    for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1920, 1080}}) {
        const std::string size = std::to_string(window.x) + "x" + std::to_string(window.y);
        SCOPED_TRACE(size);
        engine::OffscreenRenderer renderer(window.x, window.y);
        const engine::Letterbox box = engine::Letterbox::Fit({1080.0f, 1920.0f}, glm::vec2(window));
        // Takes canvas units, so the same points serve both windows: at 540x960 the scale is one
        // half, at 1920x1080 the height limits it to 0.5625. It reads the picture last rendered,
        // so render has to come first.
        auto pixel = [&](glm::vec2 canvas) {
            const glm::vec2 p = box.ToPixel(canvas);
            return renderer.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        auto render = [&](const std::string& name) {
            engine::DrawList list;
            BuildFrame(Engine(), list);
            renderer.Render(list);
            ASSERT_TRUE(renderer.SavePng(dir_.File(name)));
            // With the variable set, a copy is kept outside the scratch folder for viewing by eye;
            // the test does not depend on it.
            if (const char* keep = std::getenv("VELKAR_TEST_SCREENSHOTS")) renderer.SavePng(std::string(keep) + "/" + name);
        };
        render("gem-section-" + size + ".png");
        // Each pack's price stands on a green button at the right of its card.
        for (int i = 0; i < 5; ++i) {
            // The point is x 720 and y 580 for pack 0, then 230 further for each pack, up to 1500
            // for pack 4.
            const glm::u8vec4 price = pixel({540.0f + 450.0f - 170.0f - 100.0f, 620.0f + 230.0f * static_cast<float>(i) - 40.0f});
            EXPECT_GT(price.g, price.r + 60) << "pack " << i;
            EXPECT_GT(price.g, price.b + 40) << "pack " << i;
        }
        // No video can be shown: the greyed stand-in, not the orange offer.
        const glm::u8vec4 video = pixel({540.0f - 300.0f, 1815.0f});
        // Grey has nearly equal red and green, while orange has far more red.
        EXPECT_LT(std::abs(int(video.r) - int(video.g)), 30) << "grey, not orange";

        TapPack(4);
        ASSERT_TRUE(SheetUp());
        // The sheet rises in real time over the paused game, from the frame it is first drawn.
        render("store-sheet-rising-" + size + ".png");
        Frames(30);
        render("store-sheet-over-gems-" + size + ".png");
        const sdk::StoreSheet::Layout layout = sdk::StoreSheet::LayOut({1080.0f, 1920.0f});
        // Sampled left of the button's middle, a fifth of its width in from the left edge.
        const glm::u8vec4 buy = pixel(layout.buy.min + layout.buy.size * 0.5f - glm::vec2(layout.buy.size.x * 0.3f, 0.0f));
        EXPECT_GT(buy.g, buy.r + 40) << "the Buy button";
        // The same point as pack 0's price button, which was bright green before the sheet came
        // up.
        const glm::u8vec4 above = pixel({540.0f + 450.0f - 170.0f - 100.0f, 620.0f - 40.0f});
        EXPECT_LT(above.g, 150) << "the game is dimmed above the sheet";
        // Cancelling closes the sheet, so the second window starts from the same open section with
        // no purchase made.
        ASSERT_TRUE(AnswerSheet("cancel"));
    }
}

} // namespace
