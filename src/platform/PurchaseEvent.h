#pragma once

#include <string>

// What the store reports of a completed purchase: the product with its
// store id, its metadata and the receipt the world server checks. The
// receipt is the store's text, passed on unchanged and never logged.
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
        bool subscription = false;
        // The store's id of this one purchase, by which it is confirmed.
        std::string transactionID = {};
    };
    Product purchasedProduct;
};
