/*
 * Runs what the scenes have in common: pumping the two clients, reacting to connection events and
 * server packets, and signing in to an edge server. Events enter through HandleEvent, which serves
 * the panel base, then the room, then its own switch; packets go on to HandlePacket, or into the
 * static WAITING_PACKETS while gatheringPackets is set. That list outlives the scene, so the next
 * one replays it from OnStart. An edge connection runs from ConnectEdgeServer through the
 * connected event to LoginEdgeServer, whose reply runs the action kept in _onEdgeLoginResult.
 */
#include "app/Scene_Base.h"

#include <algorithm>
#include <utility>

#include "app/FramePopups.h"
#include "app/GameManager.h"
#include "app/core/Config.h"
#include "app/core/Constants.h"
#include "app/core/CurrentBundleVersion.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityNumber.h"
#include "app/core/UtilityVersion.h"
#include "data/LocalizerUtility.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scenes.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Selection.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "platform/PurchaseManager.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/Popup_CenterToast.h"
#include "ui/Popup_Input.h"
#include "ui/RichText.h"
#include "ui/UIPopup.h"

namespace {

constexpr std::string_view kLoginScene = "Scene_Login";
constexpr std::string_view kLobbyScene = "Scene_Lobby";
constexpr std::string_view kMatchScene = "Scene_Game";

const std::string& LoadedScene() {
    return engine::Scenes::Get().ActiveName();
}

// The body of a packet, or none when it has none or cannot be read (logged).
struct EdgeEndpoint {
    std::string address;
    // ParseEdgeHost lets only 1 to 65535 through.
    int port;
};

// "address:port"; an empty address stands for the development host's, or
// the loopback address. None when the port part is no port number.
std::optional<EdgeEndpoint> ParseEdgeHost(std::string_view host) {
    const std::size_t colon = host.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Splits at the first colon and drops whatever follows a second one: "edge:7000:1" gives the
    // address "edge" and the port 7000.
    std::string_view portText = host.substr(colon + 1);
    portText = portText.substr(0, portText.find(':'));
    const std::optional<std::int32_t> port = Utility::ParseInt32(portText);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    std::string address(host.substr(0, colon));
    // Only the address part of the development host is used and the port stays the announced one:
    // ":7000" with a fixHost of "dev:9000" becomes "dev" and 7000.
    if (address.empty() && Config::fixHost && !Config::fixHost->empty()) {
        address = Config::fixHost->substr(0, Config::fixHost->find(':'));
    }
    if (address.empty()) address = "127.0.0.1";
    return EdgeEndpoint{std::move(address), *port};
}

// The announced edge server `id`, or none (logged when its host is unusable).
std::optional<EdgeEndpoint> FindEdgeServer(int id) {
    const LoginResult* login = GameManager::Get().loginResult.get();
    if (login == nullptr) return std::nullopt;
    const auto server = std::find_if(login->edgeServers.begin(), login->edgeServers.end(),
                                     [id](const TEdgeServer& s) { return s.id == id; });
    // An unannounced id and an empty host end here without a log line; the warning below is for a
    // host that is present but cannot be parsed.
    if (server == login->edgeServers.end() || server->host.empty()) return std::nullopt;
    std::optional<EdgeEndpoint> endpoint = ParseEdgeHost(server->host);
    if (!endpoint) engine::Log::Warning("Edge server " + std::to_string(id) + " has no port number in its host");
    return endpoint;
}

}  // namespace

void Scene_Base::DescribeFields(engine::Fields& fields) {
    UIPanel::DescribeFields(fields);
    fields.Field("trPopup", trPopup);
}

void Scene_Base::OnCreate() {
    // Popups placed open in the scene file go before the first frame.
    for (UIPopup* popup : Owner().GetComponentsInChildren<UIPopup>()) popup->Hide();
    // The hub first: the panel base registers with the hub's publisher.
    GameManager& hub = GameManager::Get();
    UIPanel::OnCreate();
    engine::MainThreadQueue::Get();
    PlatformManager& platform = PlatformManager::Get();
    // Paired with HandleSceneLeft in OnDestroy.
    hub.HandleSceneEntered(*this);
    engine::Engine::Get().SetTargetFrameRate(60);
    platform.LogScreen(LoadedScene());
    // A scene laid out on a world-space canvas is still shown over the screen.
    if (auto* canvas = Owner().GetComponent<engine::Canvas>();
        canvas && canvas->renderMode == engine::Canvas::RenderMode::WorldSpace) {
        canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    }
}

