#include "platform/sdk/LocalStore.h"

#include "platform/device/AppPaths.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalWorker.h"
#include "platform/sdk/StoreLedger.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/settings/Settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>

namespace engine::sdk {
namespace {

constexpr std::string_view StoreName = "Local store";

PurchasingSdk* installed = nullptr;

// "0.99" to 99; the settings' form has checked the shape, this checks again.
std::optional<int64_t> ParseCents(const std::string& text) {
    const auto dot = text.find('.');
    // Asks for one to seven digits before the point and exactly two after it: "12.50" has its
    // point at 2 and a length of 5, which fits, while "5", ".99" and "1.5" are refused.
    if (dot == std::string::npos || dot == 0 || dot > 7 || text.size() != dot + 3) return std::nullopt;
    int64_t cents = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == dot) continue;
        // A sign, a space or a second point ends here as well.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // "12.50" grows through 1, 12, 125 to 1250. The largest text allowed, "9999999.99", gives
        // 999999999, far inside int64_t.
        cents = cents * 10 + (text[i] - '0');
    }
    return cents;
}

// Joins the time in milliseconds, a random number and a counter, all in hexadecimal. The counter
// keeps ids made in one run apart even within the same millisecond; time and random number
// separate those of different runs. Delivery and completion both recognise a purchase by this id.
std::string NewTransactionId() {
    static std::atomic<uint32_t> counter{0};
    std::random_device random;
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    char text[64];
    std::snprintf(text, sizeof text, "L%llx-%08x-%x", static_cast<unsigned long long>(millis),
                  static_cast<unsigned>(random()), static_cast<unsigned>(++counter));
    return text;
}

} // namespace

std::locale PlayerLocale() {
    try {
        // Takes the locale named by the environment. The constructor throws when the system does
        // not have that locale, and the classic one then stands in; it has no currency symbol, so
        // FormatPrice uses its fallback symbol.
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

std::string FormatPrice(int64_t cents, const std::locale& locale, std::string_view fallbackSymbol) {
    // A negative amount is shown as zero, which also keeps the remainder below from printing a
    // minus sign.
    cents = std::max<int64_t>(cents, 0);
    const auto& money = std::use_facet<std::moneypunct<char, false>>(locale);
    // Without a symbol from the locale the price is put together by hand: 1250 cents with the
    // fallback "$" becomes "$12.50", with a point whatever the locale.
    if (money.curr_symbol().empty()) {
        char text[48];
        std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                      static_cast<long long>(cents % 100));
        return std::string(fallbackSymbol) + text;
    }
    // The amount in the currency's own smallest unit (a currency without cents rounds).
    const int digits = std::clamp(money.frac_digits(), 0, 4);
    // put_money counts in the smallest unit. For 1250 cents, two digits leave 1250, three digits
    // give 12500, and none gives 12.5, which is rounded to 13 below.
    const long double units = static_cast<long double>(cents) * std::pow(10.0L, digits - 2);
    std::ostringstream out;
    out.imbue(locale);
    // Without showbase, put_money would leave out the currency symbol.
    out << std::showbase << std::put_money(std::round(units));
    return out.str();
}

LocalStoreConfig LocalStoreConfig::FromSettings() {
    LocalStoreConfig config;
    config.ledgerFile = AppPaths::DataDir() + "/store-ledger.json";
    const std::vector<std::string> ids = Settings::GetStringList("purchases.productIds");
    const std::vector<std::string> titles = Settings::GetStringList("purchases.titles");
    const std::vector<std::string> prices = Settings::GetStringList("purchases.prices");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The three lists belong together by position. A missing or malformed price drops that
        // product alone, while a missing title is replaced by the product id.
        const std::optional<int64_t> cents = i < prices.size() ? ParseCents(prices[i]) : std::nullopt;
        if (!cents) {
            Log::Error("purchases.prices has no amount such as 0.99 for product " + std::to_string(i) +
                       "; the store does not sell it");
            continue;
        }
        config.offers.push_back({ids[i], i < titles.size() ? titles[i] : ids[i], *cents});
    }
    if (Settings::Has("purchases.currencySymbol")) config.currencySymbol = Settings::GetString("purchases.currencySymbol");
    config.initDelay = DelaySetting("purchases.initDelayMs", config.initDelay);
    if (Settings::Has("purchases.initFailure")) {
        const std::string name = Settings::GetString("purchases.initFailure");
        config.initFailure = InitializationFailureFromName(name);
        // An empty name is the ordinary way to ask for no failure, so only a name that is not
        // recognised is worth a warning.
        if (!name.empty() && !config.initFailure) {
            Log::Warning("purchases.initFailure is not a reason name; the store initialises");
        }
    }
    if (Settings::Has("purchases.purchaseFailure")) {
        const std::string name = Settings::GetString("purchases.purchaseFailure");
        config.purchaseFailure = PurchaseFailureFromName(name);
        if (!name.empty() && !config.purchaseFailure) {
            Log::Warning("purchases.purchaseFailure is not a reason name; purchases go through");
        }
    }
    if (Settings::Has("purchases.unknownProducts")) {
        config.unknownProducts = Settings::GetStringList("purchases.unknownProducts");
    }
    return config;
}

