/*
 * Reads the store's settings from JSON and judges them in two separate steps. Read takes one
 * member at a time and checks only that its value has the right form, since the members it may
 * refer to need not have been read yet. Problem works on the filled struct and checks ranges,
 * duplicates and references between members. Both stop at the first problem and return it as a
 * text, with an empty string for success. The name functions serve both directions: they print a
 * value and are what the file's texts are matched against.
 */
#include "platform/simulated/SimulatedStoreSettings.h"

#include "engine/ParseJson.h"
#include "engine/Quote.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string_view>

namespace platform {

namespace {

// Ties a JSON member to the field it fills. Read and Problem both go through kTimes, so a delay
// added there is read and range-checked alike.
struct Time {
    std::string_view name;
    double SimulatedStoreSettings::*field;
};

constexpr std::array<Time, 3> kTimes = {{
    {"startDelay", &SimulatedStoreSettings::startDelay},
    {"purchaseDelay", &SimulatedStoreSettings::purchaseDelay},
    {"restoreDelay", &SimulatedStoreSettings::restoreDelay},
}};

constexpr std::array<ProductType, 3> kProductTypes = {
    ProductType::Consumable, ProductType::NonConsumable, ProductType::Subscription};

constexpr std::array<InitializationFailureReason, 3> kStartFailures = {
    InitializationFailureReason::PurchasingUnavailable,
    InitializationFailureReason::NoProductsAvailable, InitializationFailureReason::AppNotKnown};

// The failures an outcome can be read as. A reason missing from this list would be refused as
// unknown and left out of the error text. The order here affects only that text, as sorting uses
// OutcomeRank.
constexpr std::array<PurchaseFailureReason, 8> kPurchaseFailures = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};

// ReadOutcomes tests for this key before it looks among the failures, so no failure reason may
// share the name.
constexpr std::string_view kSuccess = "Success";

// The value among `values` whose name is `name`.
template <class Value, std::size_t N, class NameOf>
std::optional<Value> Named(const std::array<Value, N>& values, NameOf nameOf,
                           std::string_view name) {
    // The match is exact, case included: "consumable" does not find Consumable.
    for (Value value : values)
        if (nameOf(value) == name) return value;
    return std::nullopt;
}

// Lists the accepted names for an error text. The separator goes before each name but the first,
// which gives "Consumable, NonConsumable, Subscription".
template <class Value, std::size_t N, class NameOf>
std::string Names(const std::array<Value, N>& values, NameOf nameOf) {
    std::string names;
    for (Value value : values)
        names += fmt::format("{}{}", names.empty() ? "" : ", ", nameOf(value));
    return names;
}

// Gives the key that ReadOutcomes accepts for this outcome, so that a message from Problem points
// to the member as the file spells it.
std::string OutcomeName(const PurchaseOutcome& outcome) {
    return std::string(outcome.failure ? PurchaseFailureReasonName(*outcome.failure) : kSuccess);
}

// Success first, then the failures in their enum's order.
int OutcomeRank(const PurchaseOutcome& outcome) {
    // Adding 1 keeps a failure whose enum value is 0 apart from success. Problem depends on this
    // too, since it finds duplicates by rank.
    return outcome.failure ? 1 + static_cast<int>(*outcome.failure) : 0;
}

// Checks only that the value is a list of texts. Whether each id is a product is left to
// IdsProblem, as the products may not have been read yet.
std::string ReadIds(std::vector<std::string>& ids, std::string_view key,
                    const nlohmann::json& value) {
    if (!value.is_array()) return fmt::format("{} is not a list of product ids", key);
    // The file's list replaces what the field held instead of adding to it.
    ids.clear();
    for (const nlohmann::json& id : value) {
        if (!id.is_string()) return fmt::format("{} holds a value that is not a product id", key);
        ids.push_back(id.get<std::string>());
    }
    return {};
}

std::string ReadProduct(StoreProduct& product, std::string_view where,
                        const nlohmann::json& value) {
    if (!value.is_object()) return fmt::format("{} is not an object", where);
    // Looked for before the loop, so that a product read without a problem has had each of these
    // set from the file. storeIds is the one member that may be left out.
    for (std::string_view required : {"id", "type", "price", "currency", "priceText"}) {
        if (!value.contains(required)) return fmt::format("{} has no {}", where, required);
    }
    for (const auto& [key, member] : value.items()) {
        const std::string name = fmt::format("{}.{}", where, key);
        if (key == "id" || key == "currency" || key == "priceText") {
            if (!member.is_string()) return fmt::format("{} is not a text", name);
            // The three text members share one type check; this chain then picks the field to
            // fill, with priceText as the last arm.
            std::string& field = key == "id"         ? product.id
                                 : key == "currency" ? product.currency
                                                     : product.priceText;
            field = member.get<std::string>();
        } else if (key == "type") {
            // get_ref throws on a value that is not a string, so is_string has to come first. A
            // number and an unknown name both end as nullopt and get the same message.
            const std::optional<ProductType> type =
                member.is_string()
                    ? Named(kProductTypes, ProductTypeName, member.get_ref<const std::string&>())
                    : std::nullopt;
            if (!type)
                return fmt::format("{} is not a product type ({})", name,
                                   Names(kProductTypes, ProductTypeName));
            product.type = *type;
        } else if (key == "price") {
            if (!member.is_number()) return fmt::format("{} is not a number", name);
            product.price = member.get<double>();
        } else if (key == "storeIds") {
            if (!member.is_object())
                return fmt::format("{} is not an object of ids by store", name);
            for (const auto& [store, id] : member.items()) {
                if (!id.is_string())
                    return fmt::format("{}.{} is not a text", name, engine::Quote(store));
                // The pair is turned round: JSON maps a store to an id, while storeIds holds the
                // id first. A member "shop" with the value "coins1" becomes (coins1, shop).
                product.storeIds.emplace_back(id.get<std::string>(), store);
            }
        } else {
            // Refused rather than skipped, so that a misspelt optional member such as "storeId"
            // does not go unnoticed.
            return fmt::format("{}: unknown member {}", where, engine::Quote(key));
        }
    }
    return {};
}

std::string ReadOutcomes(std::vector<OutcomeShare>& outcomes, const nlohmann::json& value) {
    if (!value.is_object()) return "outcomes is not an object of shares by outcome";
    // An outcome the file leaves out is absent afterwards; it does not keep an earlier share.
    outcomes.clear();
    for (const auto& [key, share] : value.items()) {
        // The success key changes nothing in this fresh value and so relies on its failure being
        // unset.
        PurchaseOutcome outcome;
        if (key != kSuccess) {
            outcome.failure = Named(kPurchaseFailures, PurchaseFailureReasonName, key);
            if (!outcome.failure)
                return fmt::format("outcomes: {} is neither {} nor a failure reason ({})",
                                   engine::Quote(key), kSuccess,
                                   Names(kPurchaseFailures, PurchaseFailureReasonName));
        }
        if (!share.is_number()) return fmt::format("outcomes.{} is not a number", key);
        outcomes.push_back({outcome, share.get<double>()});
    }
    // Pick walks the shares in list order, so that order decides what a draw means. With Success
    // at 0.75 and UserCancelled at 0.25, a draw of 0.1 buys when Success comes first and would
    // cancel the other way round. Sorting makes the result independent of the order of the JSON
    // keys.
    std::sort(outcomes.begin(), outcomes.end(), [](const OutcomeShare& a, const OutcomeShare& b) {
        return OutcomeRank(a.outcome) < OutcomeRank(b.outcome);
    });
    return {};
}

// Reads one member into `settings`; the reason when its value does not fit.
std::string Read(SimulatedStoreSettings& settings, const std::string& key,
                 const nlohmann::json& value) {
    auto time =
        std::find_if(kTimes.begin(), kTimes.end(), [&](const Time& t) { return t.name == key; });
    if (time != kTimes.end()) {
        if (!value.is_number()) return fmt::format("{} is not a number", key);
        // The table's member pointer selects the field. A negative number is stored here and
        // turned down by Problem.
        settings.*(time->field) = value.get<double>();
        return {};
    }
    if (key == "selectedStore") {
        if (!value.is_string()) return "selectedStore is not a text";
        settings.selectedStore = value.get<std::string>();
        return {};
    }
    if (key == "products") {
        if (!value.is_array()) return "products is not a list";
        settings.products.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            StoreProduct product;
            // The index becomes part of the message, so a text as the third product's price is
            // reported as "products[2].price is not a number".
            std::string problem = ReadProduct(product, fmt::format("products[{}]", i), value[i]);
            if (!problem.empty()) return problem;
            settings.products.push_back(std::move(product));
        }
        return {};
    }
    if (key == "outcomes") return ReadOutcomes(settings.outcomes, value);
    if (key == "startFailure") {
        // null is a value of its own: it clears the failure, so that the store's start can
        // succeed.
        if (value.is_null()) {
            settings.startFailure.reset();
            return {};
        }
        settings.startFailure = value.is_string()
                                    ? Named(kStartFailures, InitializationFailureReasonName,
                                            value.get_ref<const std::string&>())
                                    : std::nullopt;
        // null has returned above, so an empty field here means the value was not recognised.
        if (!settings.startFailure)
            return fmt::format("startFailure is neither null nor a start failure ({})",
                               Names(kStartFailures, InitializationFailureReasonName));
        return {};
    }
    if (key == "restoreSucceeds") {
        if (!value.is_boolean()) return "restoreSucceeds is not true or false";
        settings.restoreSucceeds = value.get<bool>();
        return {};
    }
    if (key == "owned") return ReadIds(settings.owned, key, value);
    if (key == "handedOver") return ReadIds(settings.handedOver, key, value);
    return fmt::format("unknown member {}", engine::Quote(key));
}

