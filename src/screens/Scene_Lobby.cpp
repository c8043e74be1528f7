/*
 * Runs the lobby screen: it registers the scene, places the page layouts, fills the header from
 * the player's record and turns buttons, page changes and server pushes into popups and tab moves.
 * OnCreate builds and wires the scene and OnStart sends the first requests; without a world
 * connection both stop early and the login scene is loaded. Later changes arrive through
 * HandleEvent, which refreshes the header or passes a push to OnTutorialEnd to wait for the
 * tutorial. Shop and new-item work goes through the hooks of Pages, which may be unset.
 */
#include "screens/Scene_Lobby.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/GameManager.h"
#include "app/core/Constants.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "platform/PlatformServices.h"
#include "popups/Popup_RankSeasonEnd.h"
#include "popups/Popup_SetEmblem.h"
#include "popups/Popup_EventAttendance.h"
#include "screens/PageLayout.h"
#include "screens/Tab_Tournaments.h"
#include "screens/Tutorial_Lobby.h"
#include "social/Popup_PlayerInfo.h"
#include "state/ChatManager.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/PopupParts.h"
#include "ui/TabView.h"

namespace {

using Key = Constants::Key;

using PopupParts::SetShown;
using PopupParts::SetText;

// The component of the registered type `name` on `object`, or null.
engine::Component* ComponentNamed(engine::SceneObject* object, std::string_view name) {
    if (object == nullptr) return nullptr;
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        engine::Component& component = object->GetComponentAt(i);
        // Matching by registered name lets the lobby find a component without knowing its class;
        // the first match wins.
        if (engine::ComponentTypes::Get().NameOf(component) == name) return &component;
    }
    return nullptr;
}

}  // namespace

Scene_Lobby::PageHooks& Scene_Lobby::Pages() {
    // Static and not part of a lobby object, so hooks set before the scene is loaded, or during an
    // earlier visit, still hold.
    static PageHooks hooks;
    return hooks;
}

void Scene_Lobby::RegisterTypes() {
    engine::ComponentTypes& types = engine::ComponentTypes::Get();
    types.Register<Scene_Lobby>(std::string(kSceneName));
    types.Register<Tab_Tournaments>("Tab_Tournaments");
}

void Scene_Lobby::RegisterScene() {
    engine::Scenes& scenes = engine::Scenes::Get();
    // A repeated call leaves the first registration in place.
    if (scenes.IsRegistered(kSceneName)) return;
    scenes.Register(std::string(kSceneName), [] {
        if (const auto layout = engine::Template::Load("Scenes/Scene_Lobby")) {
            // A template that loads but gives an object without Scene_Lobby counts as unusable
            // too, and falls through to the bare object below.
            if (layout->Instantiate().GetComponent<Scene_Lobby>() != nullptr) return;
        }
        // Without its layout the lobby still keeps the connections and the
        // pushes going, showing nothing of itself.
        engine::Log::Error("Scene_Lobby: no usable template \"Scenes/Scene_Lobby\"");
        engine::SceneObject::Create(std::string(kSceneName)).AddComponent<Scene_Lobby>();
    });
}

void Scene_Lobby::DescribeFields(engine::Fields& fields) {
    Scene_Base::DescribeFields(fields);
    fields.Field("tab", tab);
    fields.Field("txtGameMoney", txtGameMoney);
    fields.Field("txtIronMoney", txtIronMoney);
    fields.Field("txtName", txtName);
    fields.Field("txtTier", txtTier);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("imgRankEXP", imgRankEXP);
    fields.Field("goHeader", goHeader);
    fields.Field("badgeNewItem", badgeNewItem);
    fields.Field("badgeNewShop", badgeNewShop);
    fields.Field("tabShop", tabShop);
    fields.Field("btMenu", btMenu);
    fields.Field("btSettings", btSettings);
    fields.Field("btMyself", btMyself);
    fields.Field("btTiers", btTiers);
    fields.Field("btEmblems", btEmblems);
    fields.Field("btShopGold", btShopGold);
    fields.Field("btShopRuby", btShopRuby);
}