struct LocalStore::Core : std::enable_shared_from_this<Core> {
    class Controller final : public StoreController {
    public:
        explicit Controller(Core& core) : core_(core) {}
        const Product* WithId(std::string_view id) const override { return core_.Find(id); }
        const std::vector<Product>& All() const override { return core_.products; }
        void InitiatePurchase(const Product& product) override { core_.InitiatePurchase(product); }
        void ConfirmPendingPurchase(const Product& product) override { core_.ConfirmPending(product); }

    private:
        Core& core_;
    };
    class Extensions final : public ExtensionProvider {
    public:
        std::string_view StoreName() const override { return sdk::StoreName; }
    };

    Core(Engine& e, LocalStoreConfig c)
        : engine(e), config(std::move(c)), ledger(config.ledgerFile) {}

    // Used by the worker's jobs: they must be declared before the worker, which runs the last
    // jobs while it is destroyed.
    Engine& engine;
    const LocalStoreConfig config;
    StoreLedger ledger;
    std::atomic<std::size_t> owedSeen{0};
    // Its queued work is finished when it stops, so that no ledger write asked for is lost.
    LocalWorker worker{"Local store", config.onEngineClock ? &engine : nullptr, LocalWorker::AtStop::Finish};

    // Main thread only.
    std::weak_ptr<StoreListener> listener;
    bool initializeCalled = false;
    bool initialized = false;
    std::vector<Product> products; // filled once; the controller hands out pointers into it
    // Purchases the listener has received but not yet completed, oldest first.
    std::deque<StoreLedger::Entry> pending;
    // Transactions handed to the listener in this run, whether they are complete by now or not.
    std::set<std::string> delivered;
    std::shared_ptr<StoreSheet> sheet;
    Controller controller{*this};
    Extensions extensions;

    const Product* Find(std::string_view id) const {
        const auto found = std::find_if(products.begin(), products.end(),
                                        [&](const Product& p) { return p.definition.id == id; });
        return found == products.end() ? nullptr : &*found;
    }

    // Runs `work` on the main thread in a later drain, if the store still exists then.
    void OnMain(std::function<void(Core&)> work) {
        // Holds a weak reference, so a queued item does not keep the store alive. During
        // destruction the reference has already expired, and work posted by the last jobs is
        // dropped; a purchase they recorded stays owed in the ledger.
        engine.MainThread().Post([weak = weak_from_this(), work = std::move(work)] {
            if (auto core = weak.lock()) work(*core);
        });
    }

    void Initialize(std::shared_ptr<StoreListener> newListener, std::vector<ProductDefinition> definitions) {
        if (initializeCalled) {
            Log::Error("Purchasing was initialised already; this call is ignored");
            return;
        }
        initializeCalled = true;
        listener = newListener;
        Log::Info("Local store: initialising with " + std::to_string(definitions.size()) + " products");
        worker.After(config.initDelay, [this, definitions = std::move(definitions)]() mutable {
            ledger.Load();
            std::vector<StoreLedger::Entry> owed = ledger.Owed();
            owedSeen = owed.size();
            OnMain([definitions = std::move(definitions), owed = std::move(owed)](Core& core) {
                core.FinishInitialize(definitions, owed);
            });
        });
    }

