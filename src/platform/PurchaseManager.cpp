/*
 * Carries a store purchase from the player's request to the server's answer. Start registers the
 * products, RequestPurchase notes the product id and calls the store, and ProcessPurchase turns
 * the store's delivery into a pending entry. ForwardPending sends entries to the host, at once or
 * from a later OnUpdate, and HandleAnswer removes an entry and confirms it with the store only on
 * success. Entries are recognised by transaction id throughout, because their places in the vector
 * change.
 */
#include "platform/PurchaseManager.h"

#include <algorithm>

#include "app/core/EventPublisher.h"
#include "app/core/GameEventType.h"
#include "app/core/UtilityFormat.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "platform/PlatformHost.h"

namespace {

engine::Handle<PurchaseManager> singleton;

// Looked up afresh for each use, since installing another set of services destroys the store of
// the earlier one.
StoreService& Store() { return *PlatformServices::Get().store; }

void Raise(GameEventType type, std::any first = {}, std::any second = {}) {
    if (PlatformHost* host = PlatformHost::Get()) host->Events().DispatchEvent(type, std::move(first), std::move(second));
}

// An item without a store id gives "", which Start leaves out of registration.
std::string AndroidID(const ResourceItem& item) { return item.androidID.value_or(""); }

}  // namespace

PurchaseManager& PurchaseManager::Get() {
    if (PurchaseManager* existing = singleton.Get()) return *existing;
    engine::SceneObject& object = engine::SceneObject::Create("[PurchaseManager]");
    object.KeepAcrossLoads();
    PurchaseManager& created = object.AddComponent<PurchaseManager>();
    singleton = created;
    return created;
}

void PurchaseManager::Init(bool) { Get().Start(); }

void PurchaseManager::Start() {
    // No second attempt, also after a failed one: the store keeps what it
    // holds for the next run.
    if (_inited) return;
    _inited = true;
    std::vector<StoreService::ProductDefinition> products;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.realPrice <= 0) continue;
        const std::string id = AndroidID(item);
        // insert reports false for an id already in the set. When two items share a store id, the
        // first one in the list registers it and decides its subscription flag.
        if (id.empty() || !_addedItems.insert(id).second) continue;
        products.push_back({id, item.ContainsTag(Tag::SUBSCRIPTION)});
    }
    try {
        Store().Initialize(std::move(products), *this);
    } catch (const std::exception& error) {
        // A throwing store does not stop the program: initialized_ stays false, so GetProduct
        // finds nothing and prices come from the item definitions.
        engine::Log::Warning(std::string("Store initialisation failed: ") + error.what());
    }
}

void PurchaseManager::OnDestroy() {
    // The store was given this object by reference in Start, so it has to let go before the object
    // is gone.
    Store().RemoveListener(*this);
}

// --- Store answers -------------------------------------------------------------

void PurchaseManager::OnInitialized() {
    engine::Log::Info("OnInitialized: PASS");
    initialized_ = true;
    for (const std::string& id : _addedItems) {
        const std::optional<StoreService::Product> product = Store().FindProduct(id);
        if (product && product->subscription) engine::Log::Info("Subscription product: " + product->id);
    }
}

void PurchaseManager::OnInitializeFailed(const std::string& reason) {
    engine::Log::Warning("OnInitializeFailed InitializationFailureReason:" + reason);
}

// Records a delivery once, then announces it and tries to forward it. The event goes out before
// the server has answered, so PURCHASE_COMPLETED means that the store has finished, not that the
// goods are granted.
void PurchaseManager::ProcessPurchase(const PurchaseEventArgs& args) {
    const PurchaseEventArgs::Product& product = args.purchasedProduct;
    const bool known = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& pending) {
        return pending.args.purchasedProduct.transactionID == product.transactionID;
    });
    if (known) return;  // delivered again while it waits for the server
    const auto asked = std::find(requested_.begin(), requested_.end(), product.storeSpecificId);
    const bool askedNow = asked != requested_.end();
    // Removes one request only, so two requests for the same product match two deliveries. A
    // delivery without a request, such as one left from an earlier run, is forwarded with
    // withLoading false.
    if (askedNow) requested_.erase(asked);
    pending_.push_back({args, ItemIDOf(product.storeSpecificId), askedNow, false, nullptr});
    lastArgs = args;
    Raise(GameEventType::PURCHASE_COMPLETED, args, product.receipt);
    ForwardPending();
}

void PurchaseManager::OnPurchaseFailed(const std::string& productID, const std::string& reason) {
    // The request is dropped so that a later delivery of this product is not taken for the one
    // that failed. The cancel event is raised even when no request matches.
    if (const auto asked = std::find(requested_.begin(), requested_.end(), productID); asked != requested_.end()) {
        requested_.erase(asked);
    }
    Raise(GameEventType::PURCHASE_CANCELLED);
    engine::Log::Info("OnPurchaseFailed: FAIL. Product: '" + productID + "', PurchaseFailureReason: " + reason);
}

