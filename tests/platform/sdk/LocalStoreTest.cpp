/*
 * Plays purchases through LocalStore as a game would and checks what the listener is told and what
 * the ledger file remembers. The fixture's Start opens a new store on the same ledger, Buy brings
 * up the store sheet, Answer closes it, and Settle alternates between the store's worker and
 * engine frames until the notices have arrived. A purchase answered with Pending stays owed in the
 * ledger and is delivered again by the next successful start, so restarts are the main tool here.
 * Further tests cover price formatting, settings and the drawn sheet.
 */
#include "platform/sdk/LocalStore.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/render/Letterbox.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/GemPackStore.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace engine::sdk;
using velkar_test::ScratchDir;

namespace {

// The order matters: the settings test compares these ids with the shipped offers by position.
const std::vector<std::string>& PackIds = velkar_test::GemPackIds;

// Writes down every notice, on which thread it came, and answers deliveries as told.
struct RecordingListener final : StoreListener {
    // One text per notice, such as "delivered <product> <transaction>" or "failed <product>
    // <reason>". Deliveries and LastTransaction take these texts apart, so their form must stay in
    // step with them.
    std::vector<std::string> notices;
    // Stays null until the store has initialised, which is how a failed start is told apart.
    StoreController* controller = nullptr;
    // With Pending the store must go on owing the purchase; Complete settles it at delivery.
    ProcessingResult answer = ProcessingResult::Complete;
    bool offMainThread = false;
    // The thread that creates the listener counts as the main one, so it must be made on the
    // thread that steps the engine.
    std::thread::id mainThread = std::this_thread::get_id();

    void Seen(std::string notice) {
        // Once set, the flag stays set, so one stray notice among many is still found at the end.
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
        notices.push_back(std::move(notice));
    }
    void OnInitialized(StoreController& c, ExtensionProvider& extensions) override {
        controller = &c;
        Seen("initialized by " + std::string(extensions.StoreName()));
    }
    void OnInitializeFailed(InitializationFailureReason reason) override {
        Seen("initialize failed " + std::string(ReasonName(reason)));
    }
    ProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override {
        Seen("delivered " + args.purchasedProduct.definition.id + " " + args.transactionId);
        return answer;
    }
    void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
        Seen("failed " + product.definition.id + " " + std::string(ReasonName(reason)));
    }
    int Deliveries() const {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                              [](const std::string& n) { return n.rfind("delivered ", 0) == 0; }));
    }
    // The transaction id of the last delivery.
    std::string LastTransaction() const {
        // Searches from the newest notice back and takes what follows the last space: "delivered
        // velkar.gems.250 T1" gives "T1". Without a delivery the result is empty.
        for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
            if (it->rfind("delivered ", 0) == 0) return it->substr(it->rfind(' ') + 1);
        }
        return {};
    }
};

// Each test gets its own folder, engine and ledger. The overlay stack is shared by the whole
// process, so it is emptied both before and after a test.
struct LocalStoreTest : ::testing::Test {
    ScratchDir dir;
    engine::Engine engine;
    std::unique_ptr<LocalStore> store;
    std::shared_ptr<RecordingListener> listener;

    LocalStoreTest() { engine::Overlays::Reset(); }
    ~LocalStoreTest() override {
        // The store goes first, while the engine it was given still exists and before the overlays
        // are cleared.
        store.reset();
        engine::Overlays::Reset();
    }

    std::string Ledger() const { return dir.File("data/store-ledger.json"); }

    LocalStoreConfig Config() const { return velkar_test::GemPackStore(Ledger()); }

    // A fresh run of the game: a new store on the same ledger, initialised with the five packs.
    void Start(const LocalStoreConfig& config, ProcessingResult answer = ProcessingResult::Complete) {
        // Assigning the new store directly would construct it while the old one still lived on the
        // same ledger, so the old one is destroyed first.
        store.reset();
        store = std::make_unique<LocalStore>(engine, config);
        // A new listener for each start, so its notices and delivery count cover this run only.
        listener = std::make_shared<RecordingListener>();
        listener->answer = answer;
        ConfigurationBuilder builder = ConfigurationBuilder::Instance();
        for (const std::string& id : PackIds) builder.AddProduct(id, ProductType::Consumable);
        // The store just built must be the one the game reaches through Purchasing().
        ASSERT_EQ(Purchasing(), store.get());
        Purchasing()->Initialize(listener, builder);
        Settle();
    }

