/*
 * Drives the clan page: fetching the player's clan, searching for others, the clan chat and the
 * buttons that change the clan. A GetClan reply is kept in data and its clan copied into the
 * player's tclan; the event sent afterwards makes Refresh draw from both. Notice and attendance
 * changes do not edit the labels but fetch the clan again once the server accepts. Chat events
 * copy the clan chat into messages, and the table callbacks then read that copy by row, so it must
 * be renewed before the table is reloaded. Replies and clicks reach the page through handles,
 * since it may be gone by then.
 */
#include "social/Tab_Teams.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <optional>
#include <utility>

#include "social/ClanHost.h"
#include "social/Popup_PlayerMenu.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/DateManager.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/text/UtilityDuration.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Template.h"
#include "engine/widgets/Selection.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "popups/Popup_SetEmblem.h"
#include "social/Popup_ClanFilter.h"
#include "social/Popup_ClanInfo.h"
#include "state/ClanRole.h"
#include "state/MyPlayer.h"
#include "state/StateHost.h"
#include "ui/Cell_Card.h"
#include "ui/PopupParts.h"
#include "ui/Popup_Input.h"
#include "ui/RichText.h"

namespace {

using LocalizerUtility::L;
using PopupParts::SetShown;
using PopupParts::SetText;

constexpr std::string_view kHideHelpsKey = "HIDE_TEAM_HELPS";

// An unknown id or a missing sprite empties and disables the image, so a reused cell does not keep
// the picture of its previous row.
void SetSprite(engine::Image* image, std::int32_t dataID) {
    if (!image) return;
    const ResourceItem* item = ResourceItem::Get(dataID);
    const auto sprite = item ? item->sprite.Get() : nullptr;
    image->sprite = sprite ? *sprite : engine::Sprite{};
    image->SetEnabled(static_cast<bool>(sprite));
}

// A cell without a label of that name is passed over, which lets row prefabs with different
// children share one fill routine.
void SetChildText(engine::SceneObject& cell, std::string_view name, std::string_view text) {
    if (auto* label = Utility::Get<engine::Label>(cell, name)) label->text = std::string(text);
}

// A ranking of -1 is drawn as a dash; other values, 0 included, are printed as they are.
std::string RankText(std::int32_t ranking) { return L("Rank_F", ranking == -1 ? std::string("-") : std::to_string(ranking)); }

std::uint32_t NowSeconds() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::string Ago(std::uint32_t createdAt) {
    // The subtraction is unsigned, so a line stamped ahead of this clock would wrap. With now at
    // 100 and createdAt at 103 the result is 0 rather than 4294967293.
    const std::uint32_t now = NowSeconds();
    return Utility::ToPrettyFormat(static_cast<int>(now > createdAt ? now - createdAt : 0));
}

std::int64_t MyID() {
    const MyPlayer* me = MyPlayer::Get();
    // Without a player this gives 0, which is also the sender id of system lines, so callers have
    // to tell those apart themselves.
    return me ? me->id() : 0;
}

bool IsRequest(std::int32_t type) {
    return type == ChatMessageType::ITEM_REQUEST || type == ChatMessageType::ITEM_REQUEST_REPLY;
}

// A line of the server keeps its markup; a player's shows it as typed.
std::string ShownText(const ChatManager::ChatMessage& m) {
    return m.senderID > 0 ? RichText::Escape(m.text) : m.text;
}

// The player menu is opened by its class name; without it the hub reports it missing.
// At the finger that tapped the row.
void ShowPlayerMenu(const TPlayer& target) {
    Popup_PlayerMenu::Show(Popup_PlayerMenu::Type::NORMAL, target, engine::Input::Get().Position(0), std::nullopt, {});
}

}  // namespace

