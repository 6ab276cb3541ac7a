#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// One product of the catalogue shipped with the application.
struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    // The product's ids in particular stores: (id there, store name).
    std::vector<std::pair<std::string, std::string>> storeIds;
    friend bool operator==(const ProductDefinition&, const ProductDefinition&) = default;
};

// A product as the store knows it once the library is ready.
struct Product {
    std::string id;
    ProductType type = ProductType::Consumable;
    // As the store shows it to this player ("$1.99", "1,99 €").
    std::string localizedPriceString;
    // ISO 4217 ("USD").
    std::string isoCurrencyCode;
    double localizedPrice = 0;
    bool availableToPurchase = false;
    // Set on a product handed to ProcessPurchase; empty otherwise.
    std::string transactionId;
};

enum class InitializationFailureReason {
    PurchasingUnavailable = 0,
    NoProductsAvailable = 1,
    AppNotKnown = 2
};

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
// "PurchasingUnavailable", "ExistingPurchasePending", ..., "Unknown".
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

enum class PurchaseProcessingResult { Complete, Pending };

// What the purchase library tells the game, on the main thread.
class StoreListener {
public:
    virtual ~StoreListener();
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A purchase the store delivers: bought now, or earlier and handed over again.
    virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

// The in-app purchase library with the device's store. Main thread only.
class InAppPurchases {
public:
    virtual ~InAppPurchases();

    // The catalogue shipped with the application.
    virtual std::vector<ProductDefinition> Catalogue() const = 0;
    // The store the library's standard module selected ("GooglePlay", "AppleAppStore", ...).
    virtual std::string SelectedStore() const = 0;
    // Starts the library with these products; the listener hears later,
    // until it is detached.
    virtual void Initialize(StoreListener& listener,
                            std::span<const ProductDefinition> products) = 0;
    virtual void Detach(StoreListener& listener) = 0;
    // The products once ready; empty before.
    virtual std::vector<Product> Products() const = 0;
    virtual std::optional<Product> FindProduct(std::string_view id) const = 0;
    // ProcessPurchase or OnPurchaseFailed follows.
    virtual void InitiatePurchase(std::string_view productId) = 0;
    // The Google Play store's restore of earlier transactions: the purchases
    // it finds are delivered to ProcessPurchase, then `done` says whether it worked.
    virtual void RestoreTransactions(std::function<void(bool success)> done) = 0;
};

}  // namespace platform