// Checks the form alone, three letters from A to Z: USD passes, usd and US do not. Whether the
// code is in use is not looked up.
bool IsCurrencyCode(std::string_view code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string ProductProblem(const StoreProduct& product) {
    const std::string id = engine::Quote(product.id);
    // A comparison with NaN is false, so the negated test catches it along with negative prices,
    // and isfinite catches infinity. A price of 0 is accepted.
    if (!(product.price >= 0) || !std::isfinite(product.price))
        return fmt::format("product {} costs {}, not a price", id, product.price);
    if (!IsCurrencyCode(product.currency))
        return fmt::format("product {} has currency {}, not an ISO 4217 code", id,
                           engine::Quote(product.currency));
    for (const auto& [storeId, store] : product.storeIds) {
        if (storeId.empty() || store.empty())
            return fmt::format("product {} has an empty store id or store name", id);
    }
    return {};
}

// Why a list of ids for the catalogue `products` does not fit, or empty.
std::string IdsProblem(std::string_view key, const std::vector<std::string>& ids,
                       const std::vector<StoreProduct>& products, bool ownedOnly) {
    // The views point into the strings of `ids`, which outlives the set.
    std::set<std::string_view> seen;
    for (const std::string& id : ids) {
        auto product = std::find_if(products.begin(), products.end(),
                                    [&](const StoreProduct& p) { return p.id == id; });
        if (product == products.end())
            return fmt::format("{} names {}, which is not a product", key, engine::Quote(id));
        // An acknowledged consumable is used up, so it cannot be listed as owned. In handedOver it
        // is allowed, because there it still waits to be acknowledged.
        if (ownedOnly && product->type == ProductType::Consumable)
            return fmt::format("{} names {}, a consumable, which no one keeps", key,
                               engine::Quote(id));
        if (!seen.insert(id).second)
            return fmt::format("{} names {} twice", key, engine::Quote(id));
    }
    return {};
}

}  // namespace

