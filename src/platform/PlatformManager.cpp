/*
 * Routes the game's requests to the installed platform services, the analytics back end and the
 * hub. Most calls fetch the service or host at the moment of use, so a replaced service set or an
 * absent host is noticed by the next call. Init ties the push and offerwall callbacks to the
 * current service set, and many entry points call it first so that the order in which the game
 * uses them does not matter. Answers that arrive later, such as offerwall content or a picked
 * picture, come back through the single manager instance.
 */
#include "platform/PlatformManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/core/UtilityNumber.h"
#include "data/InterfaceLanguage.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "platform/AnalyticsEvents.h"
#include "platform/DeviceLocale.h"
#include "platform/LinuxServices.h"
#include "platform/PlatformHost.h"
#include "platform/PlatformServices.h"
#include "platform/RecordingAnalytics.h"

namespace {

constexpr std::string_view kRewardedVideoPlacement = "rewardedVideo";
constexpr std::string_view kOfferwallPlacement = "offerwall";

engine::Handle<PlatformManager> singleton;
// The set of services Init set up; 0 before the first.
std::uint64_t initializedServices = 0;

// A function-local static is built on first use, so analytics work even when called during the
// start-up of other globals. The pointer is never null, because SetAnalytics replaces null with a
// recorder.
std::unique_ptr<AnalyticsService>& InstalledAnalytics() {
    static std::unique_ptr<AnalyticsService> analytics = std::make_unique<RecordingAnalytics>();
    return analytics;
}

// The integer test must come first: "12" would also read as a double, and large ids would lose
// digits above 2^53. "1.5" goes as a double, while text that parses to infinity or NaN stays text.
AnalyticsService::Parameter Typed(const std::string& name, const std::string& value) {
    if (const std::optional<std::int64_t> integer = Utility::ParseInt64(value)) return {name, *integer};
    if (const std::optional<double> number = Utility::ParseDouble(value); number && std::isfinite(*number)) {
        return {name, *number};
    }
    return {name, value};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool HasBlankOrControl(std::string_view text) {
    // The unsigned parameter matters: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and count as control characters.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

// Form encoding with blanks as "%20": every byte but letters, digits and "-_." escaped.
std::string Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Works byte by byte, so a blank becomes "%20" and a two-byte UTF-8 "é" becomes "%C3%A9". The
    // unsigned type keeps the table index below within 0 to 15.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        }
    }
    return escaped;
}

// One "@" between a non-empty local part and domain, and nothing that would
// end the address or start the query of the mail URL.
bool IsMailAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    if (HasBlankOrControl(address)) return false;
    // "%" is barred too, since an escape such as "%3F" would bring a barred character back in; ","
    // is barred because it separates several recipients in a mail URL.
    return address.find_first_of("?&#/:%\\\"<>,;") == std::string_view::npos;
}

}  // namespace

PlatformManager& PlatformManager::Get() {
    if (PlatformManager* existing = singleton.Get()) return *existing;
    engine::SceneObject& object = engine::SceneObject::Create("[PlatformManager]");
    // The singleton is not yet set while AddComponent runs, so anything it triggers must keep to
    // static methods or its own object; a call to Get() there would make a second manager.
    PlatformManager& created = object.AddComponent<PlatformManager>();
    singleton = created;
    return created;
}

void PlatformManager::OnCreate() {
    Owner().KeepAcrossLoads();
    InterfaceLanguage::Set(GetLanguage());
    // An exception from the advert service is logged and swallowed here, so that push and the
    // offerwall are still set up by Init afterwards.
    try {
        RewardedVideoService& video = *PlatformServices::Get().video;
        if (video.IsSupported()) {
            video.Initialize(kAdvertGameID);
        } else {
            engine::Log::Info("Platform not supported");
        }
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("Advert set-up failed: ") + error.what());
    }
    Init();
}

void PlatformManager::Init() {
    // Handlers added on every call would report each token once per call.
    // A new set of services (a test's) is set up anew.
    const std::uint64_t services = PlatformServices::Generation();
    if (initializedServices == services) return;
    // Recorded before the services are called, so an Init reached from inside one of them returns
    // at once instead of registering the handlers twice.
    initializedServices = services;
    PushService& push = *PlatformServices::Get().push;
    // Both handlers are in place before push.Initialize(), so a token reported during that call is
    // not missed. The host is looked up when the token arrives, which allows it to be installed
    // after Init.
    push.OnRegistered([](const std::string&, const std::string& registrationID) {
        if (PlatformHost* host = PlatformHost::Get()) host->HandlePushToken(registrationID);
        PlatformServices::Get().offerwall->SetDeviceToken(registrationID);
    });
    // The game reads nothing of a touched notification yet.
    push.OnNotificationClicked([](const std::string&) {});
    push.Initialize();
    push.SetBadgeNumber(0);
    PlatformServices::Get().offerwall->OnContentReady([](const std::string& placement) {
        // Asks the handle and not Get(), so that a late answer cannot create a new manager.
        if (PlatformManager* manager = singleton.Get()) manager->OnOfferwallContentReady(placement);
    });
}