    // Lets the store's thread finish and the main thread apply what it posted.
    void Settle() {
        // One round waits for the worker and runs a frame for what it posted. Repeating it leaves
        // room for a frame that gives the worker something new to do.
        for (int i = 0; i < 3; ++i) {
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(store->WaitForWorker(5s));
            engine.Step(1.0f / 60);
        }
    }

    // Runs a single frame and does not settle, so on return the sheet is still up and waiting for
    // the caller's answer.
    void Buy(const std::string& id) {
        ASSERT_NE(listener->controller, nullptr);
        const Product* product = listener->controller->WithId(id);
        ASSERT_NE(product, nullptr) << id;
        // The product comes from the controller's own list, so only something the store offered
        // can be bought this way.
        listener->controller->InitiatePurchase(*product);
        engine.Step(1.0f / 60);
    }

    // Gives false when no overlay is up or the top one does not take the answer. It settles in
    // both cases, so the notices are in when it returns.
    bool Answer(std::string_view answer) {
        auto* top = engine::Overlays::Top();
        const bool answered = top && top->Answer(answer);
        Settle();
        return answered;
    }

    // Finds damaged ledgers by the prefix of their names, since the rest of the name differs from
    // file to file. The data folder must exist, or the iterator throws.
    std::vector<std::filesystem::path> KeptAside() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("data"))) {
            if (entry.path().filename().string().rfind("store-ledger.json.corrupt-", 0) == 0) out.push_back(entry.path());
        }
        return out;
    }
};

// Binary mode keeps the bytes exactly as given, as the damaged-ledger test compares them later.
// The temporary stream closes at the end of the statement, so the file is complete on return.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST_F(LocalStoreTest, InitialisesLaterOnTheMainThreadWithTheStoresProducts) {
    LocalStoreConfig config = Config();
    // Long enough that the single frame stepped below comes well before initialisation is due.
    config.initDelay = 250ms;
    config.unknownProducts = {"velkar.gems.550"};
    store = std::make_unique<LocalStore>(engine, config);
    listener = std::make_shared<RecordingListener>();
    ConfigurationBuilder builder = ConfigurationBuilder::Instance();
    for (const std::string& id : PackIds) builder.AddProduct(id, ProductType::Consumable);
    // Asked for by the game but not among the store's offers, unlike velkar.gems.550, which is
    // offered but configured as unknown.
    builder.AddProduct("velkar.gems.unsold", ProductType::Consumable);
    store->Initialize(listener, builder);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(listener->notices.empty()) << "initialised before its delay";

    Settle(); // waits for the delay too
    ASSERT_EQ(listener->notices, std::vector<std::string>{"initialized by Local store"});
    EXPECT_FALSE(listener->offMainThread);

    StoreController& controller = *listener->controller;
    // Six products were requested; the unknown one and the unsold one drop out, which leaves four.
    EXPECT_EQ(controller.All().size(), 4u);
    const Product* pack = controller.WithId("velkar.gems.1620");
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->availableToPurchase);
    EXPECT_EQ(pack->localizedPriceString, "$8.99");
    EXPECT_EQ(pack->localizedTitle, "1620 Gems");
    EXPECT_EQ(controller.WithId("velkar.gems.550"), nullptr) << "configured as unknown to the store";
    EXPECT_EQ(controller.WithId("velkar.gems.unsold"), nullptr) << "the store sells no such product";
    EXPECT_EQ(controller.WithId("VELKAR.GEMS.100"), nullptr) << "identifiers are exact";

    // The capture starts only now, so a line in it must come from the second initialisation.
    engine::Log::Capture log;
    store->Initialize(listener, builder);
    Settle();
    EXPECT_EQ(listener->notices.size(), 1u) << "a second initialisation is refused";
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(LocalStoreTest, InitialisationFailures) {
    // Each case changes a good configuration in one way and names the single notice that must
    // result.
    struct Case {
        const char* what;
        std::function<void(LocalStoreConfig&)> configure;
        const char* notice;
    };
    const Case cases[] = {
        {"configured failure", [](LocalStoreConfig& c) { c.initFailure = InitializationFailureReason::AppNotKnown; },
         "initialize failed AppNotKnown"},
        {"every product unknown", [](LocalStoreConfig& c) { c.unknownProducts = PackIds; },
         "initialize failed NoProductsAvailable"},
        {"nothing for sale", [](LocalStoreConfig& c) { c.offers.clear(); }, "initialize failed NoProductsAvailable"},
    };
    // A purchase owed from an earlier run is neither delivered nor forgotten by a failed start.
    Start(Config(), ProcessingResult::Pending);
    // Answered with Pending, so the ledger now holds one owed purchase that the failing starts
    // must leave alone.
    Buy(PackIds[0]);
    ASSERT_TRUE(Answer("buy"));
    // Comparing raw bytes shows that a failed start does not touch the ledger at all, not even to
    // write the same content again.
    const std::string owed = velkar_test::ReadBytes(Ledger());
    for (const Case& c : cases) {
        LocalStoreConfig config = Config();
        c.configure(config);
        Start(config);
        EXPECT_EQ(listener->notices, std::vector<std::string>{c.notice}) << c.what;
        EXPECT_EQ(listener->controller, nullptr) << c.what;
        EXPECT_EQ(velkar_test::ReadBytes(Ledger()), owed) << c.what;
    }
    // The first start that succeeds delivers the purchase left over from before the failures.
    Start(Config());
    EXPECT_EQ(listener->Deliveries(), 1);
}

