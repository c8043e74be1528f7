#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/PlatformServices.h"

// Fakes of the outside services, each answering as its script says: what
// development runs use (the script read from a JSON file) and what tests
// drive (they keep the fake and change its script between calls). Answers
// arrive on a later frame through the main-thread queue, as a real service's
// do, and never after the fake is gone. A default script answers as a
// device without the service would: nothing ready, nothing signed in, the
// store unavailable.
namespace scripted {

struct VideoScript {
    bool supported = true;
    bool ready = false;
    RewardedVideoService::Result result = RewardedVideoService::Result::Finished;
};

struct OfferwallScript {
    // Content is ready once requested, or already before.
    bool contentReady = false;
    bool answersRequests = true;
};

struct StoreScript {
    enum class Outcome { Succeed, Cancel, NoAnswer };
    struct Product {
        std::string id;
        bool available = true;
        std::string priceText;  // the localised price; empty for a product without metadata
        std::string currency = "KRW";
        double price = 0;
    };
    bool initFails = true;
    std::string initFailureReason = "PurchasingUnavailable";
    std::vector<Product> products;
    Outcome purchase = Outcome::Succeed;
    std::string cancelReason = "UserCancelled";
    // The receipt of every purchase the fake completes.
    std::string receipt = "scripted-receipt";
    // Purchases completed in an earlier run and not yet confirmed, by product id.
    std::vector<std::string> pending;
};

struct SignInScript {
    enum class Answer { Success, Failure, NoAnswer };
    bool signedIn = false;
    Answer answer = Answer::Failure;
    std::string error;
    std::string userID = "scripted-user";
    std::string userName = "Scripted";
    bool signOutFails = false;
};

struct ReviewScript {
    std::string requestError = "ReviewUnavailable";
    std::string launchError;
};

struct PushScript {
    // The registration id the device gets; empty: none ever comes.
    std::string token;
    std::string provider = "scripted";
};

struct Script {
    VideoScript video;
    OfferwallScript offerwall;
    StoreScript store;
    SignInScript googlePlay, facebook, gameCenter, apple;
    ReviewScript review;
    PushScript push;
    // The picture the picker answers with; empty: the picker answers nothing.
    std::string pickedImage;
    // Where the recording analytics writes its lines; empty: nowhere.
    std::string analyticsLines;
    // "android" or "ios" in the JSON; neither when left out.
    PhoneOS os = PhoneOS::Neither;
};

// A script from JSON; members the JSON leaves out keep their defaults.
// Throws std::invalid_argument naming the member that does not read.
Script ReadScript(const nlohmann::json& json);
// The script of a file; none, with the reason logged, when it is missing or does not read.
std::optional<Script> LoadScript(const std::filesystem::path& file);

// Keeps a fake's answers from outliving it.
class Answers {
public:
    Answers() : alive_(std::make_shared<bool>(true)) {}
    void Later(std::function<void()> answer) const;

private:
    std::shared_ptr<bool> alive_;
};

class Video final : public RewardedVideoService {
public:
    explicit Video(VideoScript script = {}) : script(script) {}
    bool IsSupported() const override { return script.supported; }
    void Initialize(std::string_view gameID) override { initializedWith = std::string(gameID); }
    bool IsReady(std::string_view) const override { return script.ready; }
    void Show(std::string_view placement, std::function<void(Result)> finished) override;

    VideoScript script;
    std::string initializedWith;
    std::vector<std::string> shown;

private:
    Answers answers_;
};

class Offerwall final : public OfferwallService {
public:
    explicit Offerwall(OfferwallScript script = {}) : script(script) {}
    void SetUser(std::string_view id, int level) override;
    void SetUserLevel(int level) override { userLevel = level; }
    void SetDeviceToken(std::string_view token) override { deviceToken = std::string(token); }
    void RequestContent(std::string_view placement) override;
    bool IsContentReady(std::string_view placement) const override;
    void ShowContent(std::string_view placement) override { shown.emplace_back(placement); }
    void OnContentReady(std::function<void(const std::string&)> handler) override { contentReady_ = std::move(handler); }

    OfferwallScript script;
    std::string userID;
    int userLevel = 0;
    std::string deviceToken;
    std::vector<std::string> requested;
    std::vector<std::string> shown;

private:
    std::vector<std::string> ready_;
    std::function<void(const std::string&)> contentReady_;
    Answers answers_;
};

class Push final : public PushService {
public:
    explicit Push(PushScript script = {}) : script(std::move(script)) {}
    void OnRegistered(std::function<void(const std::string&, const std::string&)> handler) override;
    void OnNotificationClicked(std::function<void(const std::string&)> handler) override;
    void Initialize() override;
    void SetBadgeNumber(int number) override { badgeNumber = number; }

    // A notification the player touched, for the click handlers.
    void Click(const std::string& userData);

    PushScript script;
    int initializeCalls = 0;
    int badgeNumber = -1;
    std::size_t registrationHandlers() const { return registered_.size(); }

private:
    std::vector<std::function<void(const std::string&, const std::string&)>> registered_;
    std::vector<std::function<void(const std::string&)>> clicked_;
    Answers answers_;
};

class Review final : public ReviewService {
public:
    explicit Review(ReviewScript script = {}) : script(std::move(script)) {}
    void RequestReviewFlow(std::function<void(const std::string&)> answered) override;
    void LaunchReviewFlow(std::function<void(const std::string&)> answered) override;

    ReviewScript script;

private:
    Answers answers_;
};

class Social final : public SignInService {
public:
    explicit Social(SignInScript script = {}) : script(std::move(script)) {}
    bool IsSignedIn() const override { return script.signedIn; }
    void SignIn(std::function<void(const Answer&)> answered) override;
    std::string UserID() const override { return script.signedIn ? script.userID : std::string(); }
    std::string UserName() const override { return script.signedIn ? script.userName : std::string(); }
    bool SignOut() override;

    SignInScript script;

private:
    Answers answers_;
};

class Store final : public StoreService {
public:
    explicit Store(StoreScript script = {});
    void Initialize(std::vector<ProductDefinition> products, Listener& listener) override;
    void RemoveListener(Listener& listener) override;
    std::optional<Product> FindProduct(std::string_view id) const override;
    void InitiatePurchase(std::string_view productID) override;
    void ConfirmPendingPurchase(std::string_view transactionID) override;

    // Purchases completed and not confirmed yet: what the store delivers again.
    const std::vector<PurchaseEventArgs>& Pending() const { return pending_; }

    StoreScript script;
    std::vector<ProductDefinition> registered;
    std::vector<std::string> confirmed;

private:
    PurchaseEventArgs Completed(const std::string& productID);
    void DeliverPending() const;

    bool initialized_ = false;
    Listener* listener_ = nullptr;
    std::vector<PurchaseEventArgs> pending_;
    int transactions_ = 0;
    Answers answers_;
};

// Every outside service of the set from the script; the device, URL and
// picture pieces are left to the defaults, but for a scripted picture.
PlatformServices MakeServices(const Script& script);

}  // namespace scripted
