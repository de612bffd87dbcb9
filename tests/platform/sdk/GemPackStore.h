#pragma once
#include "platform/sdk/LocalStore.h"
#include "platform/sdk/PurchasingSdk.h"

#include <chrono>
#include <cstdint>
#include <locale>
#include <string>
#include <utility>
#include <vector>

namespace velkar_test {

// The five gem packs the game sells.
inline const std::vector<std::string> GemPackIds = {"velkar.gems.100", "velkar.gems.250", "velkar.gems.550",
                                                    "velkar.gems.900", "velkar.gems.1620"};

// The store stand-in selling the five packs at once, with its ledger in `ledgerFile` and prices
// written the same whatever the machine's locale.
inline engine::sdk::LocalStoreConfig GemPackStore(const std::string& ledgerFile) {
    engine::sdk::LocalStoreConfig config;
    const char* titles[] = {"100 Gems", "250 Gems", "550 Gems", "900 Gems", "1620 Gems"};
    const int64_t cents[] = {99, 199, 399, 599, 899};
    for (std::size_t i = 0; i < GemPackIds.size(); ++i) config.offers.push_back({GemPackIds[i], titles[i], cents[i]});
    config.initDelay = std::chrono::milliseconds(0);
    config.ledgerFile = ledgerFile;
    config.locale = std::locale::classic();
    return config;
}

// A consumable on sale, as the store describes it. Filled member by member: g++ 12 at -O3 takes
// the nested braces of the aggregate for a string read before it is made (-Wmaybe-uninitialized).
inline engine::sdk::Product OnSale(std::string id, std::string price, std::string title) {
    engine::sdk::Product product;
    product.definition.id = std::move(id);
    product.definition.type = engine::sdk::ProductType::Consumable;
    product.availableToPurchase = true;
    product.localizedPriceString = std::move(price);
    product.localizedTitle = std::move(title);
    return product;
}

} // namespace velkar_test