TEST_F(LocalStoreTest, APurchaseAsksOverAStillGameAndIsDeliveredOnceCompleted) {
    Start(Config());
    // Buy steps one frame and two more follow below, yet the count may rise by only 1, because the
    // game stands still once the sheet is up.
    const int64_t framesBefore = engine.FrameCount();
    Buy("velkar.gems.1620");
    auto* sheet = dynamic_cast<StoreSheet*>(engine::Overlays::Top());
    ASSERT_NE(sheet, nullptr);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(engine.IsPaused());
    EXPECT_EQ(engine.FrameCount(), framesBefore + 1) << "game frames ran under the store sheet";
    // Nothing is delivered while the question is open.
    EXPECT_EQ(listener->Deliveries(), 0);

    ASSERT_TRUE(Answer("buy"));
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_FALSE(engine::Overlays::AnyShown());
    ASSERT_EQ(listener->Deliveries(), 1);
    // The space after the id keeps a longer id with the same beginning from matching.
    EXPECT_EQ(listener->notices.back().rfind("delivered velkar.gems.1620 ", 0), 0u);
    EXPECT_FALSE(listener->offMainThread);
    EXPECT_EQ(store->OwedCount(), 0u) << "completed, yet still owed";

    // The same pack again at once, with a transaction of its own.
    const std::string first = listener->LastTransaction();
    Buy("velkar.gems.1620");
    ASSERT_TRUE(Answer("buy"));
    ASSERT_EQ(listener->Deliveries(), 2);
    // Buying the same product twice needs two transaction ids, or the second purchase would look
    // like a repeated delivery of the first.
    EXPECT_NE(listener->LastTransaction(), first);

    // Completed purchases are never delivered again.
    Start(Config());
    // The start gives a fresh listener on the same ledger, so a second notice here would be a
    // purchase delivered again.
    EXPECT_EQ(listener->notices, std::vector<std::string>{"initialized by Local store"});
}

TEST_F(LocalStoreTest, AnUnansweredPurchaseStaysOwedAcrossRestartsUntilCompleted) {
    Start(Config(), ProcessingResult::Pending);
    Buy("velkar.gems.250");
    ASSERT_TRUE(Answer("buy"));
    ASSERT_EQ(listener->Deliveries(), 1);
    // Kept to show that the next run delivers this same purchase and not a new one.
    const std::string transaction = listener->LastTransaction();
    EXPECT_EQ(store->OwedCount(), 1u);

    // The game quits before answering; the next start delivers the same purchase again.
    Start(Config(), ProcessingResult::Pending);
    // The listener is new, so this one delivery is the repeat made at startup.
    ASSERT_EQ(listener->Deliveries(), 1);
    EXPECT_EQ(listener->LastTransaction(), transaction);
    // Confirming it later completes it.
    listener->controller->ConfirmPendingPurchase(*listener->controller->WithId("velkar.gems.250"));
    Settle();
    // Confirming clears the debt without another delivery, and the start below finds nothing left
    // to deliver.
    EXPECT_EQ(store->OwedCount(), 0u);
    Start(Config());
    EXPECT_EQ(listener->Deliveries(), 0);

    // A listener that is gone takes nothing: the purchase stays owed for a run that can take it.
    Start(Config(), ProcessingResult::Pending);
    Buy("velkar.gems.100");
    // From here until the next Start the fixture has no listener, so nothing may be read through
    // it.
    listener.reset();
    ASSERT_TRUE(Answer("buy"));
    EXPECT_EQ(store->OwedCount(), 1u);
    // This start answers Complete, so it takes the owed purchase, and the start after it must find
    // none.
    Start(Config());
    EXPECT_EQ(listener->Deliveries(), 1);
    Start(Config());
    EXPECT_EQ(listener->Deliveries(), 0);
}

