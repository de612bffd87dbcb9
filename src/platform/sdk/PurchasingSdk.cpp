/*
 * Collects the products a game asks for and translates failure reasons to and from their names.
 * Both directions use the same two tables, in which a name's position is the numeric value of its
 * enumerator.
 */
#include "platform/sdk/PurchasingSdk.h"

#include <algorithm>
#include <array>

namespace engine::sdk {
namespace {

// The order must follow the enum's declaration: a reason inserted in one place only would shift
// each name after it.
constexpr std::array<std::string_view, 3> InitializationNames = {"PurchasingUnavailable", "NoProductsAvailable",
                                                                 "AppNotKnown"};
constexpr std::array<std::string_view, 8> PurchaseNames = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable", "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown",
};

// The position found is cast straight to the enum: "UserCancelled" stands at index 4, which is
// PurchaseFailureReason::UserCancelled. The match is exact, including case, and an unknown name
// gives nullopt.
template <class Reason, std::size_t N>
std::optional<Reason> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    return static_cast<Reason>(found - names.begin());
}

} // namespace

ConfigurationBuilder& ConfigurationBuilder::AddProduct(std::string id, ProductType type) {
    auto same = std::find_if(products_.begin(), products_.end(), [&](const ProductDefinition& p) { return p.id == id; });
    if (same != products_.end()) {
        // Changed in place, so the product keeps its position in the list.
        same->type = type;
    } else {
        products_.push_back({std::move(id), type});
    }
    return *this;
}

std::string_view ReasonName(InitializationFailureReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    // A value cast from outside the enum gets a fallback name instead of reading past the table.
    return index < InitializationNames.size() ? InitializationNames[index] : "PurchasingUnavailable";
}

std::string_view ReasonName(PurchaseFailureReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    return index < PurchaseNames.size() ? PurchaseNames[index] : "Unknown";
}

std::optional<InitializationFailureReason> InitializationFailureFromName(std::string_view name) {
    return FromName<InitializationFailureReason>(InitializationNames, name);
}

std::optional<PurchaseFailureReason> PurchaseFailureFromName(std::string_view name) {
    return FromName<PurchaseFailureReason>(PurchaseNames, name);
}

} // namespace engine::sdk