void Scene_Base::OnStart() {
    UIPanel::OnStart();
    // Replayed before Refresh, so whatever the held packets changed is in place when the scene
    // draws its state.
    ProcessGatheredPackets();
    TrackScene();
    Refresh();
}

void Scene_Base::OnDestroy() {
    UIPanel::OnDestroy();
    GameManager::Get().HandleSceneLeft(*this);
}

// An override has to call this one, or its scene neither pumps the clients nor answers the back
// key from here.
void Scene_Base::OnLateUpdate() {
    WorldClient::Get().Pump();
    EdgeClient::Get().Pump();
    if (engine::Input::Get().KeyDown(engine::kBackKey)) OnBack();
}

bool Scene_Base::OnBack() {
    return GameManager::Get().BackPopup();
}

// Reports the scene to whichever servers are connected and skips the others. The packet struct
// shares this method's name, hence the leading colons on its type.
void Scene_Base::TrackScene() {
    ::TrackScene track;
    track.name = LoadedScene();
    // The casts give both list entries one type; without them the braced list has no common
    // element type and the loop does not compile.
    for (Client* client : {static_cast<Client*>(&WorldClient::Get()), static_cast<Client*>(&EdgeClient::Get())}) {
        if (client->connected()) client->SendPacket(Packet::Type::TrackScene, track);
    }
}

void Scene_Base::GoScene(const std::string& name, bool forced) {
    if (!forced && name == LoadedScene()) return;
    engine::Selection::Clear();
    // Set before the load is requested, so a packet arriving between the request and the actual
    // change is held for the next scene and not spent on this one.
    gatheringPackets = true;
    // A scene that cannot be loaded leaves this one in place, so it takes
    // back what it held.
    if (!engine::Scenes::Get().Load(name)) ProcessGatheredPackets();
}

void Scene_Base::ProcessGatheredPackets() {
    // Cleared first, otherwise HandleEvent would put each replayed packet straight back into the
    // list.
    gatheringPackets = false;
    // The list is emptied before the loop because handling a packet may start another scene
    // change. If the first of three held packets does so, gatheringPackets is set again and the
    // other two are appended to WAITING_PACKETS, in order, for the scene after this one. Looping
    // over the static vector itself would break when it grows.
    const std::vector<HeldPacket> held = std::exchange(WAITING_PACKETS, {});
    for (const HeldPacket& entry : held) {
        // A record of our own: these events are not the pool's to recycle.
        GameEvent::Handle event = GameEvent::Get(GameEventType::SOCKET_GOT_PACKET, entry.packet);
        // Points into the local list, so it is valid only during this one call and must be reset
        // before the list goes away.
        replaying_ = &entry;
        HandleEvent(*event);
        replaying_ = nullptr;
    }
}

void Scene_Base::HandleEvent(GameEvent& e) {
    UIPanel::HandleEvent(e);
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    // The packet is compared as well, because handling a replayed packet can dispatch further
    // events, such as BUY_ITEM_SUCCESS. One that comes through here while replaying_ is set must
    // not count as the replayed packet, or the room could miss it.
    const bool replayed = replaying_ != nullptr && packet != nullptr && *packet == replaying_->packet;
    // Zero means that no room has seen this event yet, which is the start value for everything
    // that is not a replay.
    std::uint64_t seenByRoom = replayed ? replaying_->seenByRoom : 0;
    // The room sees every event this scene sees, held packets included, but
    // a held packet only once: the room that saw it on arrival is skipped
    // when it is replayed, a room joined meanwhile is not.
    if (Room* room = Room::Get(); room != nullptr && room->serial != seenByRoom) {
        room->HandleEvent(e);
        seenByRoom = room->serial;
    }
    switch (e.type) {
        case GameEventType::SOCKET_DISCONNECTED:
        case GameEventType::EDGE_SOCKET_DISCONNECTED:
            // Losing either connection leads back to the login scene; when that is the loaded
            // scene already, it stays as it is.
            if (LoadedScene() != kLoginScene) GoScene(std::string(kLoginScene), false);
            break;
        case GameEventType::EDGE_SOCKET_CONNECTED:
            // No callback is passed: an action given to ConnectEdgeServer waits in
            // _onEdgeLoginResult and is run by the reply. The login scene signs in without the
            // loading overlay.
            LoginEdgeServer(nullptr, LoadedScene() != kLoginScene);
            break;
        case GameEventType::EDGE_SOCKET_CONNECT_FAILED:
            // The overlay goes before the alert opens. The scene change waits for the alert to be
            // answered, whatever the answer is.
            HideLoading();
            GameManager::Get().ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("AlertServerDisconnected"),
                                         [](int) { GameManager::Get().GoScene(std::string(kLoginScene), true); });
            break;
        case GameEventType::SOCKET_GOT_PACKET:
            if (packet == nullptr || *packet == nullptr) break;
            if (gatheringPackets) {
                // The room has had the packet by now although the scene has not, so the room's
                // serial is stored with it. A packet seen by room 7 is not given to room 7 again
                // on replay, while a room 8 joined in between still gets it.
                WAITING_PACKETS.push_back({*packet, seenByRoom});
            } else {
                HandlePacket(*packet);
            }
            break;
        default:
            break;
    }
}