// --- Life cycle ------------------------------------------------------------------

namespace {

// Pages whose layout is a template of its own, its root carrying the page's
// component; the other pages carry theirs in the lobby's layout.
constexpr std::pair<std::string_view, std::string_view> kPageLayouts[] = {
    {"Pager/Content/Page_Home", "UI/Tab_Home"},
};

}  // namespace

void Scene_Lobby::PlacePageLayouts() {
    for (const auto& [pagePath, layoutName] : kPageLayouts) {
        engine::SceneObject* page = Owner().FindChild(pagePath);
        // A missing page leaves the layout empty without loading the template, so both failures
        // end in the one warning and the loop goes on with the next entry.
        const auto layout = page ? engine::Template::Load(layoutName) : nullptr;
        if (!layout) {
            engine::Log::Warning("Scene_Lobby: no page layout \"" + std::string(layoutName) + "\"");
            continue;
        }
        FillParent(layout->Instantiate(page).Transform());
    }
}

void Scene_Lobby::OnCreate() {
    Scene_Base::OnCreate();
    if (!WorldClient::Get().connected()) {
        // Nothing here works without the world server; the login road is the way back.
        engine::Scenes::Get().Load("Scene_Login");
        // Asking for the other scene does not stop this one from getting its OnStart; the flag
        // makes that return before it sends requests.
        leaving_ = true;
        return;
    }
    // Placed before the pager is switched on, so that the pages have their content by the time it
    // becomes active.
    PlacePageLayouts();
    if (TabView* pager = tab.Get()) {
        pager->Owner().SetActive(true);
        pager->onChanged.Connect([this] { OnPageChanged(); }, engine::Handle<engine::Object>(this));
    }
    WireButtons();
    GameManager::Get().PlayMusic("bgm");
}

void Scene_Lobby::OnStart() {
    Scene_Base::OnStart();
    if (leaving_) return;
    PlatformManager::ShowPromotion("lobby");
    ChatManager::Get().RequestJoinEdgeServerChat(GameManager::Get().edgeServerID, {});
    FriendManager::Get().GetFriends({}, true);
    PlatformManager::Get().LogScreen(kSceneName);
    if (DoShowRateAppPrompt()) StartAndroidRateApp();
    if (!Tutorial_Lobby::IsFirstCoop() && Pages().showNewItems) Pages().showNewItems();
}

void Scene_Lobby::WireButtons() {
    // Each row pairs a button field, held by reference, with the method it calls. The table ends
    // with this function, so the listener copies the method pointer and keeps a handle to the
    // lobby instead of referring to the row. A button the layout lacks is skipped.
    const struct {
        engine::Handle<engine::Button>& button;
        void (Scene_Lobby::*operation)();
    } wiring[] = {{btMenu, &Scene_Lobby::OnMenu},         {btSettings, &Scene_Lobby::OnSettings},
                  {btMyself, &Scene_Lobby::OnMyself},     {btTiers, &Scene_Lobby::OnTiers},
                  {btEmblems, &Scene_Lobby::OnEmblems},   {btShopGold, &Scene_Lobby::OnShopGold},
                  {btShopRuby, &Scene_Lobby::OnShopRuby}};
    const engine::Handle<Scene_Lobby> self(this);
    for (const auto& entry : wiring) {
        if (engine::Button* button = entry.button.Get()) {
            button->onClick.SetListener([self, operation = entry.operation] {
                if (self) (self.Get()->*operation)();
            });
        }
    }
}