void Tab_Teams::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("tabJoin", tabJoin);
    fields.Field("tabTeams", tabTeams);
    fields.Field("tabJoined", tabJoined);
    fields.Field("tab", tab);
    fields.Field("tableJoinTeams", tableJoinTeams);
    fields.Field("inputKeyword", inputKeyword);
    fields.Field("imgTeamLogo", imgTeamLogo);
    fields.Field("txtTeamName", txtTeamName);
    fields.Field("txtTeamMaster", txtTeamMaster);
    fields.Field("txtTeamMinLevel", txtTeamMinLevel);
    fields.Field("txtTeamNotice", txtTeamNotice);
    fields.Field("txtOnline", txtOnline);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("btAttendance", btAttendance);
    fields.Field("tableTeamChats", tableTeamChats);
    fields.Field("inputChat", inputChat);
    fields.Field("txtChat", txtChat);
    fields.Field("imgTabCardRequestsBadge", imgTabCardRequestsBadge);
    fields.Field("txtHelps", txtHelps);
    fields.Field("btChat", btChat);
    fields.Field("spriteAttendance", spriteAttendance);
    fields.Field("btSearchClan", btSearchClan);
    fields.Field("btClanFilter", btClanFilter);
    fields.Field("btCreateTeam", btCreateTeam);
    fields.Field("btInfoClan", btInfoClan);
    fields.Field("btChangeEmblem", btChangeEmblem);
    fields.Field("btChangeNotice", btChangeNotice);
    fields.Field("btUnlockClan", btUnlockClan);
    fields.Field("btInviteClan", btInviteClan);
    fields.Field("btWriteChat", btWriteChat);
    fields.Field("btSubmitChat", btSubmitChat);
    fields.Field("pageMembers", pageMembers);
    fields.Field("pageShop", pageShop);
}

// --- Life cycle ------------------------------------------------------------------

void Tab_Teams::OnCreate() {
    EventBehaviour::OnCreate();
    WireButtons();
    PlaceSubPages();
}

// The first call only sets firstFrameDone_, the second connects the listener, and later calls
// return at once. The connection is tried a single time: if tab is empty on that second call, the
// flag is still set and nothing is connected later.
void Tab_Teams::OnUpdate() {
    if (listensToTabs_) return;
    // The tab bar selects its default page on its own first frame; listening
    // from the frame after it keeps that selection from asking the server
    // while the lobby shows another page.
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        return;
    }
    if (UITabBar* bar = tab.Get()) {
        const engine::Handle<Tab_Teams> self(this);
        bar->onChanged.Connect([self] {
            // Only the card request tab fetches here, because its content is drawn from the clan
            // reply and should be current when it is opened.
            if (self && self->tab && self->tab->selected() == TAB_CARD_REQUESTS) self->RequestGet(false);
        }, engine::Handle<engine::Object>(this));
    }
    listensToTabs_ = true;
}

void Tab_Teams::WireButtons() {
    const engine::Handle<Tab_Teams> self(this);
    // bind itself refers to the local handle, but the click lambda copies it, so the handler
    // outlives WireButtons. A button that is not assigned is skipped.
    const auto bind = [&self](const engine::Handle<AnimatedButton>& button, void (Tab_Teams::*handler)()) {
        if (AnimatedButton* b = button.Get()) Utility::SetOnClick(*b, [self, handler] {
            if (self) (self.Get()->*handler)();
        });
    };
    bind(btSearchClan, &Tab_Teams::OnSearchClan);
    bind(btClanFilter, &Tab_Teams::OnClanFilter);
    bind(btCreateTeam, &Tab_Teams::OnCreateTeam);
    bind(btInfoClan, &Tab_Teams::OnInfoClan);
    bind(btChangeEmblem, &Tab_Teams::OnChangeEmblem);
    bind(btChangeNotice, &Tab_Teams::OnChangeNotice);
    bind(btAttendance, &Tab_Teams::OnAttendance);
    bind(btUnlockClan, &Tab_Teams::OnUnlockClan);
    bind(btInviteClan, &Tab_Teams::OnInviteClan);
    bind(btWriteChat, &Tab_Teams::OnChat);
    bind(btSubmitChat, &Tab_Teams::OnSubmitChat);
}

