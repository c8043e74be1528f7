/*
 * Turns a JSON script into settings for a set of fake services and runs those fakes. LoadScript
 * parses a file and hands the tree to ReadScript, which fills a Script section by section;
 * MakeServices then gives each fake a copy of its own part. Calls that expect an answer post it
 * through Answers::Later, so it reaches the caller from the main-thread queue and not inside the
 * call itself. The store keeps the most state: a purchase waits in pending_ until
 * ConfirmPendingPurchase removes it, and Initialize must have set a listener before anything can
 * be delivered.
 */
#include "platform/ScriptedServices.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "platform/LinuxServices.h"

namespace scripted {

namespace {

using nlohmann::json;

// Reads `json[key]` into `value` when present; a value of the wrong kind names the member.
template <class T>
void Read(const json& object, std::string_view key, T& value, std::string_view where) {
    // A missing key is no error: value keeps what the caller put there, which is how the defaults
    // of the script structs survive.
    const auto found = object.find(key);
    if (found == object.end()) return;
    try {
        value = found->get<T>();
    } catch (const json::exception&) {
        // The library's exception does not know the section, so it is replaced by one that does: a
        // number under "receipt" gives "store.receipt has the wrong kind of value". A JSON null
        // counts as present and ends here too.
        throw std::invalid_argument(std::string(where) + "." + std::string(key) + " has the wrong kind of value");
    }
}

// Finds a nested object, or an empty one when the key is absent, so that every Read on it falls
// through to the defaults. The empty object is static because the result is a reference that must
// outlive the call.
const json& Section(const json& root, std::string_view key) {
    static const json empty = json::object();
    const auto found = root.find(key);
    if (found == root.end()) return empty;
    if (!found->is_object()) throw std::invalid_argument(std::string(key) + " is not an object");
    return *found;
}

// Maps a text member to an enum value through a table of names. A missing or empty text gives the
// fallback; any other text must match a name exactly, case included, so a misspelt choice throws
// and does not pass as the default.
template <class Enum, std::size_t N>
Enum ReadChoice(const json& object, std::string_view key, Enum fallback,
                const std::pair<std::string_view, Enum> (&choices)[N], std::string_view where) {
    std::string text;
    Read(object, key, text, where);
    if (text.empty()) return fallback;
    for (const auto& [name, choice] : choices) {
        if (name == text) return choice;
    }
    throw std::invalid_argument(std::string(where) + "." + std::string(key) + " is not one of its choices: " + text);
}

VideoScript ReadVideo(const json& section) {
    VideoScript script;
    Read(section, "supported", script.supported, "video");
    Read(section, "ready", script.ready, "video");
    constexpr std::pair<std::string_view, RewardedVideoService::Result> results[]{
        {"finished", RewardedVideoService::Result::Finished},
        {"skipped", RewardedVideoService::Result::Skipped},
        {"failed", RewardedVideoService::Result::Failed},
    };
    script.result = ReadChoice(section, "result", script.result, results, "video");
    return script;
}

StoreScript ReadStore(const json& section) {
    StoreScript script;
    Read(section, "initFails", script.initFails, "store");
    Read(section, "initFailureReason", script.initFailureReason, "store");
    constexpr std::pair<std::string_view, StoreScript::Outcome> outcomes[]{
        {"succeed", StoreScript::Outcome::Succeed},
        {"cancel", StoreScript::Outcome::Cancel},
        {"none", StoreScript::Outcome::NoAnswer},
    };
    script.purchase = ReadChoice(section, "purchase", script.purchase, outcomes, "store");
    Read(section, "cancelReason", script.cancelReason, "store");
    Read(section, "receipt", script.receipt, "store");
    Read(section, "pending", script.pending, "store");
    // The list is walked by hand, not through Read, so that a bad entry is reported under
    // store.products and each entry can leave members out.
    if (const auto products = section.find("products"); products != section.end()) {
        if (!products->is_array()) throw std::invalid_argument("store.products is not a list");
        for (const json& entry : *products) {
            if (!entry.is_object()) throw std::invalid_argument("store.products holds a value that is no product");
            // Made anew for each entry, so what one entry leaves out comes from the struct's
            // defaults and not from the entry before.
            StoreScript::Product product;
            Read(entry, "id", product.id, "store.products");
            Read(entry, "available", product.available, "store.products");
            Read(entry, "priceText", product.priceText, "store.products");
            Read(entry, "currency", product.currency, "store.products");
            Read(entry, "price", product.price, "store.products");
            script.products.push_back(std::move(product));
        }
    }
    return script;
}

// Shared by the four sign-in services; where is the section's name and serves only the error
// messages.
SignInScript ReadSignIn(const json& section, std::string_view where) {
    SignInScript script;
    Read(section, "signedIn", script.signedIn, where);
    constexpr std::pair<std::string_view, SignInScript::Answer> answers[]{
        {"success", SignInScript::Answer::Success},
        {"failure", SignInScript::Answer::Failure},
        {"none", SignInScript::Answer::NoAnswer},
    };
    script.answer = ReadChoice(section, "answer", script.answer, answers, where);
    Read(section, "error", script.error, where);
    Read(section, "userID", script.userID, where);
    Read(section, "userName", script.userName, where);
    Read(section, "signOutFails", script.signOutFails, where);
    return script;
}

}  // namespace

// Stops at the first member that does not read, so a caller gets a whole script or an exception.
// Keys that no reader asks for are ignored.
Script ReadScript(const nlohmann::json& root) {
    if (!root.is_object()) throw std::invalid_argument("the script is not an object");
    Script script;
    script.video = ReadVideo(Section(root, "video"));
    const json& offerwall = Section(root, "offerwall");
    Read(offerwall, "contentReady", script.offerwall.contentReady, "offerwall");
    Read(offerwall, "answersRequests", script.offerwall.answersRequests, "offerwall");
    script.store = ReadStore(Section(root, "store"));
    script.googlePlay = ReadSignIn(Section(root, "googlePlay"), "googlePlay");
    script.facebook = ReadSignIn(Section(root, "facebook"), "facebook");
    script.gameCenter = ReadSignIn(Section(root, "gameCenter"), "gameCenter");
    script.apple = ReadSignIn(Section(root, "apple"), "apple");
    const json& review = Section(root, "review");
    Read(review, "requestError", script.review.requestError, "review");
    Read(review, "launchError", script.review.launchError, "review");
    const json& push = Section(root, "push");
    Read(push, "token", script.push.token, "push");
    Read(push, "provider", script.push.provider, "push");
    // These members sit at the top level of the JSON; "script" is only the prefix their errors
    // carry.
    Read(root, "pickedImage", script.pickedImage, "script");
    Read(root, "analyticsLines", script.analyticsLines, "script");
    constexpr std::pair<std::string_view, PhoneOS> systems[]{
        {"neither", PhoneOS::Neither},
        {"android", PhoneOS::Android},
        {"ios", PhoneOS::IOS},
    };
    script.os = ReadChoice(root, "os", script.os, systems, "script");
    return script;
}

std::optional<Script> LoadScript(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Warning("Platform fakes: cannot read " + file.string());
        return std::nullopt;
    }
    try {
        // Syntax errors from the parser and the std::invalid_argument of ReadScript both derive
        // from std::exception, so the one handler below turns either into an empty result.
        return ReadScript(json::parse(in));
    } catch (const std::exception& error) {
        engine::Log::Error("Platform fakes: " + file.string() + " does not read: " + error.what());
        return std::nullopt;
    }
}

