/*
 * Shows one clan fetched by id and sends the player's requests to join it, leave it or change its
 * description. Initialize asks the server, ShowReply stores the answer in tclan and sets the
 * buttons, and Refresh draws the texts and the member table from it. No change is made to tclan
 * locally: an accepted join or leave raises UPDATE_MY_CLAN and closes the popup, and an accepted
 * description fetches the clan again. Replies and dialog answers come later, so their callbacks
 * hold a handle and test it.
 */
#include "social/Popup_ClanInfo.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "social/ClanParts.h"
#include "social/Popup_EditClan.h"
#include "social/Popup_PlayerMenu.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"
#include "ui/Popup_Input.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;

// The lowest role value that gets the role marks in the member list and may change the
// description.
constexpr int kSubMaster = 800;
constexpr int kDescLimit = 128;

// The player's own clan, as opposed to the one shown in tclan; null without a player or a clan.
const TClan* MyClan() {
    const MyPlayer* player = MyPlayer::Get();
    return player ? player->tclan.get() : nullptr;
}

}  // namespace

void Popup_ClanInfo::OnCreate() {
    UIPopup::OnCreate();
    // The contents stay hidden until ShowReply has a clan to fill them with, so the unfilled
    // layout is not seen.
    SetShown(contents, false);
}

void Popup_ClanInfo::Initialize(std::int64_t id) {
    clanID = id;
    // Such an id names no clan, so the popup closes without asking the server.
    if (id <= 0) {
        Hide();
        return;
    }
    GetClan request;
    request.clanID = id;
    const engine::Handle<Popup_ClanInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetClan, request,
        [self, id](const Client::PacketPtr& reply) {
            if (!self) return;
            std::optional<GetClan::Result> result = Body<GetClan::Result>(reply, "Popup_ClanInfo");
            // Without a result there is nothing to show, and on a first load the popup would stay
            // open with its contents hidden.
            if (!result) {
                self->Hide();
                return;
            }
            self->ShowReply(id, std::move(*result));
        },
        true);
}

void Popup_ClanInfo::ShowReply(std::int64_t id, GetClan::Result reply) {
    clanID = id;
    tclan = std::move(reply.clan);
    // A readable reply may still carry no clan; the popup closes then too, and Refresh and the
    // actions find tclan null.
    if (!tclan) {
        Hide();
        return;
    }
    SetShown(contents, true);
    const MyPlayer* player = MyPlayer::Get();
    const TClan* mine = MyClan();
    // Joining is offered only to a player who is in no clan and has no request waiting here. A
    // member of another clan therefore sees neither the join nor the leave button.
    SetShown(btJoin, !reply.hasJoinRequest && mine == nullptr);
    SetShown(btLeave, mine != nullptr && mine->id == id);
    SetShown(btManage, mine != nullptr && player != nullptr && mine->masterPlayerID == player->id());
    Refresh();
    std::string exp = Utility::ToMoneyNum(tclan->exp);
    // Without a positive maximum only the points are shown, with no "/ 0" behind them.
    if (tclan->maxEXP > 0) exp += " / " + std::to_string(tclan->maxEXP);
    SetText(txtEXP, exp);
    if (engine::Slider* bar = imgEXP.Get()) {
        // The division is done in double because whole numbers would give 0 until the bar is full:
        // 150 of 600 gives 0.25. The divisor is at least 1, so a maximum of 0 does not divide by
        // zero.
        bar->SetValue(static_cast<float>(static_cast<double>(tclan->exp) / std::max(1, tclan->maxEXP)));
    }
}