// Handles live and replayed packets alike. A body that cannot be read skips its case, and types
// without a case are ignored here, since the panel base and the room have already been served.
void Scene_Base::HandlePacket(const Client::PacketPtr& packet) {
    GameManager& hub = GameManager::Get();
    switch (packet->type) {
        case Packet::Type::BuyCashItemResult:
            OnBuyCashItemResult(*packet);
            break;
        case Packet::Type::SendCenterLabel:
            if (const auto label = Body<SendCenterLabel>(*packet, "Scene_Base")) {
                hub.ShowCenterLabel(label->text, engine::Color{});
            }
            break;
        case Packet::Type::MatchingUpdated:
            // Only a failed matching takes the overlay down here; the other states change nothing
            // in this class.
            if (const auto matching = Body<MatchingUpdated>(*packet, "Scene_Base");
                matching && matching->state == MatchingState::Failed) {
                HideLoading();
            }
            break;
        case Packet::Type::JoinRoomResult:
            OnJoinRoomResult(*packet);
            break;
        case Packet::Type::Alert:
            if (const auto alert = Body<Alert>(*packet, "Scene_Base"); alert && !alert->text.empty()) {
                hub.ShowAlert(Popup_Alert::Type::OK, alert->text);
            }
            break;
        case Packet::Type::ShowCenterToast:
            if (const auto toast = Body<ShowCenterToast>(*packet, "Scene_Base")) {
                if (auto* popup = hub.ShowPopup<Popup_CenterToast>()) popup->Initialize(*toast);
            }
            break;
        case Packet::Type::ShowRankTierChanged:
            if (const auto tier = Body<ShowRankTierChanged>(*packet, "Scene_Base")) {
                FramePopups::ShowRankTierChanged(*tier);
            }
            break;
        case Packet::Type::PlayerUpdated:
            if (auto updated = Body<PlayerUpdated>(*packet, "Scene_Base"); updated && updated->player) {
                // The player is moved out of the decoded body, which belongs to this case alone;
                // the packet itself is const and stays intact.
                if (MyPlayer* player = hub.myPlayer()) player->SetTPlayer(std::move(*updated->player));
            }
            break;
        case Packet::Type::ShowGotItems:
            if (auto got = Body<ShowGotItems>(*packet, "Scene_Base")) {
                FramePopups::ShowGotItems(got->itemDataID, std::move(got->items), got->title);
            }
            break;
        case Packet::Type::LeaveRoom:
            // The room has already handled this packet, either just before in HandleEvent or on
            // its arrival, so it can be destroyed now. Doing it before the scene change keeps
            // later events from reaching it.
            hub.DestroyRoom();
            hub.GoScene(std::string(kLobbyScene), false);
            break;
        case Packet::Type::InviteFriend:
            OnInviteFriend(*packet);
            break;
        default:
            break;
    }
}