void Answers::Later(std::function<void()> answer) const {
    // The queued task holds only a weak reference. Once the fake and its Answers are destroyed the
    // lock fails and the answer is dropped, which is what lets the answers in this code capture a
    // bare this. A shared reference here would keep the flag alive and defeat the check.
    engine::MainThreadQueue::Get().Post([alive = std::weak_ptr<bool>(alive_), answer = std::move(answer)] {
        if (alive.lock()) answer();
    });
}

// --- Adverts and the offerwall ---------------------------------------------

void Video::Show(std::string_view placement, std::function<void(Result)> finished) {
    shown.emplace_back(placement);
    // Taken at the time of the call, so a script changed before the answer arrives affects only
    // later adverts.
    const Result result = script.result;
    answers_.Later([finished = std::move(finished), result] { finished(result); });
}

void Offerwall::SetUser(std::string_view id, int level) {
    userID = std::string(id);
    userLevel = level;
}

void Offerwall::RequestContent(std::string_view placement) {
    requested.emplace_back(placement);
    // The request is recorded even when the script gives no answer, so requested lists every
    // placement asked for.
    if (!script.answersRequests) return;
    // The placement is copied into a string because the view may no longer be valid when the
    // answer runs.
    answers_.Later([this, name = std::string(placement)] {
        ready_.push_back(name);
        // The handler is looked up at delivery, so one set after the request still hears of it.
        // The placement joins ready_ first, so IsContentReady already holds inside the handler.
        if (contentReady_) contentReady_(name);
    });
}