void Tab_Teams::PlaceSubPages() {
    for (const auto& [page, layoutName] : {std::pair{pageMembers.Get(), kMembersLayout}, std::pair{pageShop.Get(), kShopLayout}}) {
        // A page that already has a child of the layout's name is left alone, so the layout is not
        // placed twice.
        if (page == nullptr || page->FindChild(layoutName) != nullptr) continue;
        const auto layout = engine::Template::Load("UI/" + std::string(layoutName));
        if (!layout) continue;
        engine::RectTransform& placed = layout->Instantiate(page).Transform();
        // Anchors on opposite corners with a zero size delta make the layout fill its page and
        // follow it when it is resized.
        placed.SetAnchors({0, 0}, {1, 1});
        placed.SetPivot({0.5f, 0.5f});
        placed.SetAnchoredPosition({0, 0});
        placed.SetSizeDelta({0, 0});
    }
}

void Tab_Teams::OnStart() {
    EventBehaviour::OnStart();
    SetShown(tabJoin, true);
    // The typed line shows only while the player writes one.
    SetShown(inputChat, false);
    // Picks the view from the clan the player already has, so the right one shows before the first
    // GetClan reply. Without a player both views keep the state they had.
    if (const MyPlayer* me = MyPlayer::Get()) {
        if (UIAdvancedTableView* table = tableTeamChats.Get()) table->Initialize(this);
        SetShown(tabTeams, me->tclan == nullptr);
        SetShown(tabJoined, me->tclan != nullptr);
    }
}

void Tab_Teams::OnTabEnabled() {
    if (MyPlayer::Get()) RequestGet(false);
}

// --- The clan ------------------------------------------------------------------------

void Tab_Teams::RequestGet(bool withLoading) {
    // The callback holds a handle instead of this, as the page may be destroyed before the reply
    // comes. A null reply is dropped and leaves the page unchanged.
    const engine::Handle<Tab_Teams> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetClan, GetClan{},
        [self](const Client::PacketPtr& reply) {
            if (reply && self) self->HandleGetClan(*reply);
        },
        withLoading);
}

void Tab_Teams::HandleGetClan(const Packet& reply) {
    std::optional<GetClan::Result> result = Body<GetClan::Result>(reply, "Tab_Teams");
    if (!result) return;
    // A refusal is no answer about the clan: the page stays as it was.
    if (!StatusCode::IsSuccess(result->status)) {
        ClanHost::Reported(result->status, result->message);
        return;
    }
    // The result is moved from here, so the lines below must read the clan through data.
    data = std::make_unique<GetClan::Result>(std::move(*result));
    MyPlayer* me = MyPlayer::Get();
    // The player gets a copy of its own: changing the emblem in tclan later does not touch
    // data->clan. A reply without a clan clears tclan, which is how leaving a clan reaches the
    // rest of the page.
    if (me) me->tclan = data->clan ? std::make_unique<TClan>(CopyRecord(*data->clan)) : nullptr;
    if (me && me->tclan) {
        const engine::Handle<Tab_Teams> self(this);
        ChatManager::Get().RequestJoinClanChat(me->tclan->id, [self](const ChatManager::ChatPtr&) {
            if (self) self->Refresh();
        });
    } else {
        // A player without a clan sees the join view, so its list is filled straight away with the
        // current filter.
        OnSearchClan();
    }
    ShowViews();
    // Sent last, so that listeners, this page's own HandleEvent among them, find data, tclan and
    // the views already up to date.
    StateHost::Dispatch(GameEventType::MY_CLAN_UPDATED);
}

void Tab_Teams::ShowViews() {
    const MyPlayer* me = MyPlayer::Get();
    const bool hasClan = me && me->tclan;
    SetShown(tabTeams, !hasClan);
    SetShown(tabJoined, hasClan);
}

