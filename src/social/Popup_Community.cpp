/*
 * Shows the chats of the store one tab at a time and sends what the player types. Joins, tab
 * changes and store events all end in Refresh, which picks the chat of the current tab, gathers
 * its lines and reloads the table; the table then asks back for row counts, templates, heights and
 * contents. Those answers depend on the tab, _friendChats, _selectedChat and _chatMessages
 * together, so these must agree before the reload. Sent lines are not added here: they appear when
 * the store reports them.
 */
#include "social/Popup_Community.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityText.h"
#include "engine/Fields.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Selection.h"
#include "engine/widgets/TextLayout.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Popup_SelectPlayer.h"
#include "social/SocialParts.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"

namespace {

using ChatPtr = ChatManager::ChatPtr;
using PopupParts::SetShown;

// The lobby's clan page, for LOBBY_SHOW_TAB.
constexpr int kLobbyClanPage = 4;

std::int64_t MyID() {
    const MyPlayer* me = MyPlayer::Get();
    return me != nullptr ? me->id() : 0;
}

// No player, no public record and no clan all come out as an id of 0 or less, which Refresh treats
// as having no clan.
std::int64_t MyClanID() {
    const MyPlayer* me = MyPlayer::Get();
    return me != nullptr && me->tplayer().public_ ? me->tplayer().public_->clanID : 0;
}

void SetChildText(engine::SceneObject& row, std::string_view name, const std::string& text) {
    Utility::SetChildText(row, name, text);
}

}  // namespace

// --- Life ---------------------------------------------------------------------------

void Popup_Community::OnCreate() {
    UIPopup::OnCreate();
    // Paired with RemoveListener in OnDestroy; without that the store would go on notifying a
    // window that is gone.
    ChatManager::Get().AddListener(*this);
    if (UITabBar* bar = tabBar.Get()) {
        const engine::Handle<Popup_Community> self(this);
        bar->onChanged.Connect(
            [self] {
                if (self) self->OnTabChanged();
            },
            self);
    }
}

void Popup_Community::OnStart() {
    if (UIAdvancedTableView* list = table.Get()) list->Initialize(this);
    UIPopup::OnStart();
    if (engine::InputField* input = inputChat.Get()) engine::Selection::Select(&input->Owner());
    const engine::Handle<Popup_Community> self(this);
    // The reply can arrive after the window is destroyed, hence the handle instead of a plain
    // this; the same holds for the other callbacks here.
    ChatManager::Get().RequestChatList([self] {
        if (self) self->Refresh();
    });
}

void Popup_Community::OnDestroy() {
    ChatManager::Get().RemoveListener(*this);
    UIPopup::OnDestroy();
}

void Popup_Community::Initialize(std::int64_t targetID) {
    // The list tab is chosen first because Refresh moves on from there: once the joined chat is
    // selected, it switches the bar to the chat's own tab.
    if (UITabBar* bar = tabBar.Get()) bar->SetSelected(TAB_FRIENDS);
    GameManager::Get().ShowLoading();
    const engine::Handle<Popup_Community> self(this);
    const ChatManager::ChatCallback joined = [self](const ChatPtr& chat) {
        // Comes before the check of self, so that the loading overlay goes away even if the window
        // was closed while waiting.
        GameManager::Get().HideLoading();
        if (!self) return;
        if (!chat) {
            self->Hide();
            return;
        }
        self->SelectAndRefresh(chat);
    };
    // Sent here rather than through the store's request, which ends silently
    // without a reply: a window left waiting would hold the loading overlay.
    JoinChat request;
    request.targetID = targetID;
    WorldClient::Get().SendPacket(Packet::Type::JoinChat, request, [joined](const Client::PacketPtr& reply) {
        if (reply) {
            ChatManager::Get().HandleJoinChatResult(reply, joined);
        } else {
            joined(nullptr);
        }
    });
}

int Popup_Community::tab() const {
    // Before the bar's first frame nothing is selected: the first tab shows.
    return tabBar ? std::max(0, tabBar->selected()) : TAB_ALL;
}

void Popup_Community::OnTabChanged() {
    // A selection left over from another tab would make Refresh on the list tab jump straight to
    // the one-to-one tab, and the player could never get back to the list.
    if (tab() != TAB_FRIENDS_TO) _selectedChat = nullptr;
    Refresh();
    if (UIAdvancedTableView* list = table.Get()) list->ScrollsToBottom();
}

void Popup_Community::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    if (e.type != GameEventType::CHAT_UPDATED && e.type != GameEventType::CHAT_MESSAGES_UPDATED) return;
    Refresh();
    UIAdvancedTableView* list = table.Get();
    // While the player drags the table, new lines do not pull the view down.
    if (list != nullptr && !list->dragging()) list->ScrollsToBottom();
}

