#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"
#include "platform/PurchaseEvent.h"

// The outside services the client calls, one small interface each. None of
// the vendor libraries is on this machine: a run installs one set of
// implementations at start-up (scripted fakes in development runs and tests,
// the Linux pieces and "not available" answers otherwise) and every caller
// goes through PlatformServices::Get(). Answers that a real service gives
// later arrive later here too, on the main thread, never from inside the call
// that asked. Main thread only.

// Rewarded-video adverts.
class RewardedVideoService {
public:
    enum class Result { Finished, Skipped, Failed };
    virtual ~RewardedVideoService() = default;
    // False on a platform the advert service does not serve ("Platform not supported").
    virtual bool IsSupported() const = 0;
    virtual void Initialize(std::string_view gameID) = 0;
    virtual bool IsReady(std::string_view placement) const = 0;
    virtual void Show(std::string_view placement, std::function<void(Result)> finished) = 0;
};

// The offerwall: its placements load content and show it when it is ready.
class OfferwallService {
public:
    virtual ~OfferwallService() = default;
    virtual void SetUser(std::string_view userID, int level) = 0;
    virtual void SetUserLevel(int level) = 0;
    // The push registration id, the offerwall's device token.
    virtual void SetDeviceToken(std::string_view token) = 0;
    virtual void RequestContent(std::string_view placement) = 0;
    virtual bool IsContentReady(std::string_view placement) const = 0;
    virtual void ShowContent(std::string_view placement) = 0;
    // One handler, told the placement whose requested content is ready.
    virtual void OnContentReady(std::function<void(const std::string& placement)> handler) = 0;
};

// Push notifications. Handlers are added, never replaced.
class PushService {
public:
    virtual ~PushService() = default;
    virtual void OnRegistered(std::function<void(const std::string& provider, const std::string& registrationID)> handler) = 0;
    virtual void OnNotificationClicked(std::function<void(const std::string& userData)> handler) = 0;
    virtual void Initialize() = 0;
    virtual void SetBadgeNumber(int number) = 0;
};

// The store's in-app review prompt: a request, then a launch; each answers
// with an error text, empty on success.
class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual void RequestReviewFlow(std::function<void(const std::string& error)> answered) = 0;
    virtual void LaunchReviewFlow(std::function<void(const std::string& error)> answered) = 0;
};

// One social sign-in service (Google Play Games, Facebook, Game Center, Sign
// in with Apple). The user id is the service's own and is never logged.
class SignInService {
public:
    struct Answer {
        bool succeeded = false;
        std::string error;  // the service's error text, where it has one
    };
    virtual ~SignInService() = default;
    virtual bool IsSignedIn() const = 0;
    // The answer may never come: the caller keeps its own timer.
    virtual void SignIn(std::function<void(const Answer&)> answered) = 0;
    // Empty until signed in.
    virtual std::string UserID() const = 0;
    virtual std::string UserName() const = 0;
    // False when the service refused; callers swallow that.
    virtual bool SignOut() = 0;
};

// What the device says of itself.
class DeviceService {
public:
    virtual ~DeviceService() = default;
    virtual std::string Model() const = 0;
    virtual std::string OperatingSystem() const = 0;
    // The same on every run on this device; never logged.
    virtual std::string UniqueID() = 0;
};

// Hands a URL to the device (browser, mail program, store). Callers check
// the URL first: the opener takes it as it is.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the device could not start anything for it.
    virtual bool Open(const std::string& url) = 0;
};

// Lets the player pick a picture on the device and answers with its file path.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual void Pick(std::function<void(const std::string& filePath)> picked) = 0;
};

// The platform's store. Products are registered once with Initialize; the
// store answers the listener later. A completed purchase stays pending with
// the store, and is delivered again (also on the next run), until the
// client confirms it.
class StoreService {
public:
    struct ProductDefinition {
        std::string id;
        bool subscription = false;
        friend bool operator==(const ProductDefinition&, const ProductDefinition&) = default;
    };
    struct Product {
        std::string id;
        bool availableToPurchase = false;
        bool hasMetadata = false;
        PurchaseEventArgs::Metadata metadata;
        bool subscription = false;
    };
    class Listener {
    public:
        virtual void OnInitialized() = 0;
        virtual void OnInitializeFailed(const std::string& reason) = 0;
        virtual void ProcessPurchase(const PurchaseEventArgs& args) = 0;
        virtual void OnPurchaseFailed(const std::string& productID, const std::string& reason) = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~StoreService() = default;
    virtual void Initialize(std::vector<ProductDefinition> products, Listener& listener) = 0;
    // The listener goes away: nothing more reaches it.
    virtual void RemoveListener(Listener& listener) = 0;
    // None before the store initialised or for an id it does not sell.
    virtual std::optional<Product> FindProduct(std::string_view id) const = 0;
    virtual void InitiatePurchase(std::string_view productID) = 0;
    // The purchase is finished with: the store stops delivering it.
    virtual void ConfirmPendingPurchase(std::string_view transactionID) = 0;
};

// Turns the bytes of an image file (PNG or JPEG) into pixels; null when they
// are no image it reads.
using ImageDecoder = std::function<engine::TexturePtr(std::span<const std::uint8_t> bytes)>;

// The phone system the game believes it runs on: the sign-in buttons of a
// system's own service show only there. Neither on this machine.
enum class PhoneOS { Neither, Android, IOS };

// The installed set. Every member is present once a set is installed (the
// defaults fill what a set leaves out).
struct PlatformServices {
    std::unique_ptr<StoreService> store;
    std::unique_ptr<RewardedVideoService> video;
    std::unique_ptr<OfferwallService> offerwall;
    std::unique_ptr<PushService> push;
    std::unique_ptr<ReviewService> review;
    std::unique_ptr<SignInService> googlePlay;
    std::unique_ptr<SignInService> facebook;
    std::unique_ptr<SignInService> gameCenter;
    std::unique_ptr<SignInService> apple;
    std::unique_ptr<DeviceService> device;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<ImagePicker> imagePicker;
    ImageDecoder imageDecoder;
    // Leaves the frame loop, which ends the program.
    std::function<void()> quit;
    PhoneOS os = PhoneOS::Neither;

    // The installed set; the defaults of this machine until one is installed.
    static PlatformServices& Get();
    // Installs `services`, filling every member it leaves empty with this
    // machine's default.
    static void Install(PlatformServices services);
    // Goes back to the defaults.
    static void Reset();
    // Counts the sets installed, so a caller can tell that the set it set up changed.
    static std::uint64_t Generation();
};