// The item the server grants: the one asked for when it is this product,
// else the first definition that sells it (two may share a store id).
int PurchaseManager::ItemIDOf(const std::string& productID) {
    const ResourceManager& resources = ResourceManager::Get();
    // Suppose items 11 and 12 share a store id and 11 comes first. If the player last asked for
    // 12, the answer is 12; if the last request was for another product, the loop below gives 11.
    if (const ResourceItem* asked = resources.GetItemByID(lastPurchaseItemID); asked && AndroidID(*asked) == productID) {
        return asked->id;
    }
    for (const ResourceItem& item : resources.items) {
        if (AndroidID(item) == productID) return item.id;
    }
    engine::Log::Warning("Store purchase of a product no item definition sells: " + productID);
    return 0;
}

// --- Forwarding to the world server ------------------------------------------------

void PurchaseManager::OnUpdate() {
    // Catches purchases delivered before a player was signed in, and failed ones once the session
    // changes. An entry already tried in this session still passes this test, but ForwardPending
    // skips it.
    if (std::any_of(pending_.begin(), pending_.end(), [](const Pending& pending) { return !pending.inFlight; })) {
        ForwardPending();
    }
}

void PurchaseManager::ForwardPending() {
    PlatformHost* host = PlatformHost::Get();
    if (!host) return;
    const std::optional<PlatformHost::SignedInPlayer> player = host->Player();
    // Without a session nothing is marked, so the entries stay as they are for a later try.
    if (!player || !player->session) return;
    // The answer may come after this object is destroyed. The callback therefore holds a handle,
    // which it checks, and its own copy of the transaction id instead of a reference into
    // pending_.
    const engine::Handle<PurchaseManager> self(*this);
    for (Pending& pending : pending_) {
        // The session pointer serves only as a mark to compare. A new entry holds null, which
        // never equals the session checked above, so it is sent; an entry still in flight is not
        // sent twice, even under a new session.
        if (pending.inFlight || pending.forwardedIn == player->session) continue;
        pending.inFlight = true;
        pending.forwardedIn = player->session;
        const PurchaseEventArgs::Product& product = pending.args.purchasedProduct;
        host->ForwardPurchase(pending.itemID, product.receipt, pending.withLoading,
                              [self, transaction = product.transactionID](std::optional<int> status) {
                                  if (PurchaseManager* manager = self.Get()) manager->HandleAnswer(transaction, status);
                              });
    }
}

void PurchaseManager::HandleAnswer(const std::string& transactionID, std::optional<int> status) {
    const auto answered = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& pending) {
        return pending.args.purchasedProduct.transactionID == transactionID;
    });
    if (answered == pending_.end()) return;
    // Only the in-flight mark is cleared. forwardedIn keeps the session, so after a status of -1
    // the entry waits until the player has a different one.
    answered->inFlight = false;
    const std::string productID = answered->args.purchasedProduct.storeSpecificId;
    // No answer and negative numbers are failures; 0 and above count as success.
    if (!status || *status < 0) {
        // Forwarded again with the next sign-in.
        engine::Log::Warning("Store purchase of " + productID + " is not confirmed by the server (" +
                             (status ? std::to_string(*status) : std::string("no answer")) + "); it stays pending");
        return;
    }
    pending_.erase(answered);
    // Confirming ends the store's deliveries, so it must not happen on the failure path above. The
    // id is still valid here because it does not live in the erased entry.
    Store().ConfirmPendingPurchase(transactionID);
}

// --- The shop's calls ---------------------------------------------------------------

std::optional<StoreService::Product> PurchaseManager::GetProduct(const ResourceItem* resItem) {
    if (!resItem) return std::nullopt;
    // Uses the handle directly instead of Get, so that asking for a product or a price does not
    // create the manager.
    const PurchaseManager* manager = singleton.Get();
    if (!manager || !manager->initialized_) return std::nullopt;
    std::optional<StoreService::Product> product = Store().FindProduct(AndroidID(*resItem));
    if (!product) engine::Log::Warning("The store has no product for item " + std::to_string(resItem->id));
    return product;
}

bool PurchaseManager::IsAvailable(const ResourceItem& resItem) {
    const std::optional<StoreService::Product> product = GetProduct(&resItem);
    return product && product->availableToPurchase;
}

std::string PurchaseManager::GetProductPrice(const ResourceItem& resItem) {
    if (const std::optional<StoreService::Product> product = GetProduct(&resItem); product && product->hasMetadata) {
        return product->metadata.localizedPriceString;
    }
    if (resItem.realPrice < 0) return "";
    // Widened before multiplying: a real price of 30,000,000 gives 3,000,000,000, more than a
    // 32-bit int holds. A price of 12 is formatted from 1200.
    return "￦" + Utility::ToMoneyNum(std::int64_t{resItem.realPrice} * 100);
}

void PurchaseManager::RequestPurchase(const ResourceItem& resItem) {
    // Set even when no purchase starts below; ItemIDOf reads it to choose between items that share
    // a store id.
    lastPurchaseItemID = resItem.id;
    PurchaseManager* manager = singleton.Get();
    if (!manager || !manager->initialized_) return;
    const std::optional<StoreService::Product> product = Store().FindProduct(AndroidID(resItem));
    if (!product || !product->availableToPurchase) {
        engine::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    engine::Log::Info("Purchasing product asychronously: '" + product->id + "'");
    // Noted before the store is called, so that its answer finds the request. ProcessPurchase and
    // OnPurchaseFailed compare this text with the product id the store reports.
    manager->requested_.push_back(product->id);
    Store().InitiatePurchase(product->id);
}
