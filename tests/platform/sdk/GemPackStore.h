#pragma once
#include "platform/sdk/LocalStore.h"

#include <chrono>
#include <cstdint>
#include <locale>
#include <string>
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

} // namespace velkar_test