void Popup_ClanInfo::Refresh() {
    UIPopup::Refresh();
    // Before the first reply there is no clan to draw. The buttons and the experience bar are not
    // redrawn here; ShowReply sets them.
    if (!tclan) return;
    SetText(txtName, ClanParts::PlayerText(tclan->name) + " Lv. " + std::to_string(tclan->level));
    SetText(txtMaster, ClanParts::PlayerText(tclan->master));
    SetText(txtMinLevel, LocalizerUtility::L("MinLevel_F", tclan->minLevel));
    SetText(txtDesc, ClanParts::PlayerText(tclan->desc));
    ClanParts::SetEmblem(imgClanLogo.Get(), tclan->emblemID);
    // With 12 members of 30 and 4 online this gives "12/30", a line break, the localised word for
    // online and ": 4".
    SetText(txtMembers, Utility::SFormat("{0}/{1}\n", tclan->players.size(), tclan->maxPlayers) +
                            LocalizerUtility::L("Online") + Utility::SFormat(": {0}", tclan->onlinePlayers));
    SetText(txtTotalRankEXP,
            Utility::ToMoneyNum(tclan->totalRankEXP) + "\n" + ClanParts::RankText(tclan->ranking));
    if (UITableView* table = tableMembers.Get()) {
        table->Initialize(static_cast<int>(tclan->players.size()),
                          [this](int index, engine::SceneObject& row) { FillMember(index, row); }, nullptr);
    }
}

void Popup_ClanInfo::FillMember(int index, engine::SceneObject& row) {
    // The row count was given to the table in Refresh while the row reads tclan now, so the index
    // is checked against the current list.
    if (!tclan || index < 0 || index >= static_cast<int>(tclan->players.size())) return;
    const TPlayer& member = tclan->players[static_cast<std::size_t>(index)];
    const TPlayerPublic* profile = member.public_.get();
    // The rank is the row's place in the list as the server sent it, counted from 1; nothing is
    // sorted here. A member without a profile keeps the row, with an empty name, 0 points, no
    // status and no emblem.
    Utility::SetChildText(row, "Rank", LocalizerUtility::L("Rank_F", index + 1));
    Utility::SetChildText(row, "Name", profile ? ClanParts::PlayerText(profile->name) : std::string());
    Utility::SetChildText(row, "RankEXP", Utility::ToMoneyNum(profile ? profile->rankEXP : 0));
    Utility::SetChildText(row, "Status",
                          profile && profile->online ? LocalizerUtility::L("Popup_GlobalChats_Online") : std::string());
    // A member without clan data counts as unmarked. Both marks are set either way, so a row
    // filled again for another member does not keep the old ones.
    const bool marked = member.clan && member.clan->role >= kSubMaster;
    PopupParts::SetChildShown(row, "RoleIcon", marked);
    PopupParts::SetChildShown(row, "Role", marked);
    ClanParts::SetEmblem(Utility::Get<engine::Image>(row, "Icon"), profile ? profile->emblemDataID : 0);
    if (auto* button = row.GetComponent<AnimatedButton>()) {
        Utility::SetOnClick(*button, [self = engine::Handle<Popup_ClanInfo>(this), index] {
            GameManager::Get().PlayClick();
            // The member is looked up again at the press, since a reload may have replaced the
            // list by a shorter one after the row was filled. The menu opens for whoever holds
            // that index now.
            if (!self || !self->tclan || index >= static_cast<int>(self->tclan->players.size())) return;
            Popup_PlayerMenu::Show(Popup_PlayerMenu::Type::CLAN, self->tclan->players[static_cast<std::size_t>(index)],
                                   engine::Input::Get().Position(0), std::nullopt, {});
        });
    }
}

bool Popup_ClanInfo::IsMyClan() const {
    const TClan* mine = MyClan();
    // The two clans are separate objects, the player's own and the fetched one, so they are
    // compared by id.
    return tclan && mine != nullptr && mine->id == tclan->id;
}

// Shared path of the join, leave and description requests: the caller names Result, Request is
// deduced, and `done` runs only after an accepted status and while the popup still exists. It is a
// plain function that captures nothing, so it works only on the popup it is given.
template <class Result, class Request>
void Popup_ClanInfo::SendChange(Packet::Type type, const Request& request, void (*done)(Popup_ClanInfo&)) {
    const engine::Handle<Popup_ClanInfo> self(this);
    WorldClient::Get().SendPacket(
        type, request,
        [self, done](const Client::PacketPtr& reply) {
            const std::optional<Result> result = Body<Result>(reply, "Popup_ClanInfo");
            // The missing result must be tested first, as the status is read through it.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            if (self) done(*self);
        },
        true);
}