void Tab_Teams::Refresh() {
    EventBehaviour::Refresh();
    const MyPlayer* me = MyPlayer::Get();
    // Both are needed: the texts come from tclan, the attendance date from data. Before the first
    // reply tclan may be set while data is still null, and then nothing is drawn.
    if (!me || !me->tclan || !data) return;
    const TClan& clan = *me->tclan;
    SetText(txtTeamName, RichText::Escape(clan.name) + " Lv. " + std::to_string(clan.level));
    SetText(txtTeamMaster, RichText::Escape(clan.master));
    SetText(txtTeamNotice, RichText::Escape(clan.notice));
    SetText(txtTeamMinLevel, L("MinLevel_F", clan.minLevel));
    // The translation is joined into the format string before the numbers are filled in. If it
    // reads "Online", 12 members of 50 with 3 online give "12/50", then "Online: 3" on the next
    // line.
    SetText(txtOnline, Utility::SFormat("{0}/{1}\n" + L("Online") + ": {2}", clan.players.size(), clan.maxPlayers,
                                       clan.onlinePlayers));
    // Summed here from the member list; a member without a public record adds nothing.
    std::int64_t rankEXP = 0;
    for (const TPlayer& member : clan.players) {
        if (member.public_) rankEXP += member.public_->rankEXP;
    }
    SetText(txtRankEXP, Utility::ToMoneyNum(rankEXP) + "\n" + RankText(clan.ranking));
    SetSprite(imgTeamLogo.Get(), clan.emblemID);
    // The button shows only while the last attendance lies before today, so the fetch after a
    // successful attendance hides it.
    SetShown(btAttendance, data->lastAttendanceDate < DateManager::GetTodayDate());
}

void Tab_Teams::HandleEvent(GameEvent& e) {
    EventBehaviour::HandleEvent(e);
    switch (e.type) {
        // Only this event asks the server. MY_CLAN_UPDATED must do no more than draw, because
        // HandleGetClan sends it after each accepted reply and a fetch there would loop without
        // end.
        case GameEventType::UPDATE_MY_CLAN: RequestGet(false); break;
        case GameEventType::MY_CLAN_UPDATED: Refresh(); break;
        case GameEventType::CHAT_UPDATED:
            TakeClanChat();
            if (UIAdvancedTableView* table = tableTeamChats.Get()) {
                table->Initialize(this);
                // The list does not jump to the end under a finger that is dragging it; the event
                // below scrolls in either case.
                if (!table->dragging()) table->ScrollsToBottom();
            }
            break;
        case GameEventType::CHAT_MESSAGES_UPDATED:
            TakeClanChat();
            if (UIAdvancedTableView* table = tableTeamChats.Get()) {
                table->ReloadData();
                table->ScrollsToBottom();
            }
            break;
        default: break;
    }
}

void Tab_Teams::TakeClanChat() {
    // Cleared before the lookup, so that without a clan chat the list ends up empty instead of
    // keeping the previous clan's lines.
    messages.clear();
    const ChatManager::ChatPtr chat = ChatManager::Get().GetClanChat();
    if (!chat) return;
    for (const auto& [id, message] : chat->messages) messages.push_back(message);
}

// --- Search ----------------------------------------------------------------------------

void Tab_Teams::OnSearchClan() {
    SearchClans search;
    search.keyword = inputKeyword ? inputKeyword->Text() : std::string();
    search.minJoinLevel = minLevel;
    search.language = language;
    const engine::Handle<Tab_Teams> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::SearchClans, search,
        [self](const Client::PacketPtr& reply) {
            if (!reply || !self) return;
            std::optional<SearchClans::Result> result = Body<SearchClans::Result>(*reply, "Tab_Teams");
            if (!result) return;
            // Stored before the table is initialised, since both the row count and the fill
            // callback read from it.
            self->searchResults_ = std::move(result->clans);
            if (UITableView* table = self->tableJoinTeams.Get()) {
                table->Initialize(static_cast<int>(self->searchResults_.size()),
                                  [self](int i, engine::SceneObject& cell) {
                                      // The callback reads the current results, not those it was
                                      // made for. If a newer search found 3 clans and an old cell
                                      // asks for row 5, the check leaves that cell alone.
                                      if (self && i >= 0 && i < static_cast<int>(self->searchResults_.size())) {
                                          self->RefreshClan(i, cell, self->searchResults_[static_cast<std::size_t>(i)]);
                                      }
                                  },
                                  {});
            }
        },
        true);
}

