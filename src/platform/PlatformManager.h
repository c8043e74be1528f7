#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/widgets/Sprite.h"
#include "platform/AnalyticsService.h"

class ResourceItem;

// The one place where the game reaches the device and the outside services
// other than the store: rewarded videos, the offerwall, analytics, push, the
// device's language, country and id, the store page, URLs, mail, pictures and
// leaving the game. The services themselves are the installed
// PlatformServices; the hub is reached through PlatformHost. Its scene
// object, "[PlatformManager]", is made on first use and kept across scene
// loads, so routines started on it (the web requests) outlive the scene that
// started them. Main thread only.
class PlatformManager : public engine::Component {
public:
    // Name-value pairs as the callers have them; values are typed on the way out.
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    using VideoADCallback = std::function<void(bool success)>;
    using OnImagePicked = std::function<void(const engine::Sprite& picture)>;

    // The advert service's game id, a setting of the build.
    static constexpr std::string_view kAdvertGameID = "3071594";

    // The instance, made with its scene object when there is none.
    static PlatformManager& Get();

    // The back end of analytics and purchase tracking; a RecordingAnalytics
    // until one is set. Setting null goes back to a fresh recording one.
    static AnalyticsService& Analytics();
    static void SetAnalytics(std::unique_ptr<AnalyticsService> analytics);

    // Sets up push notifications (the registration id goes to the hub's
    // HandlePushToken and to the offerwall as its device token) and the
    // offerwall's content-ready answer. Runs once for each installed set of
    // services, however often it is called.
    static void Init();

    // --- Adverts and the offerwall ------------------------------------------
    // Plays a rewarded video: true only when it was watched to the end. With
    // none ready, the OK alert "Alert_VideoAD_NotReady", then false once it
    // is closed.
    static void ShowVideoAD(VideoADCallback callback);
    // Opens the offerwall for the signed-in player, behind the loading
    // overlay until its content is ready.
    void ShowOfferwall();
    void OnOfferwallContentReady(const std::string& placement);

    // --- Analytics -----------------------------------------------------------
    // One analytics event. A value that reads as a whole 64-bit number goes
    // as an integer, else one that reads as a decimal number as a
    // floating-point value, else as the text itself; no pairs, no parameters.
    void LogEvent(std::string_view eventCategory, const Parameters& values = {});
    // The current screen, of screen class "Scene".
    void LogScreen(std::string_view title);
    // The standard level-up event ("level_up" with "level"); the offerwall
    // learns the level too.
    void LogRankLevel(int rankLevel);
    // Purchase tracking of one store item (its price × 100 won).
    void LogItem(const ResourceItem& resItem, std::string_view name, int count);

    // --- The device ------------------------------------------------------------
    // The English name of the device's language ("Korean"), worked out on the
    // first call and kept for the rest of the process; never empty.
    static std::string GetLanguage();
    static bool isChinese();
    // The country code of the device's locale; empty when it names none.
    static std::string GetCountry();
    // The device's unique identifier, the same on every run; never logged.
    static std::string GetDeviceID();
    static std::string GetDeviceModel();
    static std::string GetOperatingSystem();

    // --- Links, mail, pictures, leaving ------------------------------------------
    // The store page: the localised text "MarketURL_Android".
    static std::string GetMarketURL();
    // Whether OpenURL would open the URL: http, https or the store's market
    // scheme, with no blanks or control characters in it.
    static bool IsOpenableURL(std::string_view url);
    // An http or https URL with a host: what a page link may be.
    static bool IsWebURL(std::string_view url);
    // Hands the URL to the device; anything IsOpenableURL refuses is logged
    // (without its query) and refused. False when nothing was opened.
    static bool OpenURL(const std::string& url);
    // A new mail to `address` in the device's mail program, the subject and
    // body form-encoded with blanks as "%20". False, logged, for an address
    // that is no plain mail address.
    static bool OpenMail(std::string_view address, std::string_view subject, std::string_view body);
    // Leaves the frame loop, which ends the game.
    static void Quit();

    // Asks the device for a picture; the callback gets it (and every later
    // one) through NativePickImage. The size is not used.
    static void PickImage(int width, int height, OnImagePicked callback);

    // --- Entries the device side calls by name ----------------------------------
    void NativePickImage(const std::string& filePath);
    void NativeHandlePushToken(const std::string& pushToken);
    void NativeHandleInvitedRoom(const std::string&) {}

    // --- Kept for their callers; they show nothing on this platform --------------
    static void ShowAD(bool value);
    static void ShowHalfAD(bool value);
    static void ShowFullAD();
    static void ConfirmLastTransaction();
    static void ShowPromotion(std::string_view key);
    static void PostKakaoStory(std::string_view title, std::string_view text, std::string_view url);
    void RequestPurchase(const ResourceItem&) {}

    // The last value given to ShowAD; nothing else reads it.
    static inline bool adVisible = false;

protected:
    void OnCreate() override;

private:
    std::optional<std::string> offerwallPlacement;
    static inline OnImagePicked onImagePicked_;
};
