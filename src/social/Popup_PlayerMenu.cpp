/*
 * Builds the menu for one target record, decides which entries it offers, places it, and turns
 * each press into a request or another popup. Show stores the callback, closes any open menu and
 * hands the new one to Initialize, which copies the target and calls Refresh; Refresh sets the
 * buttons and ends in Relayout. Relayout only records an anchor, which OnUpdate applies on a later
 * frame through Clamp. The server requests made here have reply handlers that capture ids or
 * nothing, not the menu, since the menu is closed before they are sent.
 */
#include "social/Popup_PlayerMenu.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/GameManager.h"
#include "app/core/GameEvent.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/widgets/Canvas.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "popups/Popup_SelectMode.h"
#include "social/Popup_Community.h"
#include "social/Popup_PlayerInfo.h"
#include "state/ClanRole.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/RoomMode.h"
#include "ui/PopupParts.h"
#include "ui/Popup_Select.h"

// One slot for the class, not one per menu: each Show overwrites it, and OnAdd and OnDelete read
// whatever it holds at the press.
Popup_PlayerMenu::Callback Popup_PlayerMenu::_callback;

namespace {

using PopupParts::SetShown;

// The anchor sits this far above the touch.
constexpr float kAnchorLift = 10;
// The exact list OnPlayWith hands to the mode picker; a mode added here becomes a choice there.
constexpr int kFriendshipModes[] = {7, 8};

// Without a MyPlayer this is 0, so a target with a non-zero id then counts as someone else.
std::int64_t MyID() {
    const MyPlayer* me = MyPlayer::Get();
    return me != nullptr ? me->id() : 0;
}

// The reply of a request whose result is a status and a message.
template <class Result>
bool Succeeded(const Client::PacketPtr& reply, std::string_view reader) {
    // A missing reply and a body that can't be read both count as failure, and neither reaches
    // HandleCommonStatus. The result is tested before its status is read.
    if (!reply) return false;
    const std::optional<Result> result = Body<Result>(reply, reader);
    return result && GameManager::Get().HandleCommonStatus(result->status, result->message);
}

}  // namespace

// --- Opening --------------------------------------------------------------------------

Popup_PlayerMenu* Popup_PlayerMenu::Show(Type type, const TPlayer& target, std::optional<engine::Vec2> mousePt,
                                         std::optional<engine::Vec2> canvasPt, Callback callback) {
    // Stored before the test for the player's own name, so a call that returns null has still
    // replaced the callback.
    _callback = std::move(callback);
    if (target.id == MyID()) return nullptr;
    // Must come before ShowPopup: HideAll selects by type and would close the new menu too.
    HideAll();
    auto* menu = GameManager::Get().ShowPopup<Popup_PlayerMenu>();
    if (menu != nullptr) menu->Initialize(type, &target, mousePt, canvasPt);
    return menu;
}

void Popup_PlayerMenu::HideAll() { GameManager::Get().HideAllPopupByType<Popup_PlayerMenu>(nullptr); }

std::string Popup_PlayerMenu::RoomSecret() {
    // Seeded once, on the first call; later calls continue the same sequence. Both bounds are
    // inclusive, so the text runs from "1000" to "9999" and has no leading zero.
    static std::mt19937 draw{std::random_device{}()};
    return std::to_string(std::uniform_int_distribution<int>(kMinRoomSecret, kMaxRoomSecret)(draw));
}

void Popup_PlayerMenu::Initialize(Type type, const TPlayer* target, std::optional<engine::Vec2> mousePt,
                                  std::optional<engine::Vec2> canvasPt) {
    // Both points are kept because each Refresh passes them to Relayout again, so a later refresh
    // puts the menu back at the same spot.
    _type = type;
    _mousePt = mousePt;
    _canvasPt = canvasPt;
    if (target == nullptr) {
        HideAll();
        return;
    }
    // The menu keeps its own copy because the actions use the target long after the caller's
    // pointer was passed in.
    _target = CopyRecord(*target);
    Refresh();
}

void Popup_PlayerMenu::OnStart() {
    UIPopup::OnStart();
    // Opened by name, without Show: nobody to offer anything for.
    if (!_target) Hide();
}

// --- Entries --------------------------------------------------------------------------