TEST_F(LocalStoreTest, ADamagedLedgerIsKeptAsideAndNothingItHeldIsDelivered) {
    // A good ledger with one owed purchase, to damage in several ways.
    Start(Config(), ProcessingResult::Pending);
    Buy("velkar.gems.900");
    ASSERT_TRUE(Answer("buy"));
    // The store is closed before its file is read and later replaced.
    store.reset();
    const std::string good = velkar_test::ReadBytes(Ledger());
    // Makes sure the purchase really is in the file; otherwise the cases below would prove nothing
    // about withheld deliveries.
    ASSERT_NE(good.find("velkar.gems.900"), std::string::npos);
    nlohmann::json parsed = nlohmann::json::parse(good);

    // Edits a copy so that each case starts from the good ledger. The checksum is left as it was,
    // so a changed product no longer agrees with it.
    auto edited = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json copy = parsed;
        edit(copy);
        return copy.dump();
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // The garbage text is built with an explicit length of 10, because its first byte is zero and
    // would otherwise end the string at once. The last case is 1,048,576 spaces, refused for its
    // size.
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"not JSON at all", std::string("\x00\xff garbage", 10)},
        {"a product changed behind its checksum",
         edited([](nlohmann::json& j) { j["owed"][0]["product"] = "velkar.gems.1620"; })},
        {"a purchase added behind its checksum", edited([](nlohmann::json& j) {
             j["owed"].push_back({{"transaction", "forged-1"}, {"product", "velkar.gems.1620"}});
         })},
        {"no checksum", edited([](nlohmann::json& j) { j.erase("checksum"); })},
        {"another format", edited([](nlohmann::json& j) { j["format"] = "something-else"; })},
        {"a format that is no text", edited([](nlohmann::json& j) { j["format"] = 7; })},
        {"a newer version", edited([](nlohmann::json& j) { j["version"] = 2; })},
        {"far too large", std::string(1u << 20, ' ')},
    };
    for (const Case& c : cases) {
        // Removes what earlier cases left, so the count of one below belongs to this case.
        for (const auto& aside : KeptAside()) std::filesystem::remove(aside);
        WriteFile(Ledger(), c.text);
        // Must be in place before Start, since the damage is reported while the store starts.
        engine::Log::Capture log;
        Start(Config(), ProcessingResult::Pending);
        // Only the initialisation notice may come, even where the product id can still be read in
        // the damaged text.
        EXPECT_EQ(listener->notices, std::vector<std::string>{"initialized by Local store"}) << c.what;
        const auto aside = KeptAside();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        // The file set aside keeps the damaged bytes unchanged, so they can still be examined.
        EXPECT_EQ(velkar_test::ReadBytes(aside[0].string()), c.text) << c.what;
        bool reported = false;
        for (const auto& line : log.Lines()) {
            // The error has to name the file set aside, so that whoever reads the log can find it.
            reported = reported || (line.level == engine::Log::Level::Error &&
                                    line.text.find(aside[0].filename().string()) != std::string::npos);
        }
        EXPECT_TRUE(reported) << c.what;

        // The store goes on with a fresh ledger.
        Buy("velkar.gems.100");
        ASSERT_TRUE(Answer("buy"));
        EXPECT_EQ(listener->Deliveries(), 1) << c.what;
        // The answer was Pending, so the new purchase is owed; a count of 1 also shows that the
        // damaged ledger's purchase was not carried over.
        EXPECT_EQ(store->OwedCount(), 1u) << c.what;
    }
}

