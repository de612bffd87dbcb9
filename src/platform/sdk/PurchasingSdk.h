#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

// The purchasing SDK: products of the app store bought with real money. The game builds a
// configuration, initialises once with a listener, and hears every outcome on the main thread.

enum class ProductType { Consumable };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

// What the game asks the store for: built on the store's standard module, one product per call.
class ConfigurationBuilder {
public:
    static ConfigurationBuilder Instance() { return ConfigurationBuilder{}; }
    // A second product of the same identifier replaces the first.
    ConfigurationBuilder& AddProduct(std::string id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return products_; }

private:
    ConfigurationBuilder() = default;
    std::vector<ProductDefinition> products_;
};

// A product the store knows, as it describes it.
struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    std::string localizedPriceString; // the price in the player's currency, ready to show
    std::string localizedTitle;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
std::string_view ReasonName(InitializationFailureReason reason);
std::string_view ReasonName(PurchaseFailureReason reason);
std::optional<InitializationFailureReason> InitializationFailureFromName(std::string_view name);
std::optional<PurchaseFailureReason> PurchaseFailureFromName(std::string_view name);

// How the game answers a delivery: Complete finishes it (a consumable can be bought again);
// Pending keeps it owed until ConfirmPendingPurchase, or delivers it again at the next start.
enum class ProcessingResult { Complete, Pending };

struct PurchaseEventArgs {
    const Product& purchasedProduct;
    std::string transactionId;
};

// Reached once the store is initialised; main thread only.
class StoreController {
public:
    virtual ~StoreController() = default;
    // The product of that identifier in the store's collection; null when the store has none.
    virtual const Product* WithId(std::string_view id) const = 0;
    virtual const std::vector<Product>& All() const = 0;
    // Starts buying: the store's own dialog takes over and the outcome reaches the listener later.
    virtual void InitiatePurchase(const Product& product) = 0;
    // Completes the oldest purchase of that product answered Pending.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

// Store-specific extras, handed over with the controller.
class ExtensionProvider {
public:
    virtual ~ExtensionProvider() = default;
    // Which store serves the purchases.
    virtual std::string_view StoreName() const = 0;
};

// Every notice comes on the main thread. A delivery may come at any moment after OnInitialized,
// also for a purchase made in an earlier run that was never completed.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController& controller, ExtensionProvider& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual ProcessingResult ProcessPurchase(const PurchaseEventArgs& args) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    // The store has recorded for good that the purchase `transactionId` is complete: it is never
    // delivered again, so whatever the game keeps to tell a second delivery of it may go.
    virtual void OnPurchaseCompleted(std::string_view /*transactionId*/) {}
};

class PurchasingSdk {
public:
    virtual ~PurchasingSdk() = default;
    // Once per process, or again after OnInitializeFailed: other calls are refused with a log line.
    // The listener is held weakly: once it is gone its notices are dropped and what it was owed
    // stays owed.
    virtual void Initialize(std::shared_ptr<StoreListener> listener, const ConfigurationBuilder& configuration) = 0;
};

// The installed SDK; null while none is.
PurchasingSdk* Purchasing();

} // namespace engine::sdk