void Popup_PlayerMenu::Refresh() {
    UIPopup::Refresh();
    if (!_target) return;
    const FriendManager& friends = FriendManager::Get();
    const MyPlayer* me = MyPlayer::Get();
    const std::int64_t id = _target->id;
    const bool someoneElse = id != MyID();
    const bool isFriend = friends.IsFriend(id);
    // A target without public data counts as clan 0.
    const std::int64_t theirClan = _target->public_ ? _target->public_->clanID : 0;
    // A clan mate is recognised only in a CLAN menu. The same member touched elsewhere is treated
    // by friendship alone, so play and message may be hidden there.
    const bool clanMate = _type == Type::CLAN && me != nullptr && me->tclan && me->tclan->id == theirClan;
    const std::int32_t myRole = me != nullptr ? me->clanRole() : ClanRole::NORMAL;
    const bool clanMenu = someoneElse && _type == Type::CLAN;

    // The buttons are decided independently of each other. A NORMAL menu on a stranger who is not
    // followed shows the add button and hides the other five; once IsFriend holds, add gives way
    // to remove, play and message.
    SetShown(btAddFriend, someoneElse && !friends.IsFollowing(id) && !isFriend);
    SetShown(btRemoveFriend, someoneElse && isFriend);
    SetShown(btPlayWith, someoneElse && (isFriend || clanMate));
    SetShown(btMessage, someoneElse && (isFriend || clanMate));
    // Roles are compared by numeric value, so the order of the ClanRole constants decides who sees
    // kick and role.
    SetShown(btKickClan, clanMenu && myRole >= ClanRole::SUB_MASTER);
    SetShown(btSetClanRole, clanMenu && myRole >= ClanRole::MASTER);
    SetShown(panelButtons, true);
    Relayout(_mousePt, _canvasPt);
}

// --- Placement ------------------------------------------------------------------------

void Popup_PlayerMenu::Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt) {
    engine::SceneObject* parent = Owner().Parent();
    if (parent == nullptr) return;
    // The anchor is stored in the space of the canvas, or of the parent if there is no canvas.
    // Clamp repeats this choice and has to agree with it, or it would read the anchor in the wrong
    // space.
    auto* canvas = Owner().GetComponentInParent<engine::Canvas>();
    const engine::RectTransform& area = canvas != nullptr ? canvas->Owner().Transform() : parent->Transform();
    engine::Vec2 local;
    // A touch wins over a canvas point; with neither, the first pointer's position is used, and
    // failing that the screen centre. A canvas point is taken as given, without the lift: canvasPt
    // (50, 80) stays (50, 80), while a touch that converts to (50, 80) becomes (50, 90).
    if (!mousePt && canvasPt) {
        local = *canvasPt;
    } else {
        const engine::Input& input = engine::Input::Get();
        const engine::Vec2 screen =
            mousePt ? *mousePt : input.Position(0).value_or(engine::Screen::Size() * 0.5f);
        local = engine::ScreenPointToLocalPoint(area, screen) + engine::Vec2{0, kAnchorLift};
    }
    // Leaves before the alpha is cleared: a menu that isn't being updated would not reach the step
    // in OnUpdate that makes it visible again.
    if (!Owner().ActiveInHierarchy() || !Enabled()) return;
    // Hidden until the next frame, when the layout has sized the menu.
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0);
    // A second Relayout in the same frame replaces both values, so the last call decides the
    // place.
    pendingAnchor_ = local;
    layoutFrame_ = engine::Time::FrameCount();
}

void Popup_PlayerMenu::OnUpdate() {
    UIPopup::OnUpdate();
    // The frame must be strictly later: an anchor set in frame 120 is passed over by an update in
    // frame 120 and applied in frame 121.
    if (!pendingAnchor_ || engine::Time::FrameCount() <= layoutFrame_) return;
    const engine::Vec2 anchor = *pendingAnchor_;
    // Cleared so that each Relayout places the menu once; updates after that leave it alone.
    pendingAnchor_.reset();
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(1);
    Clamp(anchor);
}