// --- Adverts and the offerwall ---------------------------------------------

void PlatformManager::ShowVideoAD(VideoADCallback callback) {
    Init();
    RewardedVideoService& video = *PlatformServices::Get().video;
    // The callback is moved into only one of the two lambdas: this branch returns, so the one
    // below still finds it intact.
    if (video.IsReady(kRewardedVideoPlacement)) {
        video.Show(kRewardedVideoPlacement, [callback = std::move(callback)](RewardedVideoService::Result result) {
            if (callback) callback(result == RewardedVideoService::Result::Finished);
        });
        return;
    }
    auto closed = [callback = std::move(callback)] {
        if (callback) callback(false);
    };
    PlatformHost* host = PlatformHost::Get();
    // Without a host there is no alert to wait for, so the callback gets false before ShowVideoAD
    // returns.
    if (!host) return closed();
    host->ShowAlert(LocalizerUtility::L("Alert_VideoAD_NotReady"), std::move(closed));
}

// The first call requests content; a later one shows it straight away if it is ready and otherwise
// requests it again. In the requesting cases the offerwall opens from the content-ready handler
// that Init registered.
void PlatformManager::ShowOfferwall() {
    Init();
    OfferwallService& offerwall = *PlatformServices::Get().offerwall;
    PlatformHost* host = PlatformHost::Get();
    if (host) {
        // The user is set before any content is requested or shown. With nobody signed in this
        // step is skipped, but the offerwall is still opened.
        if (const std::optional<PlatformHost::SignedInPlayer> player = host->Player()) {
            offerwall.SetUser(std::to_string(player->id), player->level);
        }
        host->ShowLoading();
    }
    if (!offerwallPlacement) {
        offerwallPlacement = std::string(kOfferwallPlacement);
        offerwall.RequestContent(*offerwallPlacement);
    } else if (offerwall.IsContentReady(*offerwallPlacement)) {
        // Goes through the same method as the service's answer, so the loading overlay raised
        // above is taken down here too.
        OnOfferwallContentReady(*offerwallPlacement);
    } else {
        offerwall.RequestContent(*offerwallPlacement);
    }
}

void PlatformManager::OnOfferwallContentReady(const std::string& placement) {
    if (PlatformHost* host = PlatformHost::Get()) host->HideLoading();
    PlatformServices::Get().offerwall->ShowContent(placement);
}

// --- Analytics -----------------------------------------------------------------

AnalyticsService& PlatformManager::Analytics() {
    return *InstalledAnalytics();
}

void PlatformManager::SetAnalytics(std::unique_ptr<AnalyticsService> analytics) {
    // The old back end is destroyed here, so a reference obtained from Analytics() must not be
    // held across this call.
    InstalledAnalytics() = analytics ? std::move(analytics) : std::make_unique<RecordingAnalytics>();
}

void PlatformManager::LogEvent(std::string_view eventCategory, const Parameters& values) {
    std::vector<AnalyticsService::Parameter> parameters;
    parameters.reserve(values.size());
    // Pairs keep their order, and a repeated name is sent as often as it occurs.
    for (const auto& [name, value] : values) parameters.push_back(Typed(name, value));
    Analytics().LogEvent(eventCategory, parameters);
}

void PlatformManager::LogScreen(std::string_view title) {
    Analytics().LogScreen(title, "Scene");
}

void PlatformManager::LogRankLevel(int rankLevel) {
    Analytics().LogEvent(AnalyticsEvents::kLevelUp, {{std::string(AnalyticsEvents::kLevel), std::int64_t{rankLevel}}});
    PlatformServices::Get().offerwall->SetUserLevel(rankLevel);
}

void PlatformManager::LogItem(const ResourceItem& resItem, std::string_view, int count) {
    // The cast comes first, so the multiplication is done in double: a realPrice of 1200 is
    // reported as 120000.
    const double price = static_cast<double>(resItem.realPrice) * 100;
    Analytics().TrackPurchase(resItem.androidID.value_or(""), "KRW", price);
    const std::string name = "item_" + std::to_string(resItem.id);
    // The name and sku both come from the id, "item_7" for id 7; the name argument is ignored.
    // Each call gets a fresh transaction id, so logging one purchase twice counts as two. The
    // price is not multiplied by count, which goes out separately as the quantity.
    Analytics().TrackItem({NewUuid(), name, name, "buy_ruby", price, count, "KRW"});
}

// --- The device -------------------------------------------------------------------