// These texts are also what a product's type is matched against, so renaming one changes which
// files can be read. The return after the switch serves only a value that fits no case.
std::string_view ProductTypeName(ProductType type) {
    switch (type) {
        case ProductType::Consumable:
            return "Consumable";
        case ProductType::NonConsumable:
            return "NonConsumable";
        case ProductType::Subscription:
            return "Subscription";
    }
    return "Consumable";
}

// The startFailure member is matched against these texts, so they are part of the file's format as
// well as of the log.
std::string_view InitializationFailureReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    return "PurchasingUnavailable";
}

std::string SimulatedStoreSettings::Problem() const {
    for (const Time& time : kTimes) {
        const double value = this->*(time.field);
        // Written so that NaN fails too.
        if (!(value >= 0) || !std::isfinite(value))
            return fmt::format("{} is {}, not a time", time.name, value);
    }
    double total = 0;
    std::set<int> seenOutcomes;
    for (const OutcomeShare& o : outcomes) {
        const std::string name = OutcomeName(o.outcome);
        if (!(o.share >= 0 && o.share <= 1))
            return fmt::format("outcomes.{} is {}, not between 0 and 1", name, o.share);
        // The rank is one number per outcome, so a set of ints is enough to notice a second share
        // for the same one.
        if (!seenOutcomes.insert(OutcomeRank(o.outcome)).second)
            return fmt::format("outcomes holds {} twice", name);
        total += o.share;
    }
    // The tolerance absorbs binary rounding: 0.7 + 0.2 + 0.1 comes to 0.9999999999999999 and must
    // pass. An empty list adds up to 0 and is refused, so Pick has at least one share above zero
    // to choose from.
    if (std::abs(total - 1) > 1e-9)
        return fmt::format("the outcomes' shares add up to {}, not 1", total);
    if (selectedStore.empty()) return "selectedStore is empty";
    std::set<std::string_view> ids;
    for (const StoreProduct& product : products) {
        if (product.id.empty()) return "a product has an empty id";
        if (!ids.insert(product.id).second)
            return fmt::format("products holds {} twice", engine::Quote(product.id));
        if (std::string problem = ProductProblem(product); !problem.empty()) return problem;
        // PurchaseCounts adds prices into one revenue without converting them, so one currency
        // must hold for the whole catalogue. An empty catalogue passes this loop; a start with it
        // then fails with NoProductsAvailable.
        if (product.currency != products.front().currency)
            return fmt::format("products are priced in both {} and {}", products.front().currency,
                               product.currency);
    }
    // Comes after the loop, so that the ids are looked up among products already known to be
    // distinct.
    if (std::string problem = IdsProblem("owned", owned, products, true); !problem.empty())
        return problem;
    return IdsProblem("handedOver", handedOver, products, false);
}

LoadedStoreSettings LoadSimulatedStoreSettings(const std::filesystem::path& file) {
    return LoadSettingsFile<SimulatedStoreSettings>(file, "store settings", Read);
}

}  // namespace platform
