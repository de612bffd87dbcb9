#pragma once
#include "platform/sdk/PurchasingSdk.h"

#include <chrono>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::sdk {

// A price as the player's locale writes money ("$1.99", "1,99 €"); with a locale that names no
// currency (C, POSIX), `fallbackSymbol` before the amount with a decimal point.
std::string FormatPrice(int64_t cents, const std::locale& locale, std::string_view fallbackSymbol);
// The locale of the player's environment, or the classic one when that is not installed.
std::locale PlayerLocale();

// How the desktop stand-in of the app store behaves.
struct LocalStoreConfig {
    struct Offer {
        std::string id;
        std::string title;
        int64_t priceCents = 0;
    };
    std::vector<Offer> offers;          // what the store sells
    std::string currencySymbol = "$";   // for a player whose locale names no currency
    std::chrono::milliseconds initDelay{400};
    std::optional<InitializationFailureReason> initFailure;
    std::vector<std::string> unknownProducts; // sold by nobody, whatever `offers` says
    std::optional<PurchaseFailureReason> purchaseFailure; // every confirmed purchase fails so
    std::string ledgerFile;
    std::locale locale = PlayerLocale(); // how prices are written
    // The delays counted in the engine's real time and answered at the first frame past them, as a
    // play on a fixed step needs (LocalWorker); otherwise on the wall clock.
    bool onEngineClock = false;

    // From the settings "purchases.productIds", "purchases.titles", "purchases.prices" (amounts
    // such as "0.99"), "purchases.currencySymbol", "purchases.initDelayMs", "purchases.initFailure",
    // "purchases.unknownProducts" and "purchases.purchaseFailure"; the ledger is
    // AppPaths::DataDir()/store-ledger.json. A bad value is logged by key and its default used.
    static LocalStoreConfig FromSettings();
};

// The store on the desktop, installed as the current purchasing SDK while it lives. Initialisation
// (after the configured delay) and deliveries are worked out on a thread of its own and reach the
// listener through the engine's main-thread queue. A purchase opens the StoreSheet over the game
// with the application paused beneath it. The ledger keeps each purchase owed until the game
// completes it, so an unfinished one is delivered again at the next start. Main thread only, but
// for the destructor, which finishes the ledger writes still queued and joins the thread; it must
// go before the engine.
class LocalStore final : public PurchasingSdk {
public:
    LocalStore(Engine& engine, LocalStoreConfig config);
    ~LocalStore() override;
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    void Initialize(std::shared_ptr<StoreListener> listener, const ConfigurationBuilder& configuration) override;

    // Waits at most `limit` for the store's thread to finish what was asked of it so far.
    bool WaitForWorker(std::chrono::milliseconds limit);
    // Ledger entries owed at the last moment the store's thread looked (tests, tools).
    std::size_t OwedCount();

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace engine::sdk