void Scene_Base::OnBuyCashItemResult(const Packet& packet) {
    auto result = Body<BuyCashItem::Result>(packet, "Scene_Base");
    if (!result) return;
    GameManager& hub = GameManager::Get();
    // On a refused status the hub has dealt with the message, and neither the items, the tracking
    // nor the success event follow.
    if (!hub.HandleCommonStatus(result->status, result->message)) return;
    if (!result->addItems.empty()) FramePopups::ShowGotItems(result->itemDataID, std::move(result->addItems), "");
    // Only a purchase that left store arguments behind is tracked, and none is during a
    // development run.
    if (PurchaseManager::lastArgs && !Constants::IsDevelopmentRun()) {
        const PurchaseEventArgs::Product& product = PurchaseManager::lastArgs->purchasedProduct;
        // A tracking error is caught and logged so that it cannot stop the reset and the success
        // event below; the items are already granted at this point.
        try {
            PlatformManager::Analytics().TrackPurchase(product.storeSpecificId, product.metadata.isoCurrencyCode,
                                                       product.metadata.localizedPrice);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("Purchase tracking failed: ") + error.what());
        }
        PlatformManager::Get().LogEvent("Buy_Cash_Item", {{"Item_Id", std::to_string(PurchaseManager::lastPurchaseItemID)}});
    }
    // Reset only after the tracking, because product refers into lastArgs. Once it is empty, a
    // later result without a new purchase is not tracked a second time.
    PurchaseManager::lastArgs.reset();
    hub.DispatchEvent(GameEventType::BUY_ITEM_SUCCESS);
}

void Scene_Base::OnJoinRoomResult(const Packet& packet) {
    auto result = Body<JoinRoom::Result>(packet, "Scene_Base");
    if (!result) return;
    GameManager& hub = GameManager::Get();
    // Done before the branches, so the password prompt, an error and a successful join all find
    // the overlay gone.
    HideLoading();
    // Tested ahead of HandleCommonStatus, so a wrong password asks again and is not reported as an
    // ordinary failure. The text entered goes out as a new JoinRoom whose result comes back to
    // this method, so the prompt returns until the password fits or the player gives up.
    if (result->status == StatusCode::WRONG_PASSWORD) {
        auto* prompt = hub.ShowPopup<Popup_Input>();
        if (prompt == nullptr) return;
        // Copied because the prompt's callback runs after result is gone.
        const std::int64_t roomID = result->roomID;
        prompt->Initialize(LocalizerUtility::L("Popup_Input_RoomPassword"), "",
                           [roomID](const std::string& text) {
                               JoinRoom join;
                               join.id = roomID;
                               join.secret = text;
                               EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join, {}, true);
                               return true;
                           },
                           4);
        if (engine::InputField* field = prompt->input.Get()) {
            field->contentType = engine::InputField::ContentType::IntegerNumber;
        }
        return;
    }
    if (!hub.HandleCommonStatus(result->status, result->message)) {
        // The popups named here live above the hub, so they are found by class name.
        const std::vector<UIPopup*> matching = hub.popups.Named("Popup_Matching");
        // The join failed, so the first matching popup, if there is one, is closed and no longer
        // waits for a room.
        if (!matching.empty()) matching.front()->Hide();
        return;
    }
    // A success without a room has nothing to enter, so the popups below stay open.
    if (!result->room) return;
    for (std::string_view name : {"Popup_Community", "Popup_SelectMode", "Popup_CreateRoom", "Popup_Rooms"}) {
        hub.HideAllPopups(name);
    }
    // Last use of result: its contents are moved into the hub.
    hub.HandleJoinedRoom(std::move(*result));
}

void Scene_Base::OnInviteFriend(const Packet& packet) {
    const auto invitation = Body<InviteFriend>(packet, "Scene_Base");
    // An invitation that arrives during a match is dropped without an answer to the sender.
    if (!invitation || LoadedScene() == kMatchScene) return;
    // What the answer needs of the invitation, copied: the callbacks outlive the packet.
    struct Invitation {
        std::int64_t playerID;
        int serverID;
        std::int64_t roomID;
        std::string roomSecret;
    };
    const Invitation invite{invitation->playerID, invitation->serverID, invitation->roomID, invitation->roomSecret};
    const auto accept = [invite] {
        // A room id of 0 or below means there is no room to join yet, so the friend is only told
        // that the invitation was accepted. With an id such as 42 the room is joined directly,
        // using the secret from the invitation.
        if (invite.roomID <= 0) {
            AllowInviteFriend allow;
            allow.playerID = invite.playerID;
            EdgeClient::Get().SendPacket(Packet::Type::AllowInviteFriend, allow);
        } else {
            JoinRoom join;
            join.id = invite.roomID;
            join.secret = invite.roomSecret;
            EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join, {}, true);
        }
    };
    // The player name comes from another user, so it is escaped and any markup in it is shown as
    // plain text.
    GameManager::Get().ShowAlert(
        Popup_Alert::Type::YES_NO, LocalizerUtility::L("Alert_Invited_By_Friend", RichText::Escape(invitation->playerName)),
        [invite, accept, scene = engine::Handle<Scene_Base>(this)](int answer) {
            if (answer == 0) return;
            // On the inviter's server the answer goes out at once. If this client is on server 2
            // and the invitation names server 5, it first connects to 5, and accept runs only
            // after a successful sign-in there.
            if (invite.serverID == GameManager::Get().edgeServerID) {
                accept();
            } else if (Scene_Base* current = scene.Get()) {
                // Reached only while the scene that showed the alert still exists; the connection
                // and its pending action belong to that scene.
                current->ConnectEdgeServer(invite.serverID, [accept](bool signedIn) {
                    if (signedIn) accept();
                });
            }
        });
}