// --- Drawing ------------------------------------------------------------------------

void Popup_Community::Refresh() {
    UIPopup::Refresh();
    _temp.clear();
    const auto setInputInteractable = [this](bool interactable) {
        engine::InputField* input = inputChat.Get();
        if (input == nullptr) return;
        if (auto* group = input->Owner().GetComponent<engine::CanvasGroup>()) group->interactable = interactable;
    };
    // Reset on each redraw, since the room tab may have disabled the input on an earlier one.
    setInputInteractable(true);
    ChatManager& store = ChatManager::Get();
    switch (tab()) {
        case TAB_ALL:
            _selectedChat = store.edgeServerChat;
            Collect(_selectedChat);
            break;
        case TAB_FRIENDS:
            // A selected chat has no place on the list tab. OnTabChanged keeps the selection for
            // the one-to-one tab and calls Refresh again, so this outer call must not go on to
            // rebuild the rows.
            if (_selectedChat && tabBar) {
                // The tab change draws the chat.
                tabBar->SetSelected(TAB_FRIENDS_TO);
                return;
            }
            // The index keeps the last list's chats; the list keeps their order.
            _friendChats.emplace();
            for (const ChatPtr& chat : store.chats) {
                if (chat->type != TChat::Type::Direct) continue;
                const auto indexed = store.chatsByTargetID.find(chat->GetTargetID());
                // The pointers are compared, not just the targets: of two direct chats with the
                // same player, only the one the index holds is listed.
                if (indexed != store.chatsByTargetID.end() && indexed->second == chat) _friendChats->push_back(chat);
            }
            break;
        case TAB_FRIENDS_TO:
            if (_selectedChat) {
                PopupParts::SetText(txtTabFrindsTo, "@" + _selectedChat->name);
                _friendChats.reset();
                Collect(_selectedChat);
            } else if (tabBar) {
                // The list is drawn by the tab change; the rest below still runs.
                tabBar->SetSelected(TAB_FRIENDS);
            }
            break;
        case TAB_CLAN:
            _selectedChat = store.GetClanChat();
            Collect(_selectedChat);
            break;
        case TAB_ROOM:
            // Lines on this tab go to the room's server, so typing is possible only while the
            // player is in a room.
            setInputInteractable(Room::Get() != nullptr);
            _selectedChat = store.fakeRoomChat;
            Collect(_selectedChat);
            break;
        default: break;
    }
    // Read again: the bar may have moved above.
    const int shown = tab();
    SetShown(tabFriendsTo, shown == TAB_FRIENDS_TO);
    SetShown(panelFriendEmpty, false);
    SetShown(panelClanEmpty, shown == TAB_CLAN && MyClanID() <= 0);
    _chatMessages.clear();
    // _temp is a map keyed by message id, so the rows come out in ascending id order, the newest
    // ids at the bottom where the window scrolls.
    for (const auto& [id, message] : _temp) _chatMessages.push_back(message);
    // Reloading comes last because the table reads its rows through the delegate methods below,
    // which index _chatMessages and _friendChats.
    if (UIAdvancedTableView* list = table.Get()) list->ReloadData();
}

// Copies the lines, so the rows do not change under the table when the store does. A null chat
// adds nothing, which leaves the tab empty; a repeated id overwrites the earlier line.
void Popup_Community::Collect(const ChatPtr& chat) {
    if (!chat) return;
    for (const auto& [id, message] : chat->messages) _temp[id] = message;
}

// On the list tab this opens the chat in its own tab. A null chat on the one-to-one tab sends the
// bar back to the list.
void Popup_Community::SelectAndRefresh(const ChatPtr& chat) {
    _selectedChat = chat;
    Refresh();
}

// --- Rows ---------------------------------------------------------------------------

bool Popup_Community::ShowsChatList() const {
    return tab() == TAB_FRIENDS && _friendChats && !_friendChats->empty();
}

// A list that has not been built yet counts as empty. With no chat selected, the list tab
// satisfies exactly one of this and ShowsChatList.
bool Popup_Community::ShowsNoChats() const {
    return tab() == TAB_FRIENDS && !_selectedChat && (!_friendChats || _friendChats->empty());
}

const ChatManager::ChatMessage* Popup_Community::MessageAt(int row) const {
    if (row < 0 || row >= static_cast<int>(_chatMessages.size())) return nullptr;
    return &_chatMessages[static_cast<std::size_t>(row)];
}

int Popup_Community::NumberOfRowsInSection(int) {
    // The placeholder for an empty list is itself a row, so the count is 1 and not 0.
    if (ShowsNoChats()) return 1;
    if (tab() == TAB_FRIENDS && _friendChats) return static_cast<int>(_friendChats->size());
    return static_cast<int>(_chatMessages.size());
}

