/*
 * Sells the gem packs through the purchasing SDK and credits each delivery to the shop. Start asks
 * the store to start, and its answers come back through Listener to the methods of the same names.
 * ProcessPurchase credits a delivery at once when there is a shop and the save succeeds; otherwise
 * it puts the delivery in `held`, and Update credits, saves and confirms it later. The list of
 * credited transactions lives in the preferences beside the balance, so that one save covers both,
 * and OnPurchaseCompleted takes an entry out again.
 */
#include "shop/MyIAPManager.h"

#include "core/MainManager.h"
#include "shop/Shop.h"

#include "platform/device/Sha256.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace velkar {

namespace sdk = engine::sdk;

engine::Ref<MyIAPManager> MyIAPManager::instance;

// The SDK holds its listener weakly: once the manager is gone, notices are dropped and whatever
// was owed stays owed for the next run.
class MyIAPManager::Listener final : public sdk::StoreListener {
public:
    explicit Listener(MyIAPManager& manager) : manager_(&manager) {}
    void OnInitialized(sdk::StoreController& controller, sdk::ExtensionProvider& extensions) override {
        if (MyIAPManager* m = manager_.get()) m->OnInitialized(controller, extensions);
    }
    void OnInitializeFailed(sdk::InitializationFailureReason reason) override {
        if (MyIAPManager* m = manager_.get()) m->OnInitializeFailed(reason);
    }
    sdk::ProcessingResult ProcessPurchase(const sdk::PurchaseEventArgs& args) override {
        MyIAPManager* m = manager_.get();
        // Complete would tell the store that the pack was handed over although nothing was
        // credited.
        return m ? m->ProcessPurchase(args) : sdk::ProcessingResult::Pending;
    }
    void OnPurchaseFailed(const sdk::Product& product, sdk::PurchaseFailureReason reason) override {
        if (MyIAPManager* m = manager_.get()) m->OnPurchaseFailed(product, reason);
    }
    void OnPurchaseCompleted(std::string_view transactionId) override {
        if (MyIAPManager* m = manager_.get()) m->OnPurchaseCompleted(transactionId);
    }

private:
    engine::Ref<MyIAPManager> manager_;
};