TEST_F(LocalStoreTest, CancelledRefusedAndFailedPurchasesDeliverNothing) {
    Start(Config());
    // The sheet lays itself out on the 1080 by 1920 canvas, and the pointer positions below are in
    // the same units.
    const StoreSheet::Layout layout = StoreSheet::LayOut({1080.0f, 1920.0f});
    // A tap is a press and a release at the same point; the slide further down sends the two
    // separately.
    auto tap = [&](glm::vec2 point) {
        engine::Overlays::RoutePointer(point, true);
        engine::Overlays::RoutePointer(point, false);
        Settle();
    };
    struct Case {
        const char* what;
        std::function<void()> decline;
    };
    // Every way of declining must give the same single UserCancelled notice, take the sheet down
    // and let the game run again. That includes Enter on the initial focus, so a careless key
    // press buys nothing.
    const Case cancels[] = {
        {"the Cancel button", [&] { tap(layout.cancel.min + layout.cancel.size * 0.5f); }},
        {"a tap outside the sheet", [&] { tap({540.0f, 200.0f}); }},
        {"the back key", [&] {
             engine::Overlays::RouteKey(engine::Action::Back, true);
             Settle();
         }},
        {"Enter on the focus it starts with", [&] {
             engine::Overlays::RouteKey(engine::Action::Confirm, true);
             Settle();
         }},
    };
    for (const Case& c : cancels) {
        listener->notices.clear();
        Buy("velkar.gems.550");
        ASSERT_TRUE(engine::Overlays::AnyShown()) << c.what;
        c.decline();
        EXPECT_EQ(listener->notices, std::vector<std::string>{"failed velkar.gems.550 UserCancelled"}) << c.what;
        EXPECT_FALSE(engine::Overlays::AnyShown()) << c.what;
        EXPECT_FALSE(engine.IsPaused()) << c.what;
    }
    // A press that slides off the Buy button buys nothing; one on it does.
    listener->notices.clear();
    Buy("velkar.gems.550");
    // Pressed just inside the Buy button and released far above the sheet. That neither buys nor
    // cancels, so the sheet is still up for the tap that follows.
    engine::Overlays::RoutePointer(layout.buy.min + glm::vec2(10.0f), true);
    engine::Overlays::RoutePointer({540.0f, 100.0f}, false);
    Settle();
    EXPECT_TRUE(listener->notices.empty());
    tap(layout.buy.min + layout.buy.size * 0.5f);
    EXPECT_EQ(listener->Deliveries(), 1);

    // A second purchase while the sheet is up, and a product the store does not sell.
    listener->notices.clear();
    Buy("velkar.gems.100");
    // The sheet for the first pack stays up, so this request is turned down with
    // ExistingPurchasePending and does not replace it.
    Buy("velkar.gems.250");
    // Built by hand, because Buy looks products up in the controller and would find none with this
    // id.
    const Product unsold = velkar_test::OnSale("velkar.gems.unsold", "$1.00", "Unsold");
    listener->controller->InitiatePurchase(unsold);
    Settle();
    EXPECT_EQ(listener->notices, (std::vector<std::string>{"failed velkar.gems.250 ExistingPurchasePending",
                                                            "failed velkar.gems.unsold ProductUnavailable"}));
    // Answers the sheet of the first pack, which the two refusals left standing.
    ASSERT_TRUE(Answer("cancel"));

    // The payment itself fails.
    LocalStoreConfig config = Config();
    // The player agrees to buy and the payment fails afterwards, so this path goes further than a
    // cancellation. Nothing may stay owed, or a later start would deliver an unpaid pack.
    config.purchaseFailure = PurchaseFailureReason::PaymentDeclined;
    Start(config);
    Buy("velkar.gems.100");
    ASSERT_TRUE(Answer("buy"));
    EXPECT_EQ(listener->notices.back(), "failed velkar.gems.100 PaymentDeclined");
    EXPECT_EQ(listener->Deliveries(), 0);
    EXPECT_EQ(store->OwedCount(), 0u);
}

TEST_F(LocalStoreTest, APurchaseThatCannotBeRecordedFailsAndChargesNothing) {
    // The ledger's folder is a file, so nothing can be written there.
    WriteFile(dir.File("blocked"), "");
    LocalStoreConfig config = Config();
    config.ledgerFile = dir.File("blocked/store-ledger.json");
    // The store still initialises without a writable ledger, as Buy needs a controller; the
    // trouble shows only when a purchase has to be recorded.
    Start(config);
    engine::Log::Capture log;
    Buy("velkar.gems.100");
    ASSERT_TRUE(Answer("buy"));
    // The purchase fails instead of being delivered, because without a record it could not be
    // delivered again after a restart.
    EXPECT_EQ(listener->notices.back(), "failed velkar.gems.100 PurchasingUnavailable");
    EXPECT_EQ(listener->Deliveries(), 0);
}