void Scene_Lobby::OnPageChanged() {
    // Without a pager the page counts as home, which keeps the header shown.
    const int selected = tab ? tab->selected() : TAB_HOME;
    const bool headerShown = selected != TAB_CLAN && selected != TAB_RANKINGS;
    SetShown(goHeader, headerShown);
    FitPagerToHeader(headerShown);
    // The hook hears of each page change, not only of those to the shop, and gets the selected
    // index to tell them apart.
    if (engine::Component* shop = ComponentNamed(tabShop.Get(), "Tab_Shop"); shop && Pages().shopChanged) {
        Pages().shopChanged(*shop, selected);
    }
}

// The pages without the header take its room: the pager's top edge moves up
// to the screen's while the header is hidden, so no empty band is left where
// it was. Its bottom edge (above the tab bar) stays.
void Scene_Lobby::FitPagerToHeader(bool headerShown) {
    if (!tab || !goHeader) return;
    engine::RectTransform& pager = tab->Owner().Transform();
    const float pivot = pager.Pivot().y;
    // The anchored position is where the pivot lies, so the bottom edge is the pivot's share of
    // the height below it. With pivot 0.5, height 600 and position -500 it is -500 - 300 = -800.
    const float bottom = pager.AnchoredPosition().y - pager.SizeDelta().y * pivot;
    const float top = headerShown ? -goHeader->Transform().SizeDelta().y : 0.0f;
    const float height = top - bottom;
    // Hiding a header 200 high moves the top from -200 to 0: the height becomes 800 and the
    // position -800 + 400 = -400. The next call works out -800 as the bottom again, so repeated
    // page changes do not make the pager drift.
    pager.SetSizeDelta({pager.SizeDelta().x, height});
    pager.SetAnchoredPosition({pager.AnchoredPosition().x, bottom + height * pivot});
}

// --- The header --------------------------------------------------------------------

void Scene_Lobby::Refresh() {
    Scene_Base::Refresh();
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return;
    const TPlayer& record = player->tplayer();
    // The public and the private part are tested separately, as either may be missing; its labels
    // then keep their last text.
    if (const TPlayerPublic* shown = record.public_.get()) {
        SetText(txtName, shown->name);
        SetText(txtTier, std::to_string(shown->level));
    }
    if (const TPlayerPrivate* own = record.private_.get()) {
        SetText(txtRankEXP, Utility::ToMoneyNum(own->exp) + "/" + Utility::ToMoneyNum(own->maxEXP));
        if (engine::Slider* bar = imgRankEXP.Get()) {
            // The floor of 1 avoids a division by zero when maxEXP is 0; 150 of 600 fills the bar
            // to 0.25.
            bar->SetValue(static_cast<float>(own->exp) / static_cast<float>(std::max(1, own->maxEXP)));
        }
        SetText(txtIronMoney, Utility::ToMoneyNum(own->cashMoney));
        SetText(txtGameMoney, Utility::ToMoneyNum(own->gameMoney));
    }
    SetShown(badgeNewItem, NewCardList::HasNew());
    // During the tutorial the shop badge keeps what it shows.
    if (!Tutorial_Lobby::IsAvailable() && Pages().shopHasNew) SetShown(badgeNewShop, Pages().shopHasNew());
    // Reached again with each MY_PLAYER_UPDATED, so Initialize has to stand being called more than
    // once.
    if (Tutorial_Lobby* tutorial = Tutorial_Lobby::Get()) tutorial->Initialize();
}

