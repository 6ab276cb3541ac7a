#pragma once

#include "platform/InAppPurchases.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// A purchase library a test drives: it notes every call, holds the
// catalogue and the products the test gives it, and tells the listener only
// what the test says, when the test says it.
struct ScriptedStore : platform::InAppPurchases {
    std::vector<platform::ProductDefinition> Catalogue() const override { return catalogue; }
    std::string SelectedStore() const override { return selectedStore; }
    void Initialize(platform::StoreListener& l,
                    std::span<const platform::ProductDefinition> given) override {
        calls.push_back("Initialize " + std::to_string(given.size()));
        listener = &l;
        initialized.assign(given.begin(), given.end());
    }
    void Detach(platform::StoreListener& l) override {
        calls.push_back("Detach");
        if (listener == &l) listener = nullptr;
    }
    std::vector<platform::Product> Products() const override {
        return ready ? products : std::vector<platform::Product>{};
    }
    std::optional<platform::Product> FindProduct(std::string_view id) const override {
        for (const auto& product : Products())
            if (product.id == id) return product;
        return std::nullopt;
    }
    void InitiatePurchase(std::string_view productId) override {
        calls.push_back("InitiatePurchase " + std::string(productId));
    }
    void RestoreTransactions(std::function<void(bool success)> done) override {
        calls.push_back("RestoreTransactions");
        restoreDone = std::move(done);
    }

    // The library ready: the products become known, then the listener hears.
    void Ready() {
        ready = true;
        listener->OnInitialized();
    }
    // A purchase of a known product delivered, with its transaction id.
    platform::PurchaseProcessingResult Deliver(std::string_view id,
                                               std::string transactionId = "GPA.1") {
        platform::Product product = *FindProduct(id);
        product.transactionId = std::move(transactionId);
        return listener->ProcessPurchase(product);
    }
    void Fail(std::string_view id, platform::PurchaseFailureReason reason) {
        listener->OnPurchaseFailed(*FindProduct(id), reason);
    }
    // Ends the restore the listener asked for.
    void FinishRestore(bool success) { std::exchange(restoreDone, {})(success); }

    int Count(std::string_view call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<platform::ProductDefinition> catalogue;
    std::string selectedStore = "GooglePlay";
    std::vector<platform::Product> products;
    bool ready = false;
    std::vector<std::string> calls;
    platform::StoreListener* listener = nullptr;
    std::vector<platform::ProductDefinition> initialized;
    std::function<void(bool)> restoreDone;
};

}  // namespace testing_support
