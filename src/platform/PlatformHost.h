#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class EventPublisher;

// What the platform services ask of the application hub. The hub sits above
// them (it owns the signed-in player and the world connection), so they reach
// it only through this interface, which the hub installs as soon as it
// exists. With no host installed, as in the services' own tests of other
// parts, events go nowhere, alerts close at once and nothing is forwarded.
//
// Main thread only.
class PlatformHost {
public:
    struct SignedInPlayer {
        // Changes with every sign-in, so a service can tell a new sign-in
        // from the same one; only ever compared.
        const void* session = nullptr;
        std::int64_t id = 0;
        int level = 0;
    };
    // The world server's answer to a forwarded purchase: its status, or none
    // when no answer came (time-out, no connection).
    using PurchaseAnswer = std::function<void(std::optional<int> status)>;

    // The installed host, or null.
    static PlatformHost* Get();
    // Null uninstalls it.
    static void Set(PlatformHost* host);

    // The hub's own publisher, on which the store's events are raised.
    virtual EventPublisher& Events() = 0;

    // The signed-in player; none while no one is signed in.
    virtual std::optional<SignedInPlayer> Player() = 0;

    // Remembers the device's push token and reports it while signed in.
    virtual void HandlePushToken(const std::string& pushToken) = 0;

    // An OK alert with the text; `closed` runs when the player closes it.
    virtual void ShowAlert(const std::string& text, std::function<void()> closed) = 0;
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;

    // Sends BuyCashItem {itemID, receipt} to the world server and answers
    // with its BuyCashItemResult's status.
    virtual void ForwardPurchase(int itemID, const std::string& receipt, bool withLoading, PurchaseAnswer answered) = 0;

protected:
    ~PlatformHost() = default;
};