int Popup_Community::PrefabIndexForRow(int, int row) {
    if (ShowsChatList()) return kRowPlain;
    if (ShowsNoChats()) return kRowNoChats;
    const ChatManager::ChatMessage* message = MessageAt(row);
    if (message == nullptr) return kRowPlain;
    // Tested before the sender, so the player's own promotions use the party template too, not the
    // bubble of their normal lines.
    if (message->type == ChatMessageType::PARTY_PROMOTION) return kRowParty;
    if (message->type != ChatMessageType::NORMAL) return kRowPlain;
    return message->senderID == MyID() ? kRowMine : kRowOthers;
}

int Popup_Community::GetHeightForRow(int section, int row) {
    const int prefab = PrefabIndexForRow(section, row);
    // Only the two bubble templates are measured; other rows report 0. Those two are chosen only
    // when MessageAt finds a message, so the unchecked access below never meets null.
    if (prefab != kRowMine && prefab != kRowOthers) return 0;
    return MeasureLine(MessageAt(row)->text, prefab == kRowMine);
}

int Popup_Community::MeasureLine(const std::string& text, bool mine) const {
    int height = 0;
    // The label supplies the font size and line spacing, so it has to match the text in the
    // bubbles. Without it the height stays 0 and the minimum applies.
    if (const engine::Label* label = txtChat.Get()) {
        engine::TextStyle style;
        style.fontSize = label->fontSize;
        style.lineSpacing = label->lineSpacing;
        style.wrapWidth = static_cast<float>(mine ? kMineTextWidth : kOthersTextWidth);
        const engine::TextLines lines = engine::LayOutText(text, {}, style, engine::TextMetrics::Current());
        height = static_cast<int>(lines.Size().y);
    }
    // A text 20 high is raised to 33 and gives 132; one 80 high gives 179.
    return std::max(kMinTextHeight, height) + kRowPadding;
}

void Popup_Community::RefreshCellForRow(int, int row, engine::SceneObject& obj) {
    // The placeholder row has no data to fill in and must not be looked up as a message.
    if (ShowsNoChats()) return;
    if (ShowsChatList()) {
        if (row >= 0 && row < static_cast<int>(_friendChats->size())) {
            FillChatListRow(*(*_friendChats)[static_cast<std::size_t>(row)], obj);
        }
        return;
    }
    if (const ChatManager::ChatMessage* message = MessageAt(row)) FillMessageRow(*message, obj);
}

void Popup_Community::FillChatListRow(const ChatManager::Chat& chat, engine::SceneObject& row) {
    // A chat has no emblem of its own: the row shows the one players fall back on.
    SocialParts::Show(Utility::Get<engine::Image>(row, "Profile"), SocialParts::ItemSprite(SocialParts::kFallbackEmblem));
    // Names and messages are escaped so that markup typed by a player shows as text instead of
    // styling the row.
    SetChildText(row, "Name", RichText::Escape(chat.name));
    SetChildText(row, "Body", RichText::Escape(chat.lastMessage));
    SetChildText(row, "CreatedAt", chat.updatedAt > 0 ? SocialParts::AgoText(chat.updatedAt) : "");
}

void Popup_Community::FillMessageRow(const ChatManager::ChatMessage& message, engine::SceneObject& row) {
    SetChildText(row, "Name", RichText::Escape(message.senderName));
    if (auto* profile = Utility::Get<engine::Image>(row, "Profile")) {
        engine::Sprite sprite = SocialParts::ItemSprite(message.senderEmblemID);
        // A sender whose emblem has no sprite gets the default one, if the global art is loaded.
        if (!sprite) {
            if (const GlobalData* art = GlobalData::Get()) sprite = art->spriteEmblemDefault;
        }
        SocialParts::Show(profile, sprite);
    }
    SetChildText(row, "CreatedAt", SocialParts::AgoText(message.createdAt));
    if (message.type != ChatMessageType::PARTY_PROMOTION) {
        SetChildText(row, "Body", RichText::Escape(message.text));
        return;
    }
    SetChildText(row, "Body", "[PARTY] " + RichText::Escape(message.text));
    auto* join = Utility::Get<AnimatedButton>(row, "Join");
    if (join == nullptr) return;
    const Room* room = Room::Get();
    // The button is disabled only for the room the player is already in; a player without a room
    // can join any promoted one. For promotions param1 carries the room's id, set in WriteChat.
    join->SetInteractable(room == nullptr || room->id != message.param1);
    // Copied out because the message lives in _chatMessages, which the next Refresh rebuilds while
    // the button may still hold its handler.
    const std::int64_t roomID = message.param1;
    Utility::SetOnClick(*join, [roomID] {
        GameManager::Get().ShowLoading();
        JoinRoom request;
        request.id = roomID;
        EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, request);
    });
}