namespace {

void ChangedAndClose(Popup_ClanInfo& popup) {
    // The event goes out before Hide, so its listeners run while this popup is still up.
    GameManager::Get().DispatchEvent(GameEventType::UPDATE_MY_CLAN);
    popup.Hide();
}

void Reload(Popup_ClanInfo& popup) {
    // Fetching again makes the popup show the description as the server holds it, not as it was
    // typed.
    if (popup.tclan) popup.Initialize(popup.tclan->id);
}

}  // namespace

void Popup_ClanInfo::OnJoin() {
    PlayClick();
    if (!tclan) return;
    const engine::Handle<Popup_ClanInfo> self(this);
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("AlertJoinClan"), [self](int result) {
        // Only 1 counts as consent. The clan is read when the answer comes, not when the question
        // was asked, so the request names the clan shown at that moment.
        if (result != 1 || !self || !self->tclan) return;
        JoinClan request;
        request.id = self->tclan->id;
        self->SendChange<JoinClan::Result>(Packet::Type::JoinClan, request, ChangedAndClose);
    });
}

void Popup_ClanInfo::OnLeave() {
    PlayClick();
    const engine::Handle<Popup_ClanInfo> self(this);
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("AlertLeaveClan"), [self](int result) {
        if (result != 1 || !self) return;
        // The request carries no clan id, so unlike joining this does not need tclan.
        self->SendChange<LeaveClan::Result>(Packet::Type::LeaveClan, LeaveClan{}, ChangedAndClose);
    });
}

void Popup_ClanInfo::OnChangeDesc() {
    PlayClick();
    const MyPlayer* player = MyPlayer::Get();
    // IsMyClan is true only with a loaded clan, which is why tclan->desc can be read below without
    // another test. The role must be at least 800.
    if (!IsMyClan() || player == nullptr || player->clanRole() < kSubMaster) return;
    auto* input = GameManager::Get().ShowPopup<Popup_Input>();
    if (input == nullptr) return;
    const engine::Handle<Popup_ClanInfo> self(this);
    input->Initialize(
        LocalizerUtility::L("Popup_ChangeDesc"), tclan->desc,
        [self](const std::string& text) {
            if (!self) return true;
            ChangeClanDesc request;
            request.text = text;
            // The typed text is only sent; tclan keeps the old description until Reload brings the
            // new one, and a refusal leaves the popup as it was.
            self->SendChange<ChangeClanDesc::Result>(Packet::Type::ChangeClanDesc, request, Reload);
            return true;
        },
        kDescLimit);
}

void Popup_ClanInfo::OnManage() {
    PlayClick();
    GameManager::Get().ShowPopup<Popup_EditClan>();
}

void Popup_ClanInfo::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    // The shown clan is fetched again even when it is not the player's own, because the join and
    // leave buttons depend on the player's clan as well. Without a loaded clan there is nothing to
    // fetch again.
    if (e.type == GameEventType::UPDATE_MY_CLAN && tclan) Initialize(tclan->id);
}

bool Popup_ClanInfo::InvokeAction(std::string_view action) {
    if (action == "OnJoin") {
        OnJoin();
    } else if (action == "OnLeave") {
        OnLeave();
    } else if (action == "OnChangeDesc") {
        OnChangeDesc();
    } else if (action == "OnManage") {
        OnManage();
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_ClanInfo::DescribeFields(engine::Fields& fields) {
    // The base's fields come first, then the widgets. clanID and tclan are left out, as they are
    // filled by Initialize and the reply.
    UIPopup::DescribeFields(fields);
    fields.Field("tableMembers", tableMembers);
    fields.Field("imgClanLogo", imgClanLogo);
    fields.Field("txtName", txtName);
    fields.Field("txtDesc", txtDesc);
    fields.Field("txtMaster", txtMaster);
    fields.Field("txtMinLevel", txtMinLevel);
    fields.Field("txtEXP", txtEXP);
    fields.Field("imgEXP", imgEXP);
    fields.Field("txtMembers", txtMembers);
    fields.Field("txtTotalRankEXP", txtTotalRankEXP);
    fields.Field("txtOnline", txtOnline);
    fields.Field("btJoin", btJoin);
    fields.Field("btLeave", btLeave);
    fields.Field("btManage", btManage);
}
