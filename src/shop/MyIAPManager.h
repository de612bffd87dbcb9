#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/sdk/PurchasingSdk.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velkar {

class Shop;

// The gem packs on the app store: registers them, starts their purchases and credits what the
// store delivers. Its object outlives scene changes; there is one, published in `instance`.
//
// A paid pack is never lost and never paid twice: a delivery is answered Complete only once the
// credited balance and the delivery's transaction identifier have reached storage in one save. A
// delivery that cannot be credited yet (no game manager with its shop) or whose save failed is
// answered Pending and completed once it is credited and saved. A transaction already credited
// (the store delivers it again after a crash) is completed without a second credit, and forgotten
// once the store has recorded its completion.
class MyIAPManager final : public engine::Component {
public:
    static engine::Ref<MyIAPManager> instance;

    // The identifiers of the five gem packs, in pack order; scene values.
    std::vector<std::string> purchaseIds;

    engine::sdk::StoreController* controller = nullptr;
    engine::sdk::ExtensionProvider* extensions = nullptr;

    // The preferences entry that keeps the transactions credited and not yet completed for good by
    // the store, oldest first. Each stays until the store reports its completion recorded, however
    // many are owed, so a delivery that comes again after a crash is never paid twice.
    static constexpr std::string_view CreditedPurchasesKey = "VelkarCreditedPurchases";

    // Asks the store to start, unless it has started or is answering; a failed start is asked
    // again every InitRetrySeconds of real time, and at once when the player taps a pack.
    void InitializePurchasing();
    bool IsInitialized() const { return controller && extensions; }
    // Whether the store's last start failed and no later one has succeeded yet.
    bool StoreFailed() const { return initFailed; }
    static constexpr double InitRetrySeconds = 15.0;
    // Logs the price of every pack; "error retreving prices" when the store lacks one.
    void GetPrices();
    void BuyConsumable(int index);
    // The store's price of pack `index` in the player's currency; empty until the store knows it.
    std::string PriceText(int index) const;

    void OnInitialized(engine::sdk::StoreController& storeController, engine::sdk::ExtensionProvider& storeExtensions);
    void OnInitializeFailed(engine::sdk::InitializationFailureReason reason);
    engine::sdk::ProcessingResult ProcessPurchase(const engine::sdk::PurchaseEventArgs& args);
    void OnPurchaseFailed(const engine::sdk::Product& product, engine::sdk::PurchaseFailureReason reason);
    // Forgets the credited transaction: the store will not deliver it again.
    void OnPurchaseCompleted(std::string_view transactionId);

    // Deliveries answered Pending that this manager still has to credit or save.
    std::size_t HeldCount() const { return held.size(); }
    // Whether that transaction's credit has reached storage.
    static bool WasCredited(std::string_view transactionId);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    class Listener;
    struct Held {
        int index = -1;
        std::string productId;
        std::string transactionId;
        bool credited = false; // credited in memory, waiting for a save
    };

    void BuyProductID(const std::string& productId);
    // The shop of a game manager that has loaded the balance, or null while there is none.
    static Shop* ShopToCredit();
    // Credits pack `index` and records the transaction, both in memory.
    static void Credit(Shop& shop, int index, const std::string& transactionId);
    // Credits the held deliveries not credited yet; true when there was one.
    bool CreditHeld(Shop& shop);
    // Saves the preferences; on success completes every held delivery credited so far.
    bool SaveAndConfirm();
    void Confirm(const Held& delivery);

    std::shared_ptr<Listener> listener;
    std::vector<Held> held;
    double nextSaveAttempt = 0.0;
    bool initAsked = false; // a start asked of the store that has not answered yet
    bool initFailed = false;
    double nextInitAttempt = 0.0;
};

} // namespace velkar