namespace {

// How a transaction is written in the credited list: as the store gave it when it is a plain
// token, otherwise by its digest, so no identifier can break the list apart.
std::string CreditedForm(std::string_view transactionId) {
    // Plain means 1 to 128 printable ASCII characters without space or comma. "T-1001" is kept as
    // it is, while "a,b" would read back as two entries and is written as its digest. Writing,
    // lookup and removal all go through this function, so the forms agree.
    const bool plain = !transactionId.empty() && transactionId.size() <= 128 &&
                       std::all_of(transactionId.begin(), transactionId.end(),
                                   [](char c) { return c > ' ' && c <= '~' && c != ','; });
    return plain ? std::string(transactionId) : "sha256:" + engine::Sha256Hex(transactionId);
}

std::vector<std::string> CreditedList() {
    std::vector<std::string> list;
    const std::string stored = engine::PlayerPrefs::GetString(MyIAPManager::CreditedPurchasesKey);
    std::size_t start = 0;
    while (start < stored.size()) {
        std::size_t end = stored.find(',', start);
        if (end == std::string::npos) end = stored.size();
        // Empty pieces are skipped: "a,,b" gives "a" and "b", and an empty string gives an empty
        // list.
        if (end > start) list.push_back(stored.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

void StoreCreditedList(const std::vector<std::string>& list) {
    std::string joined;
    for (const std::string& entry : list) joined += (joined.empty() ? "" : ",") + entry;
    engine::PlayerPrefs::SetString(MyIAPManager::CreditedPurchasesKey, joined);
}

void RememberCredited(std::string_view transactionId) {
    std::vector<std::string> list = CreditedList();
    // Appending keeps the list oldest first.
    list.push_back(CreditedForm(transactionId));
    StoreCreditedList(list);
}

// Seconds of real time between two attempts to save a credit that storage refused.
constexpr double SaveRetrySeconds = 1.0;

} // namespace

bool MyIAPManager::WasCredited(std::string_view transactionId) {
    const std::vector<std::string> list = CreditedList();
    return std::find(list.begin(), list.end(), CreditedForm(transactionId)) != list.end();
}

void MyIAPManager::Awake() {
    gameObject().engine().DontDestroyOnLoad(&gameObject());
    instance = this;
    // Made here so that it exists when Start hands it to the store.
    listener = std::make_shared<Listener>(*this);
}

void MyIAPManager::Start() {
    if (!controller) InitializePurchasing();
}

void MyIAPManager::OnDestroy() {
    // Cleared only when it still points here, so another manager that has published itself since
    // stays reachable.
    if (instance.get() == this) instance.reset();
    listener.reset();
}

void MyIAPManager::InitializePurchasing() {
    // Nothing to do when the store is running or still owes an answer; a second request would
    // overlap the first.
    if (IsInitialized() || initAsked) return;
    sdk::PurchasingSdk* purchasing = sdk::Purchasing();
    if (!purchasing) {
        engine::Log::Info("No purchasing SDK is installed; the gem packs cannot be bought");
        return;
    }
    sdk::ConfigurationBuilder builder = sdk::ConfigurationBuilder::Instance();
    // Consumable, because a player may buy the same pack again and again.
    for (const std::string& id : purchaseIds) builder.AddProduct(id, sdk::ProductType::Consumable);
    // Set before the call: a store that answers inside Initialize clears the flag, and setting it
    // afterwards would leave it true and block every later start.
    initAsked = true;
    purchasing->Initialize(listener, builder);
}

void MyIAPManager::GetPrices() {
    if (!IsInitialized()) return;
    for (const std::string& id : purchaseIds) {
        const sdk::Product* product = controller->WithId(id);
        if (!product) {
            engine::Log::Debug("error retreving prices");
            // One missing product ends the listing, so the packs after it are not logged either.
            return;
        }
        engine::Log::Debug(product->localizedPriceString);
    }
}

std::string MyIAPManager::PriceText(int index) const {
    // The size is cast to int so that a negative index compares as negative, and the range is
    // checked before the index is cast to an unsigned type.
    if (!IsInitialized() || index < 0 || index >= static_cast<int>(purchaseIds.size())) return {};
    const sdk::Product* product = controller->WithId(purchaseIds[static_cast<std::size_t>(index)]);
    return product ? product->localizedPriceString : std::string{};
}

void MyIAPManager::BuyConsumable(int index) {
    // An index without a pack asks for no product, which no store sells.
    const bool known = index >= 0 && index < static_cast<int>(purchaseIds.size());
    BuyProductID(known ? purchaseIds[static_cast<std::size_t>(index)] : std::string{});
}

void MyIAPManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        engine::Log::Info("BuyProductID FAIL. Not initialized.");
        // The tap only restarts the store; it is not remembered as a purchase, so the player has
        // to tap again once the store is up.
        if (initFailed) InitializePurchasing();
        return;
    }
    // An empty identifier is not looked up. With five packs, BuyConsumable(7) arrives here with
    // one and ends in the log line below.
    const sdk::Product* product = productId.empty() ? nullptr : controller->WithId(productId);
    if (!product || !product->availableToPurchase) {
        engine::Log::Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    engine::Log::Info("Purchasing product asychronously: '" + product->definition.id + "'");
    // Only starts the purchase; the outcome comes later through the listener, as ProcessPurchase
    // or OnPurchaseFailed.
    controller->InitiatePurchase(*product);
}

void MyIAPManager::OnInitialized(sdk::StoreController& storeController, sdk::ExtensionProvider& storeExtensions) {
    // Both pointers refer to objects of the store and are not owned here; IsInitialized holds once
    // both are set.
    controller = &storeController;
    extensions = &storeExtensions;
    initAsked = false;
    initFailed = false;
}

void MyIAPManager::OnInitializeFailed(sdk::InitializationFailureReason reason) {
    initAsked = false;
    initFailed = true;
    // A failure at real time 100 allows the next attempt from 115 on, which Update makes.
    nextInitAttempt = gameObject().engine().RealTime() + InitRetrySeconds;
    engine::Log::Info("The store did not start (" + std::string(sdk::ReasonName(reason)) + "); it is asked again in " +
                      std::to_string(static_cast<int>(InitRetrySeconds)) + " s");
}

// Nothing to undo: BuyProductID records nothing about a purchase it starts.
void MyIAPManager::OnPurchaseFailed(const sdk::Product&, sdk::PurchaseFailureReason) {}

void MyIAPManager::OnPurchaseCompleted(std::string_view transactionId) {
    std::vector<std::string> list = CreditedList();
    const auto gone = std::remove(list.begin(), list.end(), CreditedForm(transactionId));
    // A transaction that is not listed leaves the preferences untouched.
    if (gone == list.end()) return;
    list.erase(gone, list.end());
    // Saved with the next change or within the save interval; until then a restart that sees it
    // still listed only completes it again.
    StoreCreditedList(list);
}

Shop* MyIAPManager::ShopToCredit() {
    // The manager's shop is taken at its scene start, once it has loaded the stored balance; before
    // that a credit would be written over by the load.
    MainManager* manager = MainManager::Instance.get();
    return manager ? manager->myShop.get() : nullptr;
}

void MyIAPManager::Credit(Shop& shop, int index, const std::string& transactionId) {
    // No save is requested between the two steps or after them; that is left to SaveAndConfirm, so
    // the gems and the record can reach storage together.
    shop.PurchaseSuccesfull(index);
    RememberCredited(transactionId);
}

sdk::ProcessingResult MyIAPManager::ProcessPurchase(const sdk::PurchaseEventArgs& args) {
    const std::string& id = args.purchasedProduct.definition.id;
    for (std::size_t i = 0; i < purchaseIds.size(); ++i) {
        // The position in purchaseIds is the pack index that the shop credits, so the order of the
        // identifiers matters.
        if (id != purchaseIds[i]) continue;
        engine::Log::Info("ProcessPurchase: PASS. Product: '" + id + "'");
        if (WasCredited(args.transactionId)) {
            engine::Log::Info("ProcessPurchase: transaction " + args.transactionId + " was credited already");
            return sdk::ProcessingResult::Complete;
        }
        Held delivery{static_cast<int>(i), id, args.transactionId, false};
        Shop* shop = ShopToCredit();
        if (!shop) {
            engine::Log::Info("ProcessPurchase: no game to credit " + id + " yet; it waits");
            // Held uncredited; Update credits it in the first frame that finds a shop.
            held.push_back(std::move(delivery));
            return sdk::ProcessingResult::Pending;
        }
        // Held ones go first, so that the store's oldest pending purchase is always credited.
        CreditHeld(*shop);
        Credit(*shop, delivery.index, delivery.transactionId);
        // One save holds the balance and the transaction, also those of held deliveries.
        if (SaveAndConfirm()) return sdk::ProcessingResult::Complete;
        // Marked so that Update only repeats the save and does not add the gems again. The
        // delivery joins `held` only after the failed save, because on success the returned
        // Complete already answers the store and no Confirm is needed.
        delivery.credited = true;
        held.push_back(std::move(delivery));
        nextSaveAttempt = gameObject().engine().RealTime() + SaveRetrySeconds;
        return sdk::ProcessingResult::Pending;
    }
    // Nothing of ours: there is nothing to credit, and holding it would keep it owed for ever.
    return sdk::ProcessingResult::Complete;
}

void MyIAPManager::Update() {
    // initFailed stays true while a new attempt is running, so this condition holds in every frame
    // until the answer; initAsked turns those extra calls away.
    if (initFailed && gameObject().engine().RealTime() >= nextInitAttempt) InitializePurchasing();
    if (held.empty()) return;
    Shop* shop = ShopToCredit();
    const bool credited = shop && CreditHeld(*shop);
    const double now = gameObject().engine().RealTime();
    // A fresh credit is saved at once. Without one, only an earlier failed save is repeated, and
    // not before its waiting time is over.
    if (!credited && now < nextSaveAttempt) return;
    // With no credited delivery, as while all of them still wait for a shop, a save would have
    // nothing to confirm.
    if (std::none_of(held.begin(), held.end(), [](const Held& h) { return h.credited; })) return;
    if (!SaveAndConfirm()) nextSaveAttempt = now + SaveRetrySeconds;
}

bool MyIAPManager::CreditHeld(Shop& shop) {
    bool any = false;
    for (Held& delivery : held) {
        if (delivery.credited) continue;
        // The list is checked for each entry, so when one transaction is held twice, the first
        // adds the gems and records it, and the second finds it listed and adds nothing.
        if (!WasCredited(delivery.transactionId)) Credit(shop, delivery.index, delivery.transactionId);
        // Also set when the credit was skipped, since that delivery still has to be confirmed to
        // the store.
        delivery.credited = true;
        any = true;
    }
    return any;
}

bool MyIAPManager::SaveAndConfirm() {
    // On failure nothing is confirmed and `held` stays as it is, so a later attempt covers the
    // same deliveries.
    if (!engine::PlayerPrefs::Save()) return false;
    std::vector<Held> waiting;
    for (Held& delivery : held) {
        if (delivery.credited) {
            Confirm(delivery);
        } else {
            // Not credited yet, so it stays held, in the same order, for a later CreditHeld.
            waiting.push_back(std::move(delivery));
        }
    }
    held = std::move(waiting);
    return true;
}

// When the controller or the product is missing, the store is not told and the delivery leaves
// `held` all the same. Its entry in the credited list remains, so if the store delivers it again,
// ProcessPurchase answers Complete without adding gems.
void MyIAPManager::Confirm(const Held& delivery) {
    if (!controller) return;
    if (const sdk::Product* product = controller->WithId(delivery.productId)) {
        controller->ConfirmPendingPurchase(*product);
    }
}

} // namespace velkar