TEST(LocalStorePrice, WrittenAsThePlayersLocaleWritesMoney) {
    // Built here so that the test does not depend on which locales the machine has installed. It
    // puts the symbol after the amount, with a space between them.
    struct Euro : std::moneypunct<char, false> {
        char_type do_decimal_point() const override { return ','; }
        string_type do_curr_symbol() const override { return "\xE2\x82\xAC"; }
        int do_frac_digits() const override { return 2; }
        pattern do_pos_format() const override { return {{value, space, symbol, none}}; }
    };
    struct Yen : std::moneypunct<char, false> {
        string_type do_curr_symbol() const override { return "\xC2\xA5"; }
        // No decimal places, so an amount in cents has to be brought to whole units.
        int do_frac_digits() const override { return 0; }
        pattern do_pos_format() const override { return {{symbol, value, none, none}}; }
    };
    // The locale takes ownership of the facet, so the bare new needs no delete.
    const std::locale euro(std::locale::classic(), new Euro);
    const std::locale yen(std::locale::classic(), new Yen);
    struct Case {
        int64_t cents;
        // A reference is enough, as both locales above outlive the table and classic() refers to a
        // global object.
        const std::locale& locale;
        const char* expected;
    };
    // With two decimals 5 cents needs its zeros and becomes "$0.05". Without decimals the amount
    // is rounded, not cut: 99 gives 1 and 899 gives 9. The euro and yen rows show the locale's own
    // symbol in place of the "$" passed in. The yen literals are split because a digit right after
    // the hex escape would be read as part of it.
    const Case cases[] = {
        {99, std::locale::classic(), "$0.99"},   {899, std::locale::classic(), "$8.99"},
        {5, std::locale::classic(), "$0.05"},    {123456, std::locale::classic(), "$1234.56"},
        {199, euro, "1,99 \xE2\x82\xAC"},       {599, euro, "5,99 \xE2\x82\xAC"},
        {99, yen, "\xC2\xA5" "1"},               {899, yen, "\xC2\xA5" "9"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPrice(c.cents, c.locale, "$"), c.expected) << c.cents;
}

TEST(LocalStoreSettings, ShippedSettingsSellTheFivePacksAndBadValuesFallBack) {
    ScratchDir dir;
    const std::string shipped = std::string(VELKAR_SOURCE_ASSETS) + "/settings.json";
    engine::Log::Capture log;
    ASSERT_TRUE(engine::Settings::Load(shipped, {}));
    // Reads the values that Settings loaded last, so Load has to come first.
    LocalStoreConfig config = LocalStoreConfig::FromSettings();
    ASSERT_EQ(config.offers.size(), 5u);
    const int64_t cents[] = {99, 199, 399, 599, 899};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(config.offers[i].id, PackIds[i]);
        EXPECT_EQ(config.offers[i].priceCents, cents[i]);
    }
    EXPECT_EQ(config.offers[4].title, "1620 Gems");
    EXPECT_FALSE(config.initFailure);
    EXPECT_FALSE(config.purchaseFailure);
    EXPECT_TRUE(config.unknownProducts.empty());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

    // A player's own file can make the store fail; values outside their forms are refused by key.
    const std::string user = dir.File("settings.json");
    // Mixes good and bad values to show that each key is judged by itself. In the price list the
    // one bad entry, "free", rejects the whole list, so the four valid prices beside it are not
    // used either.
    WriteFile(user, R"({"values":{"purchases":{"initFailure":"PurchasingUnavailable","initDelayMs":5,
        "purchaseFailure":"NotAReason","unknownProducts":["velkar.gems.100"],"prices":["free","1","2","3","4"]}}})");
    ASSERT_TRUE(engine::Settings::Load(shipped, user));
    config = LocalStoreConfig::FromSettings();
    EXPECT_EQ(config.initFailure, InitializationFailureReason::PurchasingUnavailable);
    EXPECT_EQ(config.initDelay, 5ms);
    EXPECT_FALSE(config.purchaseFailure) << "a reason the SDK does not have";
    EXPECT_EQ(config.unknownProducts, std::vector<std::string>{"velkar.gems.100"});
    EXPECT_EQ(config.offers.size(), 5u) << "the shipped prices stand";
    // The log has to name the full key, so that the player can find the entry to correct.
    EXPECT_TRUE(log.ContainsPart("purchases.purchaseFailure"));
    EXPECT_TRUE(log.ContainsPart("purchases.prices"));
    // Settings outlive the test, so the shipped values are loaded again to keep the player's file
    // out of later tests.
    ASSERT_TRUE(engine::Settings::Load(shipped, {}));
}