void Scene_Lobby::HandleEvent(GameEvent& e) {
    Scene_Base::HandleEvent(e);
    switch (e.type) {
        case GameEventType::SOCKET_GOT_PACKET: {
            const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
            // While gatheringPackets is set, no push is taken up here; an event without a packet
            // is passed over as well.
            if (gatheringPackets || packet == nullptr || *packet == nullptr) return;
            if ((*packet)->type == Packet::Type::ShowEventAttendance) {
                std::optional<ShowEventAttendance> attendance = Body<ShowEventAttendance>(**packet, "Scene_Lobby");
                if (!attendance) return;
                // The action may run long after this event, so it needs data of its own. A
                // std::function must be copyable, and sharing one constant object lets its copies
                // use the same data without duplicating it. The season end below is held the same
                // way.
                auto held = std::make_shared<const ShowEventAttendance>(std::move(*attendance));
                OnTutorialEnd([held] { ShowAttendance(*held); });
            } else if ((*packet)->type == Packet::Type::ShowSeasonEnd) {
                std::optional<ShowSeasonEnd> seasonEnd = Body<ShowSeasonEnd>(**packet, "Scene_Lobby");
                if (!seasonEnd) return;
                OnTutorialEnd([l = std::make_shared<const ShowSeasonEnd>(std::move(*seasonEnd))] {
                    if (auto* popup = GameManager::Get().ShowPopup<Popup_RankSeasonEnd>()) popup->Initialize(*l);
                });
            }
            return;
        }
        case GameEventType::MY_PLAYER_UPDATED:
            Refresh();
            return;
        case GameEventType::TAB_ITEMS_NEW_CARD_UPDATED:
            SetShown(badgeNewItem, NewCardList::HasNew());
            return;
        case GameEventType::LOBBY_SHOW_TAB:
            // An event without a page number, or a lobby without a pager, changes nothing.
            if (const int* page = e.Arg<int>(0); page && tab) tab->Move(*page);
            return;
        default:
            return;
    }
}

// --- Buttons and the back key ----------------------------------------------------------

bool Scene_Lobby::OnBack() {
    // The base class has the first say. Only when it leaves the key unused does the lobby act: any
    // other page goes back to home, and home asks about leaving the game.
    if (Scene_Base::OnBack()) return true;
    if (!tab || tab->selected() == TAB_HOME) {
        OnMenu();
    } else {
        tab->Move(TAB_HOME);
    }
    return true;
}

void Scene_Lobby::OnMenu() {
    GameManager& hub = GameManager::Get();
    // The back key and the menu button both lead here, so a quick second press must not put
    // another alert over a popup that is still opening.
    if (hub.isPopupOpening()) return;
    hub.PlayClick();
    hub.ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("AlertExitGame"), [](int answer) {
        // Only the answer 1 quits the game; any other leaves the lobby as it is.
        if (answer == 1) PlatformManager::Quit();
    });
}

// The gate of the header buttons: false while the tutorial is available, and the press then opens
// nothing and makes no sound. On true the click has already been played, so a handler calls this
// once, before anything else. OnMenu does not go through it, which keeps the way out of the game
// open during the tutorial.
bool Scene_Lobby::HeaderButtonPressed() {
    if (Tutorial_Lobby::IsAvailable()) return false;
    GameManager::Get().PlayClick();
    return true;
}

void Scene_Lobby::OnSettings() {
    if (HeaderButtonPressed()) GameManager::Get().ShowPopup("Popup_MainMenu");
}

void Scene_Lobby::OnMyself() {
    if (!HeaderButtonPressed()) return;
    if (auto* info = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) {
        if (const MyPlayer* player = MyPlayer::Get()) info->Initialize(player->id());
    }
}

void Scene_Lobby::OnTiers() {
    if (HeaderButtonPressed()) GameManager::Get().ShowPopup("Popup_Tiers");
}

void Scene_Lobby::OnEmblems() {
    if (!HeaderButtonPressed()) return;
    auto* chooser = GameManager::Get().ShowPopup<Popup_SetEmblem>();
    if (chooser == nullptr) return;
    const MyPlayer* player = MyPlayer::Get();
    const TPlayerPublic* mine = player != nullptr ? player->tplayer().public_.get() : nullptr;
    // Without a player or a public record the chooser starts with 0 as the current emblem.
    chooser->Initialize(static_cast<ResourceItem::Type>(kEmblemType), mine != nullptr ? mine->emblemDataID : 0, {});
}