void Popup_PlayerMenu::Clamp(engine::Vec2 local) {
    engine::SceneObject* parent = Owner().Parent();
    if (parent == nullptr) return;
    auto* canvas = Owner().GetComponentInParent<engine::Canvas>();
    const engine::RectTransform& area = canvas != nullptr ? canvas->Owner().Transform() : parent->Transform();
    const engine::Rect r = area.LocalRect();
    engine::RectTransform& menu = Owner().Transform();
    const engine::Vec2 size = menu.SizeDelta();
    const engine::Vec2 high = r.max();
    float x = local.x, y = local.y;
    // x is the menu's right edge and x - size.x its left. On a canvas from -400 to 400 with a menu
    // 200 wide, x = 450 becomes 400, and x = -300 would put the left edge at -500, so x becomes
    // -200. The left test runs last, so a menu wider than the canvas lines up with the left edge
    // and overflows on the right.
    if (x >= high.x) x = high.x;
    if (r.min.x > x - size.x) x = r.min.x + size.x;
    // The same for height, with y as the top edge; a menu taller than the canvas lines up with the
    // bottom.
    if (y > high.y) y = high.y;
    if (r.min.y > y - size.y) y = r.min.y + size.y;
    // From the canvas into the parent, whose centre the menu is anchored to.
    const engine::RectTransform& holder = parent->Transform();
    // The two rectangles may have different origins and scales, so the point goes through screen
    // space instead of being reused directly.
    const engine::Vec2 screen = engine::LocalPointToScreenPoint(area, {x, y});
    const engine::Vec2 inParent = engine::ScreenPointToLocalPoint(holder, screen);
    const engine::Rect p = holder.LocalRect();
    // Subtracts the parent's centre. A parent rectangle starting at (0, 0) with size 800 by 600
    // has its centre at (400, 300), so the point (500, 300) gives the position (100, 0).
    menu.SetAnchoredPosition(inParent - (p.min + p.size * 0.5f));
}

// --- Actions --------------------------------------------------------------------------

void Popup_PlayerMenu::Leave() {
    PlayClick();
    HideAll();
}

void Popup_PlayerMenu::OnInfo() {
    Leave();
    if (!_target) return;
    if (auto* info = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) info->Initialize(_target->id);
}

void Popup_PlayerMenu::OnMessage() {
    Leave();
    if (!_target) return;
    // An open community popup is closed first, so that Initialize starts a newly shown one on this
    // player.
    GameManager::Get().HideAllPopups<Popup_Community>();
    if (auto* community = GameManager::Get().ShowPopup<Popup_Community>()) community->Initialize(_target->id);
}

void Popup_PlayerMenu::OnAdd() {
    Leave();
    if (_target) FriendManager::Get().AddFriend(*_target, _callback);
}

void Popup_PlayerMenu::OnDelete() {
    Leave();
    if (_target) FriendManager::Get().RemoveFriend(*_target, _callback);
}

void Popup_PlayerMenu::OnPlayWith() {
    Leave();
    if (!_target) return;
    auto* picker = GameManager::Get().ShowPopup<Popup_SelectMode>();
    if (picker == nullptr) return;
    // The id is copied out because the picker calls back after this menu has been closed.
    const std::int64_t friendID = _target->id;
    picker->Initialize([friendID](int mode) { InviteToNewRoom(friendID, mode); },
                       std::optional<std::vector<int>>(std::in_place, std::begin(kFriendshipModes), std::end(kFriendshipModes)),
                       false);
}

void Popup_PlayerMenu::InviteToNewRoom(std::int64_t friendID, int mode) {
    CreateRoom request;
    request.name = LocalizerUtility::L("Invite");
    request.minLevel = 1;
    request.mode = mode;
    request.secret = RoomSecret();
    // The scene enters the room from the same reply; here only the invitation.
    EdgeClient::Get().SendPacket(Packet::Type::CreateRoom, request, [friendID](const Client::PacketPtr& reply) {
        if (!reply) return;
        const std::optional<JoinRoom::Result> result = Body<JoinRoom::Result>(reply, "Popup_PlayerMenu");
        // An unreadable body, a refused status and a success without a room all end here with no
        // invitation sent. The order of the tests keeps the result from being read before it is
        // known to exist.
        if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message) || !result->room) return;
        InviteFriend invite;
        invite.playerID = friendID;
        // Read when the reply arrives, not when the request was sent. The room id and secret
        // likewise come from the room in the reply, so the invitation describes the room that was
        // really made.
        invite.serverID = GameManager::Get().edgeServerID;
        invite.roomID = result->room->id;
        invite.roomSecret = result->room->secret;
        WorldClient::Get().SendPacket(Packet::Type::InviteFriend, invite);
    });
}