bool Offerwall::IsContentReady(std::string_view placement) const {
    // A script with contentReady set makes every placement ready; otherwise only those whose
    // request has been answered are, and they stay so after being shown.
    return script.contentReady || std::find(ready_.begin(), ready_.end(), placement) != ready_.end();
}

// --- Push ------------------------------------------------------------------

void Push::OnRegistered(std::function<void(const std::string&, const std::string&)> handler) {
    // Handlers add up and do not replace one another; each one gets the registration.
    registered_.push_back(std::move(handler));
}

void Push::OnNotificationClicked(std::function<void(const std::string&)> handler) {
    clicked_.push_back(std::move(handler));
}

void Push::Initialize() {
    ++initializeCalls;
    // The call is counted before this check, so initializeCalls also covers runs where no token
    // comes.
    if (script.token.empty()) return;
    // Provider and token are fixed now, but the handlers are read when the answer runs, so one
    // added in between is still called.
    answers_.Later([this, provider = script.provider, token = script.token] {
        for (const auto& handler : registered_) handler(provider, token);
    });
}

void Push::Click(const std::string& userData) {
    // Runs the handlers inside this call and not through the queue, so their effects are visible
    // as soon as Click returns.
    for (const auto& handler : clicked_) handler(userData);
}

// --- Review and sign-in ----------------------------------------------------------

void Review::RequestReviewFlow(std::function<void(const std::string&)> answered) {
    // The error text is the whole answer and is copied at the call; changing the script afterwards
    // leaves this answer as it was.
    answers_.Later([answered = std::move(answered), error = script.requestError] { answered(error); });
}

void Review::LaunchReviewFlow(std::function<void(const std::string&)> answered) {
    answers_.Later([answered = std::move(answered), error = script.launchError] { answered(error); });
}

void Social::SignIn(std::function<void(const Answer&)> answered) {
    // Silence is decided at the call, while success or failure is read from the script when the
    // answer runs.
    if (script.answer == SignInScript::Answer::NoAnswer) return;
    answers_.Later([this, answered = std::move(answered)] {
        const bool succeeded = script.answer == SignInScript::Answer::Success;
        // Set before the callback, so IsSignedIn, UserID and UserName already show the new state
        // inside it. A failure leaves an earlier sign-in untouched.
        if (succeeded) script.signedIn = true;
        answered(Answer{succeeded, script.error});
    });
}

bool Social::SignOut() {
    // A scripted failure leaves the user signed in; otherwise the state changes at once, without
    // the queue.
    if (script.signOutFails) return false;
    script.signedIn = false;
    return true;
}

// --- Store -----------------------------------------------------------------------

Store::Store(StoreScript storeScript) : script(std::move(storeScript)) {
    // Completed reads the receipt and products from the script member, since storeScript has been
    // moved from by now.
    for (const std::string& productID : script.pending) pending_.push_back(Completed(productID));
}

// Builds the record of a finished purchase and gives it the next transaction number. With two
// pending products in the script they become scripted-1 and scripted-2, and the first new purchase
// is scripted-3, so confirming by transaction id stays unambiguous even when one product is bought
// twice.
PurchaseEventArgs Store::Completed(const std::string& productID) {
    PurchaseEventArgs args;
    args.purchasedProduct.storeSpecificId = productID;
    args.purchasedProduct.receipt = script.receipt;
    args.purchasedProduct.transactionID = "scripted-" + std::to_string(++transactions_);
    const auto scripted = std::find_if(script.products.begin(), script.products.end(),
                                       [&](const StoreScript::Product& product) { return product.id == productID; });
    // A product the script does not list still completes, only without price data filled in here.
    if (scripted != script.products.end()) {
        args.purchasedProduct.metadata = {scripted->currency, scripted->price, scripted->priceText};
    }
    for (const ProductDefinition& definition : registered) {
        if (definition.id == productID) args.purchasedProduct.subscription = definition.subscription;
    }
    return args;
}

