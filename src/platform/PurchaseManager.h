#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "platform/PlatformServices.h"
#include "platform/PurchaseEvent.h"

class ResourceItem;

// Real-money purchases through the platform's store: it registers the store
// products the item definitions name, gives the shop the store's price texts,
// starts a purchase the player confirmed and reports the outcome as
// PURCHASE_COMPLETED (with the receipt) or PURCHASE_CANCELLED.
//
// Paid goods are never lost: a completed purchase stays pending with the
// store until the world server's successful BuyCashItemResult for it. This
// manager, which lives as long as the process, forwards every pending
// purchase (also one the store delivers again from an earlier run) in
// BuyCashItem once a player is signed in, once per sign-in, and confirms it
// with the store only on the server's success. Its scene object,
// "[PurchaseManager]", is made on first use and kept across scene loads.
// Main thread only.
class PurchaseManager : public engine::Component, private StoreService::Listener {
public:
    // The last completed purchase, until the world server has confirmed it.
    static inline std::optional<PurchaseEventArgs> lastArgs;
    // The item definition id of the last purchase the player asked for; 0 before the first.
    static inline int lastPurchaseItemID = 0;

    // The instance, made with its scene object when there is none.
    static PurchaseManager& Get();

    // Registers the store products of the loaded item definitions (a real
    // price and a store id; each store id once) and starts the store; runs
    // once for the instance, whatever `forced` says.
    static void Init(bool forced);

    // The store's product of the item; none before the store initialised or
    // when it has none.
    static std::optional<StoreService::Product> GetProduct(const ResourceItem* resItem);
    // Whether the store has the item's product ready for sale.
    static bool IsAvailable(const ResourceItem& resItem);
    // The store's localised price; without one "" for a negative real price,
    // else "￦" and the real price × 100 with thousands separators.
    static std::string GetProductPrice(const ResourceItem& resItem);
    // Remembers the item as the one asked for and starts its purchase when
    // the store is ready and sells it; the outcome arrives later as an event.
    static void RequestPurchase(const ResourceItem& resItem);

    // Purchases waiting for the world server's confirmation.
    std::size_t PendingCount() const { return pending_.size(); }

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Pending {
        PurchaseEventArgs args;
        int itemID = 0;
        bool withLoading = false;
        bool inFlight = false;
        // The sign-in it was last forwarded in.
        const void* forwardedIn = nullptr;
    };

    void OnInitialized() override;
    void OnInitializeFailed(const std::string& reason) override;
    void ProcessPurchase(const PurchaseEventArgs& args) override;
    void OnPurchaseFailed(const std::string& productID, const std::string& reason) override;

    void Start();
    static int ItemIDOf(const std::string& productID);
    void ForwardPending();
    void HandleAnswer(const std::string& transactionID, std::optional<int> status);

    bool _inited = false;
    bool initialized_ = false;
    std::set<std::string> _addedItems;
    std::vector<Pending> pending_;
    // The product ids the player asked for in this run and has not had an answer for.
    std::vector<std::string> requested_;
};
