#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"

// What the store reports of a completed purchase: the product with its
// store id, its metadata and the receipt the world server checks.
struct PurchaseEventArgs {
    struct Metadata {
        std::string isoCurrencyCode;
        double localizedPrice = 0;
        std::string localizedPriceString;
    };
    struct Product {
        std::string storeSpecificId;
        Metadata metadata;
        std::string receipt;
    };
    Product purchasedProduct;
};

// Real-money purchases through the platform's store. Main thread only.
class PurchaseManager : public engine::Component {
public:
    // The last completed purchase, until the world server has confirmed it.
    static inline std::optional<PurchaseEventArgs> lastArgs;
    // The item definition id of the last purchase the player asked for; 0 before the first.
    static inline int lastPurchaseItemID = 0;
};