    void FinishInitialize(const std::vector<ProductDefinition>& definitions, const std::vector<StoreLedger::Entry>& owed) {
        const std::shared_ptr<StoreListener> l = listener.lock();
        if (config.initFailure) {
            Log::Info("Local store: initialisation failed (" + std::string(ReasonName(*config.initFailure)) + ")");
            initializeCalled = false; // a store that failed to start may be asked again
            if (l) l->OnInitializeFailed(*config.initFailure);
            return;
        }
        int unsold = 0;
        for (const ProductDefinition& definition : definitions) {
            const auto offer = std::find_if(config.offers.begin(), config.offers.end(),
                                            [&](const LocalStoreConfig::Offer& o) { return o.id == definition.id; });
            const bool unknown = std::find(config.unknownProducts.begin(), config.unknownProducts.end(),
                                           definition.id) != config.unknownProducts.end();
            if (offer == config.offers.end() || unknown) {
                ++unsold;
                continue;
            }
            products.push_back({definition, true, FormatPrice(offer->priceCents, config.locale, config.currencySymbol),
                                offer->title});
        }
        if (unsold > 0) Log::Info("Local store: " + std::to_string(unsold) + " of the game's products are not sold here");
        if (products.empty()) {
            Log::Info("Local store: initialisation failed (NoProductsAvailable)");
            initializeCalled = false;
            if (l) l->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
            return;
        }
        initialized = true;
        Log::Info("Local store: initialised with " + std::to_string(products.size()) + " products");
        if (!l) return;
        l->OnInitialized(controller, extensions);
        for (const StoreLedger::Entry& entry : owed) {
            Log::Info("Local store: purchase " + entry.transaction + " is still owed");
            Deliver(entry);
        }
    }

    void Deliver(const StoreLedger::Entry& entry) {
        // Within one run a transaction reaches the listener once, even if it is offered again.
        if (delivered.count(entry.transaction) != 0) return;
        const Product* product = Find(entry.product);
        const std::shared_ptr<StoreListener> l = listener.lock();
        if (!product || !l) {
            // Not forgotten: the ledger keeps it for a run that can take it.
            Log::Warning("Local store: purchase " + entry.transaction + " cannot be delivered now; it stays owed");
            return;
        }
        // Noted before the call to the listener, so anything that call sets off finds the
        // transaction already marked.
        delivered.insert(entry.transaction);
        Log::Info("Local store: delivering " + product->localizedTitle + " (" + entry.transaction + ")");
        if (l->ProcessPurchase(PurchaseEventArgs{*product, entry.transaction}) == ProcessingResult::Complete) {
            CompleteOnWorker(entry.transaction);
        } else {
            // Joins the pending list after ProcessPurchase has returned, so the confirmation has
            // to come after that call, not from within it.
            pending.push_back(entry);
        }
    }

    void CompleteOnWorker(std::string transaction) {
        worker.After(std::chrono::milliseconds(0), [this, transaction = std::move(transaction)] {
            const bool completed = ledger.Complete(transaction);
            owedSeen = ledger.Owed().size();
            if (!completed) return;
            Log::Info("Local store: purchase " + transaction + " completed");
            OnMain([transaction](Core& core) {
                if (auto l = core.listener.lock()) l->OnPurchaseCompleted(transaction);
            });
        });
    }

    // Any thread: the listener hears it on the main thread.
    void Fail(const Product& product, PurchaseFailureReason reason) {
        Log::Info("Local store: the purchase of " + product.localizedTitle + " failed (" +
                  std::string(ReasonName(reason)) + ")");
        // The product is copied into the job because the caller's reference may be gone when the
        // main thread gets to it. The listener hears of the failure after InitiatePurchase has
        // returned, not during it.
        OnMain([product, reason](Core& core) {
            if (auto l = core.listener.lock()) l->OnPurchaseFailed(product, reason);
        });
    }