void Scene_Lobby::OnShopGold() {
    if (HeaderButtonPressed()) ShowShopSection(kShopSectionGold);
}

void Scene_Lobby::OnShopRuby() {
    if (HeaderButtonPressed()) ShowShopSection(kShopSectionRuby);
}

void Scene_Lobby::ShowShopSection(int section) {
    // The page moves before the event goes out, so the shop has been selected by the time its
    // section is asked for.
    if (tab) tab->Move(TAB_SHOP);
    GameManager::Get().DispatchEvent(GameEventType::LOBBY_SHOW_TAB_SHOP, section);
}

// --- Held pushes ------------------------------------------------------------------------

void Scene_Lobby::ShowAttendance(const ShowEventAttendance& l) {
    auto* popup = GameManager::Get().ShowPopup<Popup_EventAttendance>();
    if (popup == nullptr) return;
    // Closing the card plays the home page's guide-quest highlight, when the
    // tutorial is still there to play it.
    const engine::Handle<Tutorial_Lobby> tutorial(Tutorial_Lobby::Get());
    popup->Initialize(l, [tutorial] {
        if (tutorial) tutorial->ShowGuideQuest();
    });
}

void Scene_Lobby::OnTutorialEnd(std::function<void()> action) {
    // Dropped up front, since calling an empty std::function throws.
    if (!action) return;
    if (Tutorial_Lobby* tutorial = Tutorial_Lobby::Get()) {
        // From here the tutorial owns the action and decides when it runs; the return keeps it
        // from running here as well.
        tutorial->OnTutorialEnd(std::move(action));
        return;
    }
    // A lobby without its tutorial has nothing to wait for.
    action();
}

std::size_t Scene_Lobby::HeldPushCount() const {
    const Tutorial_Lobby* tutorial = Tutorial_Lobby::Get();
    // Without a tutorial nothing can be waiting, because OnTutorialEnd then runs its action at
    // once.
    return tutorial ? tutorial->HeldCallbackCount() : 0;
}

// --- The review prompt ------------------------------------------------------------------

bool Scene_Lobby::DoShowRateAppPrompt() {
    const engine::Preferences& preferences = engine::Preferences::Get();
    // A setting not yet written reads as 0, so a new player has no mark and no matches. The count
    // has to exceed kReviewAfterMatches; exactly that many is not enough.
    return preferences.GetInt(std::string(Key::SHOW_RATE_APP_ALERT), 0) <= 0 &&
           preferences.GetInt(std::string(Key::PLAY_COUNTER), 0) > kReviewAfterMatches;
}

void Scene_Lobby::StartAndroidRateApp() {
    ReviewService* review = PlatformServices::Get().review.get();
    // The service stays owned by PlatformServices; the member only points to it for the second
    // step.
    reviewManager_ = review;
    if (review == nullptr) return;
    const engine::Handle<Scene_Lobby> self(this);
    review->RequestReviewFlow([self](const std::string& error) {
        // The answer may come after the lobby has been left, so the handle is tested before a
        // member is read.
        if (!self || self->reviewManager_ == nullptr) return;
        if (!error.empty()) {
            engine::Log::Warning("Scene_Lobby: review request failed: " + error);
            return;
        }
        // The launch has to wait for a successful request. Its callback captures nothing of the
        // lobby, so the result can still be recorded when the scene is gone.
        self->reviewManager_->LaunchReviewFlow([](const std::string& launchError) {
            if (!launchError.empty()) {
                // The next lobby start asks again.
                engine::Log::Warning("Scene_Lobby: review flow failed: " + launchError);
                return;
            }
            engine::Preferences& preferences = engine::Preferences::Get();
            // Marked only after a launch without an error; from then on DoShowRateAppPrompt
            // answers false. Saving straight away keeps the mark from depending on a later save.
            preferences.SetInt(Key::SHOW_RATE_APP_ALERT, 1);
            preferences.Save();
        });
    });
}