// The type is a parameter, but the reply is read as KickClanPlayer::Result; another request can go
// through here only if its result has the same form.
void Popup_PlayerMenu::SendClanRequest(Packet::Type type, const WireObject& request) {
    WorldClient::Get().SendPacket(
        type, request,
        [](const Client::PacketPtr& reply) {
            if (Succeeded<KickClanPlayer::Result>(reply, "Popup_PlayerMenu")) {
                GameManager::Get().DispatchEvent(GameEventType::UPDATE_MY_CLAN);
            }
        },
        true);
}

void Popup_PlayerMenu::OnKickClan() {
    Leave();
    if (!_target) return;
    KickClanPlayer request;
    request.playerID = _target->id;
    SendClanRequest(Packet::Type::KickClanPlayer, request);
}

void Popup_PlayerMenu::OnSetClanRole() {
    Leave();
    if (!_target) return;
    auto* choice = GameManager::Get().ShowPopup<Popup_Select>();
    if (choice == nullptr) return;
    const std::int64_t memberID = _target->id;
    // The position in this list links label and role: the names are built in the same order, so
    // index 0 sends SUB_MASTER and index 1 sends MASTER. The handler captures its own copy of the
    // list.
    const std::vector<std::int32_t> roles = {ClanRole::SUB_MASTER, ClanRole::MASTER};
    std::vector<std::string> names;
    for (const std::int32_t role : roles) names.push_back(LocalizerUtility::L("ClanRole_" + std::to_string(role)));
    choice->Initialize(LocalizerUtility::L("Popup_SetClanRole"), "", names, [memberID, roles](int index) {
        // An index outside the list, such as -1, sends nothing.
        if (index < 0 || index >= static_cast<int>(roles.size())) return;
        SetClanRole request;
        request.playerID = memberID;
        request.role = roles[static_cast<std::size_t>(index)];
        WorldClient::Get().SendPacket(
            Packet::Type::SetClanRole, request,
            [](const Client::PacketPtr& reply) {
                if (Succeeded<SetClanRole::Result>(reply, "Popup_PlayerMenu")) {
                    GameManager::Get().DispatchEvent(GameEventType::UPDATE_MY_CLAN);
                }
            },
            true);
    });
}

void Popup_PlayerMenu::OnUse() { PlayClick(); }

bool Popup_PlayerMenu::InvokeAction(std::string_view action) {
    // Built once and searched in order. A new action needs a row here; a name without one is
    // passed on to UIPopup.
    static const std::pair<std::string_view, void (Popup_PlayerMenu::*)()> kActions[] = {
        {"OnInfo", &Popup_PlayerMenu::OnInfo},           {"OnMessage", &Popup_PlayerMenu::OnMessage},
        {"OnAdd", &Popup_PlayerMenu::OnAdd},             {"OnDelete", &Popup_PlayerMenu::OnDelete},
        {"OnPlayWith", &Popup_PlayerMenu::OnPlayWith},   {"OnKickClan", &Popup_PlayerMenu::OnKickClan},
        {"OnSetClanRole", &Popup_PlayerMenu::OnSetClanRole}, {"OnUse", &Popup_PlayerMenu::OnUse},
    };
    for (const auto& [name, handler] : kActions) {
        if (name == action) {
            (this->*handler)();
            return true;
        }
    }
    return UIPopup::InvokeAction(action);
}

void Popup_PlayerMenu::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("panelButtons", panelButtons);
    fields.Field("btAddFriend", btAddFriend);
    fields.Field("btRemoveFriend", btRemoveFriend);
    fields.Field("btPlayWith", btPlayWith);
    fields.Field("btKickClan", btKickClan);
    fields.Field("btSetClanRole", btSetClanRole);
    fields.Field("btMessage", btMessage);
    fields.Field("canvasGroup", canvasGroup);
}