void Popup_Community::RowClicked(int, int row) {
    PlayClick();
    if (ShowsChatList()) {
        // The row index is checked against the current list, as in MessageAt.
        if (row < 0 || row >= static_cast<int>(_friendChats->size())) return;
        // This is a shared pointer of its own, so the chat survives when Refresh drops
        // _friendChats on the way to the one-to-one tab.
        _selectedChat = (*_friendChats)[static_cast<std::size_t>(row)];
        const engine::Handle<Popup_Community> self(this);
        ChatManager::Get().RequestJoinChat(_selectedChat->id, [self](const ChatPtr& chat) {
            if (self) self->SelectAndRefresh(chat);
        });
        // Opens the chat at once with the lines the store already has; the join reply refreshes it
        // again.
        Refresh();
        return;
    }
    if (ShowsNoChats()) return;
    const ChatManager::ChatMessage* message = MessageAt(row);
    // Lines of no player (the channel's tip, server notices) have no profile.
    if (message == nullptr || message->senderID <= 0) return;
    if (auto* info = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) info->Initialize(message->senderID);
}

// --- Buttons ------------------------------------------------------------------------

void Popup_Community::OnSubmit() {
    const int shown = tab();
    // Leaves before the input is cleared, so the text stays when a promotion has no room to point
    // to.
    if (shown == TAB_PARTY_PROMOTION && Room::Get() == nullptr) return;
    engine::InputField* input = inputChat.Get();
    if (input == nullptr) return;
    // The text is copied into its own string because the input is emptied right after. Blank input
    // is cleared as well, but nothing is sent.
    const std::string text(Utility::Trim(input->Text()));
    input->SetText("");
    if (text.empty()) return;
    // Room lines go to the edge server as Say, while every other tab writes to a chat through the
    // world server.
    if (shown == TAB_ROOM) {
        Say say;
        say.text = text;
        EdgeClient::Get().SendPacket(Packet::Type::Say, say);
        return;
    }
    if (shown == TAB_PARTY_PROMOTION) {
        // Promotions go to the channel, where every player of the server reads them.
        if (const ChatPtr& channel = ChatManager::Get().edgeServerChat) WriteChat(channel->id, text, true);
        return;
    }
    // On the remaining tabs the selection made by Refresh decides the target; with none, as on the
    // list tab, nothing is sent.
    if (_selectedChat) WriteChat(_selectedChat->id, text, false);
}

// The method hides the request type of the same name, which is why the type is written with a
// leading ::.
void Popup_Community::WriteChat(std::int64_t chatID, const std::string& text, bool promotion) {
    ::WriteChat request;
    request.chatID = chatID;
    request.message = std::make_unique<TChatMessage>();
    request.message->text = text;
    request.message->type = promotion ? ChatMessageType::PARTY_PROMOTION : ChatMessageType::NORMAL;
    const Room* room = Room::Get();
    // A promotion carries the room's id for the Join button in FillMessageRow; a normal line
    // carries 0.
    request.message->param1 = promotion && room != nullptr ? room->id : 0;
    WorldClient::Get().SendPacket(Packet::Type::WriteChat, request);
}

void Popup_Community::OnSelectFriend() {
    PlayClick();
    auto* picker = GameManager::Get().ShowPopup<Popup_SelectPlayer>();
    if (picker == nullptr) return;
    const engine::Handle<Popup_Community> self(this);
    // Two waits follow each other, the player's choice and then the join reply, and the window may
    // close during either. The handle is therefore passed on into the inner callback and tested
    // there.
    picker->SetCallback([self](std::int64_t playerID) {
        ChatManager::Get().RequestJoinTargetChat(playerID, [self](const ChatPtr& chat) {
            if (self) self->SelectAndRefresh(chat);
        });
    });
}

void Popup_Community::OnSearchClan() {
    PlayClick();
    // The window closes first, so that the lobby's clan page is not opened behind it.
    Hide();
    GameManager::Get().DispatchEvent(GameEventType::LOBBY_SHOW_TAB, kLobbyClanPage);
}

bool Popup_Community::InvokeAction(std::string_view action) {
    if (action == "OnSubmit") {
        OnSubmit();
    } else if (action == "OnSelectFriend") {
        OnSelectFriend();
    } else if (action == "OnSearchClan") {
        OnSearchClan();
    } else {
        // Names not handled here go to the base popup, whose result tells the caller whether the
        // action was known.
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_Community::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("tabBar", tabBar);
    fields.Field("table", table);
    fields.Field("inputChat", inputChat);
    fields.Field("panelFriendEmpty", panelFriendEmpty);
    fields.Field("panelClanEmpty", panelClanEmpty);
    fields.Field("tabFriendsTo", tabFriendsTo);
    fields.Field("txtTabFrindsTo", txtTabFrindsTo);
    fields.Field("txtChat", txtChat);
}