void Store::Initialize(std::vector<ProductDefinition> products, Listener& listener) {
    registered = std::move(products);
    // The store does not own the listener; it has to be taken out with RemoveListener before it is
    // destroyed, as queued answers go through this pointer.
    listener_ = &listener;
    if (script.initFails) {
        answers_.Later([this, reason = script.initFailureReason] {
            // Checked when the answer runs, because the listener may have been removed while it
            // was queued.
            if (listener_) listener_->OnInitializeFailed(reason);
        });
        return;
    }
    answers_.Later([this] {
        // Set even when the listener has gone, and before OnInitialized, so that the listener can
        // already call FindProduct from there.
        initialized_ = true;
        if (!listener_) return;
        listener_->OnInitialized();
        // Comes after OnInitialized, so a listener hears that the store is up before it is handed
        // unconfirmed purchases.
        DeliverPending();
    });
}

void Store::DeliverPending() const {
    // A copy: the listener may confirm, which changes the list.
    const std::vector<PurchaseEventArgs> pending = pending_;
    for (const PurchaseEventArgs& args : pending) {
        // Tested for each purchase, since the listener may remove itself while handling the one
        // before.
        if (listener_) listener_->ProcessPurchase(args);
    }
}

void Store::RemoveListener(Listener& listener) {
    // Only the current listener can clear the pointer; a late call from a replaced one does not
    // cut off its successor.
    if (listener_ == &listener) listener_ = nullptr;
}

// Answers only after a successful initialisation, and only for products registered through it; a
// product that stands in the script alone is not found.
std::optional<StoreService::Product> Store::FindProduct(std::string_view id) const {
    if (!initialized_) return std::nullopt;
    const auto definition = std::find_if(registered.begin(), registered.end(),
                                         [&](const ProductDefinition& known) { return known.id == id; });
    if (definition == registered.end()) return std::nullopt;
    // Starts as not available and without metadata, which is how a registered product stays when
    // the script has no entry for it.
    Product product{definition->id, true, false, {}, definition->subscription};
    for (const StoreScript::Product& scripted : script.products) {
        if (scripted.id != id) continue;
        product.availableToPurchase = scripted.available;
        product.hasMetadata = !scripted.priceText.empty();
        product.metadata = {scripted.currency, scripted.price, scripted.priceText};
    }
    return product;
}

void Store::InitiatePurchase(std::string_view productID) {
    switch (script.purchase) {
        case StoreScript::Outcome::NoAnswer:
            return;
        case StoreScript::Outcome::Cancel:
            // Id and reason are copied because the view and the script may change before the
            // answer runs.
            answers_.Later([this, id = std::string(productID), reason = script.cancelReason] {
                if (listener_) listener_->OnPurchaseFailed(id, reason);
            });
            return;
        case StoreScript::Outcome::Succeed:
            // Joins pending_ before the listener hears of it, so Pending() shows the purchase at
            // once and a later Initialize delivers it again if it is not confirmed.
            pending_.push_back(Completed(std::string(productID)));
            answers_.Later([this, args = pending_.back()] {
                if (listener_) listener_->ProcessPurchase(args);
            });
            return;
    }
}

void Store::ConfirmPendingPurchase(std::string_view transactionID) {
    const auto confirmedOne =
        std::find_if(pending_.begin(), pending_.end(), [&](const PurchaseEventArgs& args) {
            return args.purchasedProduct.transactionID == transactionID;
        });
    // An unknown transaction, or one confirmed before, is ignored, so confirming twice records it
    // once.
    if (confirmedOne == pending_.end()) return;
    // The product id is copied out before the erase, which ends the life of the element it is read
    // from.
    confirmed.push_back(confirmedOne->purchasedProduct.storeSpecificId);
    pending_.erase(confirmedOne);
}

// Each fake gets its own copy of its section, so changing one fake's script later touches neither
// the given Script nor the other fakes.
PlatformServices MakeServices(const Script& script) {
    PlatformServices services;
    services.store = std::make_unique<Store>(script.store);
    services.video = std::make_unique<Video>(script.video);
    services.offerwall = std::make_unique<Offerwall>(script.offerwall);
    services.push = std::make_unique<Push>(script.push);
    services.review = std::make_unique<Review>(script.review);
    services.googlePlay = std::make_unique<Social>(script.googlePlay);
    services.facebook = std::make_unique<Social>(script.facebook);
    services.gameCenter = std::make_unique<Social>(script.gameCenter);
    services.apple = std::make_unique<Social>(script.apple);
    services.os = script.os;
    // Without a scripted picture the member is left as PlatformServices sets it up.
    if (!script.pickedImage.empty()) services.imagePicker = std::make_unique<FileImagePicker>(script.pickedImage);
    return services;
}

}  // namespace scripted