void Tab_Teams::RefreshClan(int i, engine::SceneObject& cell, const TClanStub& clan) {
    // The rank shown is the place in the search result, so row 0 reads 1; it is not the clan's own
    // ranking.
    SetChildText(cell, "Rank", L("Rank_F", i + 1));
    SetChildText(cell, "Name", RichText::Escape(clan.name));
    SetChildText(cell, "Members", Utility::SFormat("{0}/{1}", clan.players, clan.maxPlayers));
    SetChildText(cell, "RankEXP", Utility::ToMoneyNum(clan.totalRankEXP));
    SetChildText(cell, "MinLevel", L("MinLevel_F", clan.minLevel));
    SetSprite(Utility::Get<engine::Image>(cell, "Icon"), clan.emblemID);
    if (AnimatedButton* button = cell.GetComponent<AnimatedButton>()) {
        // The id is copied because clan refers into searchResults_, which the next search replaces
        // while the cell's click handler may still exist.
        const std::int64_t id = clan.id;
        Utility::SetOnClick(*button, [id] {
            ClanHost::Click();
            if (auto* popup = ClanHost::Show<Popup_ClanInfo>()) popup->Initialize(id);
        });
    }
}

void Tab_Teams::OnClanFilter() {
    ClanHost::Click();
    // Its OK writes the filter back here and searches again.
    if (auto* filter = ClanHost::Show<Popup_ClanFilter>()) filter->Initialize(*this);
}

void Tab_Teams::OnCreateTeam() {
    ClanHost::Click();
    ClanHost::Show("Popup_CreateClan");
}

void Tab_Teams::OnUnlockClan() {
    ClanHost::Click();
    engine::Preferences::Get().SetInt(kHideHelpsKey, 0);
    engine::Preferences::Get().Save();
    // Only the join view is switched on and tabJoined is left as it is; the next clan reply sets
    // both again through ShowViews.
    SetShown(tabTeams, true);
}

// --- My clan ---------------------------------------------------------------------------

void Tab_Teams::OnInfoClan() {
    ClanHost::Click();
    // Takes the id from the last reply, so the button does nothing but click until one with a clan
    // has arrived.
    if (!data || !data->clan) return;
    if (auto* popup = ClanHost::Show<Popup_ClanInfo>()) popup->Initialize(data->clan->id);
}

void Tab_Teams::OnChangeEmblem() {
    ClanHost::Click();
    MyPlayer* me = MyPlayer::Get();
    // Roles are compared by order, so MASTER and higher may change the emblem, while the notice
    // below is open from SUB_MASTER upwards.
    if (!me || !me->tclan || me->clanRole() < ClanRole::MASTER) return;
    auto* chooser = ClanHost::Show<Popup_SetEmblem>();
    if (!chooser) return;
    const engine::Handle<Tab_Teams> self(this);
    chooser->Initialize(ResourceItem::Type::CLAN_EMBLEM, me->tclan->emblemID, [self](int emblem) {
        // The player is looked up again, because the clan may have been left or replaced while the
        // chooser was open.
        MyPlayer* player = MyPlayer::Get();
        if (!player || !player->tclan) return;
        // The emblem changes on screen at once, without waiting for the server. The packet has no
        // reply handler; the next accepted GetClan reply replaces tclan and this value with it.
        player->tclan->emblemID = emblem;
        if (self) SetSprite(self->imgTeamLogo.Get(), emblem);
        ChangeClanEmblem change;
        change.emblemDataID = emblem;
        WorldClient::Get().SendPacket(Packet::Type::ChangeClanEmblem, change, {}, false);
    });
}