// Holds one pending action at a time: a new call replaces an action still waiting, and a call for
// an unusable server drops it as well.
bool Scene_Base::ConnectEdgeServer(int id, EdgeLoginCallback onEdgeLogined) {
    // First: the connect below signs in before it returns.
    _onEdgeLoginResult = std::move(onEdgeLogined);
    const std::optional<EdgeEndpoint> endpoint = FindEdgeServer(id);
    if (!endpoint) {
        // No sign-in follows, so the action must not wait for a later one.
        _onEdgeLoginResult = nullptr;
        return false;
    }
    EdgeClient& edge = EdgeClient::Get();
    // A close that raised the disconnected event would make HandleEvent leave for the login scene
    // in the middle of a change of server.
    edge.CloseSilently();
    edge.Connect(endpoint->address, endpoint->port);
    // True says only that the connect was started; whether the sign-in worked is told to
    // onEdgeLogined.
    return true;
}

void Scene_Base::LoginEdgeServer(EdgeLoginCallback callback, bool showLoading) {
    EdgeClient& edge = EdgeClient::Get();
    if (!edge.connected()) {
        GoScene(std::string(kLoginScene), false);
        return;
    }
    GameManager& hub = GameManager::Get();
    LoginEdge login;
    login.snsID = hub.GetSNSID();
    login.snsName = hub.GetSNSID();
    login.deviceID = PlatformManager::GetDeviceID();
    login.deviceOS = std::string(Utility::GetOS());
    // A version text that cannot be turned into a number is sent as 0.
    login.clientVersion = static_cast<std::int32_t>(Utility::GetVersionInt(CurrentBundleVersion::version).value_or(0));
    login.language = PlatformManager::GetLanguage();
    login.country = PlatformManager::GetCountry();
    // The reply may come after this scene has gone, so the lambda holds a handle and not this.
    const engine::Handle<Scene_Base> scene(this);
    edge.SendPacket(
        Packet::Type::LoginEdge, login,
        [scene, callback = std::move(callback)](const Client::PacketPtr& reply) {
            std::optional<LoginEdge::Result> result;
            if (reply) result = Body<LoginEdge::Result>(*reply, "Scene_Base");
            // No reply, an unreadable body and a refused status all count as a failed sign-in.
            const bool ok = result && StatusCode::IsSuccess(result->status);
            if (callback) callback(ok);
            // Set before the pending action runs, so an action that compares server ids, or sends
            // to the new server, finds the current one.
            if (result) GameManager::Get().edgeServerID = result->serverID;
            // Once: an action set for one sign-in never runs on a later one.
            if (Scene_Base* current = scene.Get()) {
                // The member is emptied before the call, so the action may itself call
                // ConnectEdgeServer and leave a new action there.
                if (EdgeLoginCallback onResult = std::exchange(current->_onEdgeLoginResult, nullptr)) onResult(ok);
            }
            // Closed last, after both actions have heard of the failure. A refused sign-in that
            // did get a reply leaves the connection open.
            if (!reply) EdgeClient::Get().Close();
        },
        showLoading);
}

// The opened popup is not handed back; code that has to initialize one asks the hub by type, as
// OnJoinRoomResult does.
void Scene_Base::ShowPopup(std::string_view name) {
    GameManager::Get().ShowPopup(name);
}

void Scene_Base::ShowLoading() {
    GameManager::Get().ShowLoading();
}

void Scene_Base::HideLoading() {
    GameManager::Get().HideLoading();
}

void Scene_Base::PlayClick() {
    GameManager::Get().PlayClick();
}

void Scene_Base::Vibrate() {
    if (GameManager::Get().vibration()) engine::Log::Debug("Vibrate");
}
