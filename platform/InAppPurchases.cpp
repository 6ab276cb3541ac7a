/*
 * Spells purchase failure reasons as text identical to their enumerators, and defines the virtual
 * destructors of the two purchase interfaces.
 */
#include "platform/InAppPurchases.h"

namespace platform {

StoreListener::~StoreListener() = default;
InAppPurchases::~InAppPurchases() = default;

// The views point at string literals, so they stay valid for the whole run.
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    // A number outside the enumeration, such as a cast 99, matches no case and reads the same as
    // Unknown.
    return "Unknown";
}

}  // namespace platform