TEST(StoreSheetLook, ReadsWellOnAPhoneAndOnALandscapeWindow) {
    ScratchDir dir;
    const StoreSheet::Layout layout = StoreSheet::LayOut({1080.0f, 1920.0f});
    // The first window has the canvas's own proportions at half size; the second is wider than it
    // is high, so the canvas cannot fill it.
    for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1920, 1080}}) {
        // No callback is needed, since the sheet is only drawn and never answered.
        StoreSheet sheet({"Local store", "1620 Gems", "$8.99"}, nullptr);
        engine::DrawList list;
        list.clearColor = {0.2f, 0.6f, 0.9f, 1.0f};
        // Drawn at time 0 and again after the rise. The first frame's items are cleared in
        // between, so the picture holds only the sheet in its final place.
        sheet.Draw(list, 0.0);
        list.screen.clear();
        sheet.Draw(list, StoreSheet::RiseSeconds + 0.1); // risen
        engine::OffscreenRenderer renderer(window.x, window.y);
        renderer.Render(list);
        const std::string name = "store-sheet-" + std::to_string(window.x) + "x" + std::to_string(window.y) + ".png";
        ASSERT_TRUE(renderer.SavePng(dir.File(name)));
        // Setting this variable to a folder keeps a copy of the picture for looking at; a failed
        // copy does not fail the test.
        if (const char* keep = std::getenv("VELKAR_TEST_SCREENSHOTS")) renderer.SavePng(std::string(keep) + "/" + name);

        const engine::Letterbox box = engine::Letterbox::Fit({1080.0f, 1920.0f}, glm::vec2(window));
        // Takes canvas coordinates and maps them through the letterbox, so the same points serve
        // both windows.
        auto pixel = [&](glm::vec2 canvas) {
            const glm::vec2 p = box.ToPixel(canvas);
            return renderer.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        // The game shows dimmed above the sheet; the sheet is white; Buy is green; Cancel is grey.
        const glm::u8vec4 above = pixel({540.0f, 300.0f});
        // The clear colour's blue of 0.9 is about 230 out of 255, so a value below 140 means that
        // the backdrop was dimmed. Blue still exceeding red shows that the game's colour comes
        // through.
        EXPECT_LT(above.b, 140) << name;
        EXPECT_GT(above.b, above.r) << name;
        EXPECT_GT(pixel(layout.sheet.min + glm::vec2(20.0f, 300.0f)).r, 240) << name;
        const glm::u8vec4 buy = pixel(layout.buy.min + glm::vec2(40.0f, layout.buy.size.y * 0.5f));
        // A margin of 60 over red tells green from white or grey, where the two are nearly equal.
        EXPECT_GT(buy.g, buy.r + 60) << name;
        // The title's and the price's ink: dark pixels in their rows.
        int darkTitle = 0, darkPrice = 0;
        // Samples every second canvas unit in a band from 150 to 240 below the sheet's top. Pixels
        // with red of 100 or less count as ink, for the title left of the middle at 540 and for
        // the price right of it.
        for (float x = layout.sheet.min.x; x < layout.sheet.min.x + layout.sheet.size.x; x += 2.0f) {
            for (float y = layout.sheet.min.y + 150.0f; y < layout.sheet.min.y + 240.0f; y += 2.0f) {
                if (pixel({x, y}).r > 100) continue;
                (x < 540.0f ? darkTitle : darkPrice)++;
            }
        }
        // More than 40 dark samples on each side rule out missing text and a few stray pixels,
        // without tying the test to exact glyph shapes.
        EXPECT_GT(darkTitle, 40) << name;
        EXPECT_GT(darkPrice, 40) << name;
    }
}