    void InitiatePurchase(const Product& asked) {
        // The product is looked up again by id, so the title and price on the sheet come from the
        // store's own list and not from the object passed in.
        const Product* product = Find(asked.definition.id);
        if (!initialized) return Fail(asked, PurchaseFailureReason::PurchasingUnavailable);
        if (!product || !product->availableToPurchase) return Fail(asked, PurchaseFailureReason::ProductUnavailable);
        // An open sheet is the sign of a purchase in progress. A second request fails and leaves
        // the first sheet as it is.
        if (sheet) return Fail(*product, PurchaseFailureReason::ExistingPurchasePending);
        Log::Info("Local store: asking the player to buy " + product->localizedTitle);
        sheet = std::make_shared<StoreSheet>(
            StoreSheet::Offer{std::string(sdk::StoreName), product->localizedTitle, product->localizedPriceString},
            [weak = weak_from_this(), id = product->definition.id](bool confirmed) {
                if (auto core = weak.lock()) core->Decided(id, confirmed);
            });
        Overlays::Show(sheet);
        // The game stands still beneath the sheet, as under a phone's store sheet.
        engine.NotifyPause(true, Engine::PauseSource::Overlay);
    }

    void Decided(const std::string& id, bool confirmed) {
        sheet.reset();
        engine.NotifyPause(false, Engine::PauseSource::Overlay);
        const Product* found = Find(id);
        if (!found) return;
        const Product product = *found;
        if (!confirmed) return Fail(product, PurchaseFailureReason::UserCancelled);
        if (config.purchaseFailure) {
            // The store's answer comes back from its own thread, as a payment service's would.
            worker.After(std::chrono::milliseconds(0), [this, product, reason = *config.purchaseFailure] {
                Fail(product, reason);
            });
            return;
        }
        worker.After(std::chrono::milliseconds(0), [this, product] {
            StoreLedger::Entry entry{NewTransactionId(), product.definition.id};
            if (!ledger.AddOwed(entry)) {
                // Nothing recorded, nothing charged: the purchase fails rather than go unproved.
                Fail(product, PurchaseFailureReason::PurchasingUnavailable);
                return;
            }
            owedSeen = ledger.Owed().size();
            Log::Info("Local store: bought " + product.localizedTitle + " (" + entry.transaction + ")");
            OnMain([entry](Core& core) { core.Deliver(entry); });
        });
    }

    void ConfirmPending(const Product& product) {
        // Matches by product, and the oldest pending purchase wins: with two of the same product
        // pending, the first confirmation completes the earlier one and the second the later.
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const StoreLedger::Entry& e) {
            return e.product == product.definition.id;
        });
        if (found == pending.end()) {
            Log::Warning("Local store: no pending purchase of " + product.localizedTitle + " to confirm");
            return;
        }
        // Copied out first, because erasing the entry makes `found` invalid.
        const std::string transaction = found->transaction;
        pending.erase(found);
        CompleteOnWorker(transaction);
    }
};

LocalStore::LocalStore(Engine& engine, LocalStoreConfig config)
    : core_(std::make_shared<Core>(engine, std::move(config))) {
    installed = this;
}

LocalStore::~LocalStore() {
    if (installed == this) installed = nullptr;
    // An open sheet means that Decided has not run, so the pause set by InitiatePurchase is lifted
    // here; otherwise the game would stand still after the store has gone.
    if (core_->sheet) {
        Overlays::Close(core_->sheet.get());
        core_->engine.NotifyPause(false, Engine::PauseSource::Overlay);
    }
}

void LocalStore::Initialize(std::shared_ptr<StoreListener> listener, const ConfigurationBuilder& configuration) {
    core_->Initialize(std::move(listener), configuration.Products());
}

// An idle worker does not mean that the listener has heard: what the jobs posted to the main
// thread still waits for its next drain.
bool LocalStore::WaitForWorker(std::chrono::milliseconds limit) { return core_->worker.WaitIdle(limit); }

// Zero until the ledger has been loaded, and afterwards the count from the worker's last update;
// wait for the worker first to include jobs just posted.
std::size_t LocalStore::OwedCount() { return core_->owedSeen.load(); }

// Null before a store is built and after the installed one is destroyed, so callers must check it.
PurchasingSdk* Purchasing() { return installed; }

} // namespace engine::sdk