void Tab_Teams::OnChangeNotice() {
    ClanHost::Click();
    const MyPlayer* me = MyPlayer::Get();
    if (!me || !me->tclan || me->clanRole() < ClanRole::SUB_MASTER) return;
    auto* input = ClanHost::Show<Popup_Input>();
    if (!input) return;
    const engine::Handle<Tab_Teams> self(this);
    input->Initialize(L("Popup_ChangeNotice"), me->tclan->notice, [self](const std::string& text) {
        ChangeClanNotice change;
        change.text = text;
        WorldClient::Get().SendPacket(
            Packet::Type::ChangeClanNotice, change,
            [self](const Client::PacketPtr& reply) {
                if (!reply) return;
                const std::optional<ChangeClanNotice::Result> result = Body<ChangeClanNotice::Result>(*reply, "Tab_Teams");
                if (!result || !ClanHost::Reported(result->status, result->message)) return;
                // The new notice is not written to the label here. It appears once the fetched
                // clan is drawn, so the page shows the text the server holds.
                if (self) self->RequestGet(true);
            },
            true);
        return true;
    }, static_cast<int>(kNoticeMaxLength));
}

void Tab_Teams::OnAttendance() {
    ClanHost::Click();
    const engine::Handle<Tab_Teams> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::ClanAttendance, ClanAttendance{},
        [self](const Client::PacketPtr& reply) {
            if (!reply) return;
            const std::optional<ClanAttendance::Result> result = Body<ClanAttendance::Result>(*reply, "Tab_Teams");
            if (!result || !ClanHost::Reported(result->status, result->message)) return;
            // The new attendance date comes with this fetch, and Refresh then decides whether the
            // button still shows.
            if (self) self->RequestGet(false);
        },
        true);
}

// --- Chat --------------------------------------------------------------------------------

void Tab_Teams::OnChat() {
    if (engine::InputField* field = inputChat.Get()) {
        // OnStart and each submit leave the field hidden, so it is shown before it is selected for
        // typing.
        field->Owner().SetActive(true);
        engine::Selection::Select(&field->Owner());
    }
}

void Tab_Teams::OnSubmitChat() {
    engine::InputField* field = inputChat.Get();
    if (!field) return;
    std::string text = field->Text();
    const auto first = text.find_first_not_of(" \t\r\n");
    // Trims both ends: for "  hi " first is 2 and the last match is 3, so two characters from 2
    // give "hi". A line of blanks finds no first character and must skip substr, which would throw
    // for that position.
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    field->SetText("");
    field->Owner().SetActive(false);
    // Tested after the field is cleared and hidden, so submitting an empty line simply closes the
    // input.
    if (text.empty()) return;
    // The line shows when the server pushes it back.
    if (const ChatManager::ChatPtr chat = ChatManager::Get().GetClanChat()) ChatManager::Get().SendMessage(chat->id, text);
}

// The pointer leads into messages and holds only until TakeClanChat refills it, so callers use it
// at once and do not store it. Null means the row has no message.
const ChatManager::ChatMessage* Tab_Teams::MessageAt(int section, int row) const {
    if (section != 0 || row < 0 || row >= static_cast<int>(messages.size())) return nullptr;
    return &messages[static_cast<std::size_t>(row)];
}

int Tab_Teams::NumberOfRowsInSection(int section) {
    // Sections other than 0 have a single row. MessageAt finds no message for it, so it becomes a
    // spacer of height 0.
    return section == 0 ? static_cast<int>(messages.size()) : 1;
}

int Tab_Teams::PrefabIndexForRow(int section, int row) {
    const ChatManager::ChatMessage* m = MessageAt(section, row);
    if (!m) return ChatRow::SPACER;
    const bool mine = m->senderID == MyID();
    switch (m->type) {
        case ChatMessageType::NORMAL:
            // Sender 0 has to be tested before mine: with no player loaded MyID is 0 too, and a
            // system line would be drawn as the player's own.
            if (m->senderID == 0) return ChatRow::SYSTEM;
            return mine ? ChatRow::MINE : ChatRow::OTHER;
        case ChatMessageType::NOTICE: return ChatRow::SYSTEM;
        case ChatMessageType::ITEM_REQUEST:
        case ChatMessageType::ITEM_REQUEST_REPLY: return mine ? ChatRow::REQUEST_MINE : ChatRow::REQUEST_OTHER;
        // Message types not handled above keep their row, so row numbers still match messages, but
        // it takes no height.
        default: return ChatRow::SPACER;
    }
}