std::string PlatformManager::GetLanguage() {
    // A change of the locale variables after the first call is not seen here, whereas GetCountry
    // reads them every time.
    static const std::string language = DeviceLocale::LanguageName(DeviceLocale::Current());
    return language;
}

bool PlatformManager::isChinese() {
    const std::string language = GetLanguage();
    return language == "Chinese" || language == "ChineseSimplified" || language == "ChineseTraditional";
}

std::string PlatformManager::GetCountry() {
    return DeviceLocale::CountryCode(DeviceLocale::Current());
}

std::string PlatformManager::GetDeviceID() {
    Init();
    return PlatformServices::Get().device->UniqueID();
}

std::string PlatformManager::GetDeviceModel() { return PlatformServices::Get().device->Model(); }

std::string PlatformManager::GetOperatingSystem() { return PlatformServices::Get().device->OperatingSystem(); }

// --- Links, mail, pictures, leaving -------------------------------------------------

std::string PlatformManager::GetMarketURL() {
    return LocalizerUtility::L("MarketURL_Android");
}

bool PlatformManager::IsOpenableURL(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || HasBlankOrControl(url)) return false;
    // The scheme is compared in lower case, so "MARKET:" passes as well. Something must follow the
    // colon, but unlike a web URL it need not start with "//".
    if (Lower(url.substr(0, colon)) == "market") return colon + 1 < url.size();
    return IsWebURL(url);
}

bool PlatformManager::IsWebURL(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || HasBlankOrControl(url)) return false;
    const std::string scheme = Lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme != "http" && scheme != "https") return false;
    // A host after "//", not only the scheme.
    return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
}

bool PlatformManager::OpenURL(const std::string& url) {
    if (!IsOpenableURL(url)) {
        // The query may carry what the log must not (a mail body holds the device id).
        const std::string_view shown = std::string_view(url).substr(0, url.find_first_of("?#"));
        engine::Log::Warning("OpenURL: refused a URL that is not http, https or market: \"" + std::string(shown) + "\"");
        return false;
    }
    return PlatformServices::Get().urlOpener->Open(url);
}

bool PlatformManager::OpenMail(std::string_view address, std::string_view subject, std::string_view body) {
    if (!IsMailAddress(address)) {
        engine::Log::Warning("OpenMail: refused the address \"" + std::string(address) + "\"");
        return false;
    }
    // Calls the opener directly, because OpenURL would refuse the mailto scheme; the address check
    // above and the escaping stand in for its test. A subject "A & B" becomes "A%20%26%20B", so
    // its "&" cannot start another field.
    return PlatformServices::Get().urlOpener->Open("mailto:" + std::string(address) + "?subject=" + Escape(subject) +
                                                   "&body=" + Escape(body));
}

void PlatformManager::Quit() { PlatformServices::Get().quit(); }

void PlatformManager::PickImage(int, int, OnImagePicked callback) {
    Init();
    // Stored before Pick is called, so that a picker answering at once finds it. There is one slot
    // for the whole process: a second request replaces the callback of a pick still open.
    onImagePicked_ = std::move(callback);
    PlatformServices::Get().imagePicker->Pick([](const std::string& filePath) { Get().NativePickImage(filePath); });
}

void PlatformManager::NativePickImage(const std::string& filePath) {
    engine::Log::Info("PickImage: " + filePath);
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        engine::Log::Warning("PickImage: cannot read " + filePath);
        return;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const engine::TexturePtr picture = PlatformServices::Get().imageDecoder(bytes);
    // Data that does not decode to a picture ends here without a log entry, and the callback is
    // not told.
    if (!picture || picture->IsEmpty()) return;
    // The callback is called but not cleared, which is what lets pictures arriving later reach it
    // too.
    if (onImagePicked_) onImagePicked_(engine::Sprite(picture));
}

void PlatformManager::NativeHandlePushToken(const std::string& pushToken) {
    // Informs the host only; the offerwall gets its token from the handler in Init. With no host
    // the token is dropped.
    if (PlatformHost* host = PlatformHost::Get()) host->HandlePushToken(pushToken);
}

// --- Kept for their callers ---------------------------------------------------------

void PlatformManager::ShowAD(bool value) {
    Init();
    adVisible = value;
}

void PlatformManager::ShowHalfAD(bool value) {
    Init();
    engine::Log::Info(std::string("ShowHalfAD=") + (value ? "True" : "False"));
}

// Nothing is shown, yet the call still counts as a first use and sets up the services if that has
// not happened.
void PlatformManager::ShowFullAD() { Init(); }

void PlatformManager::ConfirmLastTransaction() { Init(); }

void PlatformManager::ShowPromotion(std::string_view) {
    Init();
    // There is no promotion to show; the player is read as the device side did.
    if (PlatformHost* host = PlatformHost::Get()) host->Player();
}

void PlatformManager::PostKakaoStory(std::string_view, std::string_view, std::string_view) { Init(); }