// Turns a height in layout units into drawn units, rounded to the nearest whole number. If kScale
// were 1.5, a height of 41 would give 61.5 and so 62.
int Tab_Teams::ChatRow::Drawn(int reckoned) { return static_cast<int>(std::lround(static_cast<float>(reckoned) * kScale)); }

int Tab_Teams::GetHeightForRow(int section, int row) {
    const ChatManager::ChatMessage* m = MessageAt(section, row);
    const int prefab = PrefabIndexForRow(section, row);
    if (!m || prefab == ChatRow::SPACER) return 0;
    if (prefab == ChatRow::REQUEST_MINE || prefab == ChatRow::REQUEST_OTHER) return ChatRow::Drawn(ChatRow::kRequestHeight);
    // The width must match the prefab picked for the row, because it decides where the text wraps
    // and so how high it gets.
    const float width = prefab == ChatRow::SYSTEM ? ChatRow::kSystemWidth
                        : prefab == ChatRow::MINE ? ChatRow::kMineWidth
                                                  : ChatRow::kOtherWidth;
    const int padding = prefab == ChatRow::SYSTEM ? ChatRow::kSystemPadding : ChatRow::kPlayerPadding;
    const engine::Label* measure = txtChat.Get();
    const int drawnText =
        measure ? UIAdvancedTableView::MeasuredHeight(*measure, ShownText(*m), width * ChatRow::kScale, 0) : 0;
    // The measured height is in drawn units, but the minimum and the padding are in layout units.
    // It is scaled back before they are combined, and Drawn then scales the sum once.
    const int text = static_cast<int>(static_cast<float>(drawnText) / ChatRow::kScale);
    return ChatRow::Drawn(std::max(ChatRow::kMinTextHeight, text) + padding);
}

void Tab_Teams::RefreshCellForRow(int section, int row, engine::SceneObject& obj) {
    const ChatManager::ChatMessage* m = MessageAt(section, row);
    if (!m) return;
    SetChildText(obj, "Name", RichText::Escape(m->senderName));
    SetChildText(obj, "CreatedAt", Ago(m->createdAt));
    SetChildText(obj, "Chat", ShownText(*m));
    if (IsRequest(m->type)) {
        if (auto* card = Utility::Get<Cell_Card>(obj, "Cell_Card")) {
            TItem item;
            // Only the low 32 bits of param2 are the item's data id: 0x100000005 gives 5.
            item.dataID = static_cast<std::int32_t>(m->param2 & 0xFFFFFFFF);
            CardCellOptions options;
            options.showCount = true;
            card->Refresh(&item, options);
            // The card asked for is no one's copy here: it has no level to show.
            if (engine::SceneObject* level = card->Owner().FindChild("Level")) level->SetActive(false);
            // The row's tap is the row's, as for every chat line.
            if (card->bt) card->bt->SetEnabled(false);
        }
        return;
    }
    if (auto* profile = Utility::Get<engine::Image>(obj, "Profile")) {
        // An id with no resource falls back to EMBLEM_1, as SetSprite would otherwise leave the
        // profile picture off.
        SetSprite(profile, ResourceItem::Get(m->senderEmblemID) ? m->senderEmblemID : ItemIDs::EMBLEM_1);
    }
}

void Tab_Teams::RowClicked(int section, int row) {
    const ChatManager::ChatMessage* m = MessageAt(section, row);
    // No menu opens for server lines, card requests or the player's own lines.
    if (!m || m->senderID <= 0 || IsRequest(m->type) || m->senderID == MyID()) return;
    // A chat line carries little about its sender, so the menu gets a record with only the id and
    // the name filled in.
    TPlayer target;
    target.id = m->senderID;
    target.public_ = std::make_unique<TPlayerPublic>();
    target.public_->name = m->senderName;
    ShowPlayerMenu(target);
}
